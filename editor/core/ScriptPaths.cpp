/*
 * Script paths are made and judged as text alone, apart from ListScriptFiles, which walks the
 * disk. ResolveScriptName joins a name to the templates folder once StaysBelow has accepted it;
 * WizardScriptPath adds the extension and the kind first and then takes the same route. The
 * functions that make names share one extension with the listing, so it finds what they name.
 */
#include "editor/core/ScriptPaths.h"

#include "libqvxcommon/core/TextEncoding.h"

#include <filesystem>
#include <system_error>

namespace qvx::editor {

namespace fs = std::filesystem;

namespace {

const std::string kExtension = "qvxtml";

// True for a relative name whose parts all stay below the folder.
bool StaysBelow(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        // Whole parts are compared: "a/../b" is refused, "a/..b" passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

bool HasFolderWord(const std::string& path, const char* word)
{
    return path.find(std::string("/") + word + "/") != std::string::npos;
}

} // namespace

const char* const kSketchHeader = "--[[\nThis buffer is for code that is not saved, and for Lua evaluation only.\n"
                                  "You can execute the complete buffer by pressing F5 or some\n"
                                  "selected lines with SHIFT+F5\n--]]\n";

std::optional<std::string> ResolveScriptName(const std::string& templatesFolder, const std::string& name)
{
    // Converted before the check, so that the text checked is the very text joined to the folder.
    const std::string text = qvx::common::ToUtf8Text(name);
    if (!StaysBelow(text) || templatesFolder.empty())
        return std::nullopt;
    return templatesFolder + "/" + text;
}

TabColour TabColourOf(const std::string& path)
{
    // The first match wins: a path with both "/ProtocolView/" and "/Modules/" is Protocol. The
    // slashes on both sides keep a folder such as "MyModules" from matching.
    if (HasFolderWord(path, "ProtocolView"))
        return TabColour::Protocol;
    if (HasFolderWord(path, "DataView"))
        return TabColour::Data;
    if (HasFolderWord(path, "Modules"))
        return TabColour::Modules;
    return TabColour::Other;
}

unsigned TabColourValue(TabColour colour)
{
    switch (colour) {
        case TabColour::Protocol: return 0xFF00FF;
        case TabColour::Data: return 0x00FFFF;
        case TabColour::Modules: return 0xFFFF00;
        case TabColour::Other: break;
    }
    return 0xFF0000;
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithScriptExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // "a/b.lua" becomes "a/b.qvxtml", while in "x.d/run" the last dot lies before the name, so the
    // extension is appended.
    const std::size_t dot = path.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot <= nameStart)
        return path + "." + kExtension;
    return path.substr(0, dot + 1) + kExtension;
}

std::string UniqueScriptName(const std::vector<std::string>& paths, const std::string& stem)
{
    // The result is an empty string when all 100 numbers are taken.
    for (int n = 1; n <= 100; ++n) {
        const std::string candidate = stem + std::to_string(n) + "." + kExtension;
        bool taken = false;
        // A candidate found anywhere in a path counts as taken: "/t/MyNew1.qvxtml" also blocks
        // "New1.qvxtml".
        for (const std::string& path : paths)
            if (path.find(candidate) != std::string::npos) {
                taken = true;
                break;
            }
        if (!taken)
            return candidate;
    }
    return {};
}

std::vector<std::string> ListScriptFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // The type tests below also write to error, but the increment sets it anew, so only a failed
    // step of the walk ends the loop, and the files found so far are kept.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            // This has to happen before the increment, which would otherwise enter the hidden
            // folder.
            if (it->is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(error) && it->path().extension() == "." + kExtension)
            files.push_back(it->path().string());
        if (files.size() > 100000) // a pathological tree: enough to decide
            break;
    }
    return files;
}

std::optional<std::string> WizardScriptPath(const std::string& templatesFolder, const std::string& kind,
                                            const std::string& name)
{
    // The name must be a single part; a folder can come in only through kind, which
    // ResolveScriptName checks with the rest.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    const std::string withExtension = WithScriptExtension(name);
    if (withExtension.front() == '.') // a hidden file, which no listing shows
        return std::nullopt;
    // "view" of kind "DataView" gives "DataView/view.qvxtml" below the templates folder.
    const std::string relative = kind.empty() ? withExtension : kind + "/" + withExtension;
    return ResolveScriptName(templatesFolder, relative);
}

std::string SketchPath(const std::string& templatesFolder)
{
    return templatesFolder + "/SKETCH." + kExtension;
}

} // namespace qvx::editor
