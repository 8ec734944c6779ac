#pragma once

#include <wx/string.h>

#include <vector>

namespace qvx::common {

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
