#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace qvx::common {

// Every program's texts are English in the code and German in the catalogue
// "qvxa". German is used for -l 2, and for -l 0 or no -l when the system
// language is German; any other value keeps English.
bool UseGermanTexts(long languageOption, bool systemIsGerman);

// Whether the language of the environment (LC_ALL, LC_MESSAGES, LANG) is
// German, in any of its regional forms.
bool SystemLanguageIsGerman();

// The translation of a text of the catalogue, as UTF-8 (the text itself when
// English is in use or the catalogue lacks it).
std::string Translated(const char* text);

// Where every program looks for its German catalogue "qvxa": "locale" in the
// installed data folder (share/qvx/locale in an install), then the compiled
// catalogues of the build tree ("locale" in the build folder).
std::vector<wxString> CatalogueFolders();

// Installs the program's texts: the German catalogue through wxTranslations
// (no system locale needed, so a machine without a German locale shows no
// error), or nothing for English. False when German was asked for and no
// catalogue was found (the texts then stay English).
bool LoadProgramTexts(bool german);

} // namespace qvx::common
