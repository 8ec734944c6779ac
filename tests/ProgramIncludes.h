#pragma once
// Which program folder a source file belongs to, and the includes by which one
// program's folder reaches into another's. What two programs share lives in a
// library below both (libqvxcommon, device, viewer, export, toolchain), never
// in one of the programs' folders.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qvx::tree {

// The program folders of a tree: server, recorder, tools, switch, editor,
// ledtest and each folder under views. Paths relative to the root, "/" between parts.
std::vector<std::string> ProgramFolders(const std::filesystem::path& root);

// The program folder a path (relative to the root) lies in, if any.
std::optional<std::string> ProgramOf(const std::string& path, const std::vector<std::string>& programs);

// The paths named by the #include lines of a source text, as written.
std::vector<std::string> IncludesOf(const std::string& text);

// Whether a file of one program may include a file of another: only an
// end-to-end test (a file under a tests folder) may use another program's
// model (its model folder) to check that program.
bool MayInclude(const std::string& from, const std::string& to, const std::vector<std::string>& programs);

struct CrossInclude {
    std::string file; // relative to the root
    int line = 0; // 1-based
    std::string included; // relative to the root
};

// Every include of every source file under the root (build trees and hidden
// folders left out) that runs from one program's folder into another's. An
// include resolves against the root first, then against the including
// file's folder.
std::vector<CrossInclude> CrossIncludes(const std::filesystem::path& root);

} // namespace qvx::tree
