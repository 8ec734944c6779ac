/*
 * Finds every include that runs from one program's folder into another's. CrossIncludes fetches
 * the program list once, walks the tree, and passes each line of a program's source file through
 * IncludesOf, Resolve and MayInclude in that order. Rules are checked on plain strings, so both
 * ends of an include must first be paths relative to the root with "/" between parts; Resolve and
 * the walk bring them into that form. Nothing is kept between calls, so each scan reads the file
 * system anew.
 */
#include "tests/ProgramIncludes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

namespace qvx::tree {

namespace fs = std::filesystem;

namespace {

// Compared with case and with the dot, so "a.cpp" is a source and "a.CPP" is not.
const char* const kSourceExtensions[] = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp"};

bool IsSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return std::find(std::begin(kSourceExtensions), std::end(kSourceExtensions), extension) !=
        std::end(kSourceExtensions);
}

// Build trees and hidden folders (.git, editor state) hold no sources of ours.
bool IsSkippedFolder(const fs::path& relative)
{
    // Only the first part is tested for "build": "build-arm/x" is skipped, "tools/build" is not.
    // The path must not be empty, since its first part is read unchecked.
    const std::string first = relative.begin()->string();
    if (first.rfind("build", 0) == 0)
        return true;
    // A hidden part counts at any depth; "." and ".." are path steps, not hidden names.
    return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) {
        const std::string text = part.string();
        return text.size() > 1 && text[0] == '.' && text != "..";
    });
}

bool StartsWithFolder(const std::string& path, const std::string& folder)
{
    // The "/" test keeps similar names apart: for "views/eventful/a.h" and "views/event" the first
    // 11 characters match, but character 11 is "f". The size test comes first so that this index
    // exists.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool LiesInFolder(const std::string& path, const std::string& name)
{
    return path.find("/" + name + "/") != std::string::npos;
}

// The include resolved to a path relative to the root, or empty when it names
// no file of the tree (a system or library header).
std::string Resolve(const fs::path& root, const std::string& file, const std::string& included)
{
    std::error_code error;
    if (fs::is_regular_file(root / included, error))
        return fs::path(included).lexically_normal().generic_string();
    // From "views/signal/bench", "../../../tools/bench/RecordMix.h" normalizes to
    // "tools/bench/RecordMix.h". A path still starting with ".." after that has climbed above the
    // root and is refused.
    const fs::path beside = (fs::path(file).parent_path() / included).lexically_normal();
    if (!beside.empty() && beside.begin()->string() != ".." && fs::is_regular_file(root / beside, error))
        return beside.generic_string();
    return {};
}

} // namespace

std::vector<std::string> ProgramFolders(const fs::path& root)
{
    std::vector<std::string> programs = {"server", "recorder", "tools", "switch", "editor", "ledtest"};
    std::error_code error;
    // Without a views folder the error code leaves the iterator at its end, and the six fixed
    // names remain. Those are listed whether or not their folders exist.
    for (const auto& entry : fs::directory_iterator(root / "views", error))
        if (entry.is_directory())
            programs.push_back("views/" + entry.path().filename().string());
    std::sort(programs.begin(), programs.end());
    return programs;
}

std::optional<std::string> ProgramOf(const std::string& path, const std::vector<std::string>& programs)
{
    // The first match is enough: in the list from ProgramFolders no entry lies inside another, as
    // "views" itself is not one. A file directly in views therefore has no program.
    for (const auto& program : programs)
        if (StartsWithFolder(path, program))
            return program;
    return std::nullopt;
}

std::vector<std::string> IncludesOf(const std::string& text)
{
    std::vector<std::string> includes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#')
            continue;
        at = line.find_first_not_of(" \t", at + 1);
        // "include_next" passes this test too, but is dropped below, where "_" is neither a quote
        // nor "<".
        if (at == std::string::npos || line.compare(at, 7, "include") != 0)
            continue;
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
            continue;
        const char close = line[at] == '"' ? '"' : '>';
        // Whatever follows the closing mark is ignored, be it a comment or the "\r" of a CRLF
        // line.
        const std::size_t end = line.find(close, at + 1);
        if (end == std::string::npos)
            continue;
        includes.push_back(line.substr(at + 1, end - at - 1));
    }
    return includes;
}

bool MayInclude(const std::string& from, const std::string& to, const std::vector<std::string>& programs)
{
    const auto fromProgram = ProgramOf(from, programs);
    const auto toProgram = ProgramOf(to, programs);
    // A library on either side lifts the rule, as does staying within one program.
    if (!fromProgram || !toProgram || *fromProgram == *toProgram)
        return true;
    return LiesInFolder(from, "tests") && StartsWithFolder(to, *toProgram + "/model");
}

std::vector<CrossInclude> CrossIncludes(const fs::path& root)
{
    const std::vector<std::string> programs = ProgramFolders(root);
    std::vector<CrossInclude> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error)
            break;
        const fs::path relative = it->path().lexically_relative(root);
        if (it->is_directory()) {
            // Must happen before the next increment, which is what would enter the folder.
            if (IsSkippedFolder(relative))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsSource(it->path()))
            continue;
        const std::string file = relative.generic_string();
        if (!ProgramOf(file, programs))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::istringstream lines(text.str());
        std::string line;
        // IncludesOf gets one line at a time, because its result carries no line numbers.
        for (int number = 1; std::getline(lines, line); ++number)
            for (const auto& included : IncludesOf(line)) {
                const std::string target = Resolve(root, file, included);
                if (!target.empty() && !MayInclude(file, target, programs))
                    found.push_back({file, number, target});
            }
    }
    // Directory order is unspecified; sorting makes the result repeatable. A line yields at most
    // one include, so no two entries tie.
    std::sort(found.begin(), found.end(), [](const CrossInclude& a, const CrossInclude& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return found;
}

} // namespace qvx::tree
