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

// Installs the texts as every program does (LoadProgramTexts in
// libqvxcommon/files/Catalogue.h): German from the catalogue, or English.
bool LoadViewTexts(bool german);

} // namespace qvx::app
