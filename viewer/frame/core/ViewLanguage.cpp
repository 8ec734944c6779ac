#include "viewer/frame/core/ViewLanguage.h"

#include "libqvxcommon/files/Catalogue.h"

#include <cstdlib>
#include <string>

namespace qvx::app {

bool UseGermanTexts(long languageOption, bool systemIsGerman)
{
    return languageOption == 2 || (languageOption == 0 && systemIsGerman);
}

bool SystemLanguageIsGerman()
{
    // The first of LC_ALL, LC_MESSAGES and LANG that is set, as the C library
    // reads them; its language part decides, installed locale or not.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string text(value);
        return text.substr(0, text.find_first_of("_.@")) == "de";
    }
    return false;
}

bool LoadViewTexts(bool german)
{
    return qvx::common::LoadProgramTexts(german);
}

} // namespace qvx::app
