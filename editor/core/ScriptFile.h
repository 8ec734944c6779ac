#pragma once
// Scripts on disk as every script host reads them (a byte-order mark decides),
// then Windows-1252 for text that is not valid UTF-8 (older scripts); the
// editor holds and writes UTF-8.

#include "viewer/lua/ScriptText.h"

#include <string>

namespace qvx::editor {

// Larger files are not opened: a script is text a user edits.
constexpr std::size_t kMaxScriptBytes = qvx::app::MaxScriptFileBytes;

struct LoadedScript {
    bool ok = false;
    std::string utf8; // the text as UTF-8
    bool converted = false; // not UTF-8, read as Windows-1252
    std::string error; // why it was not read
};

LoadedScript LoadScriptFile(const std::string& path);

// A safe save (temporary file, then rename); false with the reason.
bool SaveScriptFile(const std::string& path, const std::string& utf8, std::string& error);

} // namespace qvx::editor
