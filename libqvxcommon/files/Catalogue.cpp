/*
 * Chooses between the English texts in the code and the German catalogue, and installs the choice
 * for wxWidgets. A start-up would ask SystemLanguageIsGerman, pass the answer with the language
 * option to UseGermanTexts and hand that result to LoadProgramTexts. Translated then reads
 * whatever translations object is current.
 */
#include "libqvxcommon/files/Catalogue.h"

#include "libqvxcommon/files/FilePaths.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <cstdlib>

namespace qvx::common {

namespace {

constexpr const char* kCatalogue = "qvxa";

} // namespace

bool UseGermanTexts(long languageOption, bool systemIsGerman)
{
    // With option 0 a German system gives true; with option 1 the system language is not
    // considered.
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
        // "de_AT.UTF-8", "de@euro" and plain "de" all give "de". The first variable with a value
        // ends the search, so LC_ALL=C wins over LANG=de_DE.
        return text.substr(0, text.find_first_of("_.@")) == "de";
    }
    return false;
}

std::string Translated(const char* text)
{
    return wxGetTranslation(wxString::FromUTF8(text)).utf8_string();
}

std::vector<wxString> CatalogueFolders()
{
    std::vector<wxString> folders;
    const wxString data = GetInstalledDataFolder();
    if (!data.empty())
        folders.push_back(wxFileName(data, "").GetPath() + "/locale");
#ifdef QVX_BUILD_CATALOGUE_DIR
    folders.push_back(wxString::FromUTF8(QVX_BUILD_CATALOGUE_DIR));
#endif
    return folders;
}

bool LoadProgramTexts(bool german)
{
    if (!german) {
        // Set deletes the previous translations object, so a switch back to English drops a German
        // catalogue loaded earlier.
        wxTranslations::Set(nullptr);
        return true;
    }
    // The lookup prefixes belong to the loader class, not to one translations object, so a second
    // load must not add them again.
    static bool prefixesAdded = false;
    if (!prefixesAdded) {
        for (const wxString& folder : CatalogueFolders())
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
        prefixesAdded = true;
    }
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_GERMAN);
    const bool found = translations->AddCatalog(kCatalogue);
    translations->AddStdCatalog();
    // wxTranslations takes ownership here, even when the catalogue was not found; lookups then
    // fall back to the English text.
    wxTranslations::Set(translations);
    return found;
}

} // namespace qvx::common
