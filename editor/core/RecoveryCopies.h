#pragma once
// The text of pages that had unsaved changes when the editor had to end
// without asking (a stop signal, the end of the desktop session): one file
// each beside the sketch buffer in the templates folder, hidden, named
// ".recovered-<n>.qvxrec", that no script list shows. Its first line is
// kRecoveryFirstLine, the second the page's path (EncodePath), the rest the
// page's text as it was. The next start opens each as a modified page.

#include <string>
#include <string_view>
#include <vector>

namespace qvx::editor {

extern const char* const kRecoveryFirstLine;
// At most this many copies are read back; the others wait for the next start.
constexpr std::size_t kMaxRecoveryCopies = 100;

struct RecoveryCopy {
    std::string path; // the page's file (which may not exist)
    std::string utf8; // the text that was not saved
};

std::string RecoveryCopyText(const RecoveryCopy& copy);
// False for a text that is no recovery copy (a wrong first line, no absolute
// path, a text larger than a script may be).
bool ParseRecoveryCopy(std::string_view bytes, RecoveryCopy& copy);

// Writes each copy into a file of its own (numbers that no copy holds yet),
// each safely; false with the reasons when one could not be written.
bool WriteRecoveryCopies(const std::string& templatesFolder, const std::vector<RecoveryCopy>& copies,
                         std::string& error);

struct FoundCopies {
    std::vector<RecoveryCopy> copies;
    std::vector<std::string> files; // the file of each copy
    std::vector<std::string> refused; // "<file>: why" for files that are no copies
};
// The copies in the folder, by number.
FoundCopies FindRecoveryCopies(const std::string& templatesFolder);

} // namespace qvx::editor
