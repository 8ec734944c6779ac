#pragma once

#include <wx/string.h>

#include <vector>

namespace qvx::app {

// The viewers' texts are English in the code and German in the catalogue
// "qvxa". German is used for -l 2, and for -l 0 or no -l when the system
// language is German; any other value keeps English.
bool UseGermanTexts(long languageOption, bool systemIsGerman);

// Whether the language of the environment (LC_ALL, LC_MESSAGES, LANG) is German.
bool SystemLanguageIsGerman();

// Where the catalogue is looked for: "locale" in the installed data folder,
// then the build tree's compiled catalogues.
std::vector<wxString> CatalogueFolders();

// Installs the texts: the German catalogue through wxTranslations (no system
// locale needed, so a machine without a German locale shows no error), or
// nothing for English. False when German was asked for and no catalogue was
// found (the texts then stay English).
bool LoadViewTexts(bool german);

} // namespace qvx::app
