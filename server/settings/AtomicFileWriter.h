#pragma once

#include <string>
#include <string_view>

namespace qvx::app {

// Writes the text to a temporary file in the target's folder, flushes it to disk
// and renames it over the target. On any failure the target is untouched, the
// temporary file is removed and `error` says why.
// A new file gets the permissions the umask allows; a replaced file keeps its own;
// a symbolic link stays and the file it names is replaced.
bool WriteFileAtomically(const std::string& fileName, std::string_view text, std::string& error);

} // namespace qvx::app
