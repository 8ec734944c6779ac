#pragma once
// The text of a script file: every script host loads files (the trigger tool's script,
// the viewers' templates and modules, the editor's documents).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qvx::app {

// Script files larger than this are refused.
constexpr std::size_t MaxScriptFileBytes = std::size_t{16} << 20;

// The script text of a file's bytes: a byte-order mark decides the encoding (UTF-8,
// UTF-16 little or big endian, converted to UTF-8); without one the bytes are taken as
// they are. None when UTF-16 text does not convert (an odd byte count, a lone
// surrogate).
std::optional<std::string> ScriptTextFromBytes(std::string_view bytes);

struct ScriptFile {
    bool ok = false;
    std::string text;
    std::string error; // why not, to follow the file's name in a message
};

// Reads a script file whole (a regular file or a pipe of at most MaxScriptFileBytes).
ScriptFile ReadScriptText(const std::string& path);

} // namespace qvx::app
