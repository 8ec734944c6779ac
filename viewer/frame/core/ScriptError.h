#pragma once

#include <string>
#include <string_view>

namespace qvx::app {

// A script error as the status button and the error dialog show it.
struct ScriptErrorParts {
    bool hasLine = false;
    std::string line; // the digits
    std::string chunk; // the chunk name
    std::string message; // after the line's colon
};

// Lua puts "chunk:line:" in front of a message raised in the script; the line is the
// digits right after the given chunk name, so a colon inside the message ("12:30:45")
// or inside a name is never taken for it. Any other text has no line.
ScriptErrorParts ParseScriptError(std::string_view text, std::string_view chunkName);

} // namespace qvx::app
