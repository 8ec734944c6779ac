#pragma once
// The file list "editor.ini" in the defaults folder: the pages open when the
// editor last closed, "File0", "File1", ... in tab order, in the toolkit's
// configuration-file form.

#include <string>
#include <string_view>
#include <vector>

namespace qvx::editor {

constexpr std::size_t kReopenedFiles = 20;

// The paths of "File0" on, up to the first missing number and at most 20;
// nothing for a missing, unreadable or oversized file.
std::vector<std::string> ReadFileList(const std::string& iniPath);

// The same from the file's bytes.
std::vector<std::string> FileListFromText(std::string_view bytes);

// Replaces the file by the list (no file for an empty list); false with the
// reason when it could not be written or the old one not removed.
bool WriteFileList(const std::string& iniPath, const std::vector<std::string>& paths, std::string& error);

} // namespace qvx::editor
