#include "libqvxcommon/files/Catalogue.h"

#include "libqvxcommon/files/FilePaths.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/translation.h>

namespace qvx::common {

namespace {

constexpr const char* kCatalogue = "qvxa";

} // namespace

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
        wxTranslations::Set(nullptr);
        return true;
    }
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
    wxTranslations::Set(translations);
    return found;
}

} // namespace qvx::common
