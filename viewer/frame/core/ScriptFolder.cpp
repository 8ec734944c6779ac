/*
 * Builds the paths of the script folders from the data folder and shared constants, and lists the
 * scripts in one folder. The path functions build on each other through one joining helper, so
 * each level is spelled in one place. They only put text together; ListScripts alone reads the
 * disk.
 */
#include "viewer/frame/core/ScriptFolder.h"

#include "libqvxcommon/core/AppConstants.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qvx::app {

namespace {

const qvx::common::AppConstants& Constants()
{
    return qvx::common::AppConstants::Instance();
}

// An empty folder gives the bare name, without a leading "/" that would make it absolute; "a/" and
// "b" give "a/b", not "a//b".
wxString Joined(const wxString& folder, const wxString& name)
{
    if (folder.empty() || folder.EndsWith("/"))
        return folder + name;
    return folder + "/" + name;
}

} // namespace

std::vector<wxString> ListScripts(const wxString& folder)
{
    std::vector<wxString> names;
    const std::string extension = "." + Constants().TemplateExtension().utf8_string();
    std::error_code error;
    std::filesystem::directory_iterator it(folder.utf8_string(), error);
    if (error)
        return names;
    std::vector<std::string> found;
    // A failing step ends the listing, and the names found until then are still returned.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        // Kept apart from the loop's error, so one entry whose type cannot be read is skipped
        // without ending the listing.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::filesystem::path& path = it->path();
        if (path.extension().string() != extension || path.stem().empty())
            continue;
        found.push_back(path.stem().string());
    }
    // Directory order is unspecified. Sorting the byte strings before conversion makes it fixed:
    // "Zeta" comes before "alpha".
    std::sort(found.begin(), found.end());
    for (const auto& name : found)
        names.push_back(wxString::FromUTF8(name));
    return names;
}

wxString TemplatesFolder(const wxString& dataFolder)
{
    return Joined(dataFolder, Constants().TemplatesFolder());
}

wxString ScriptFolder(const wxString& dataFolder, const wxString& viewFolderWord)
{
    return Joined(TemplatesFolder(dataFolder), viewFolderWord);
}

wxString ScriptFilePath(const wxString& dataFolder, const wxString& viewFolderWord, const wxString& name)
{
    return Joined(ScriptFolder(dataFolder, viewFolderWord), name + "." + Constants().TemplateExtension());
}

wxString LuaModulePath(const wxString& dataFolder)
{
    // Lua puts the required module's name in place of the "?".
    return Joined(Joined(TemplatesFolder(dataFolder), Constants().ModulesFolder()),
                  "?." + Constants().TemplateExtension());
}

wxString ScriptEditorArgument(const wxString& viewFolderWord, const wxString& name)
{
    // Joined with "/" directly, since this is relative to the templates folder and must not carry
    // the data folder.
    return viewFolderWord + "/" + name + "." + Constants().TemplateExtension();
}

} // namespace qvx::app
