#pragma once

#include <string>

namespace qvx::common {

// How a taken file name is told apart from a new one: "name-1.ext", "name-2.ext"
// (the recorder's -u files, the server's record files) or "name(1).ext",
// "name(2).ext" (the splitter's files).
enum class NameSuffixStyle { Dash, Parenthesis };

// stem + extension for n = 0, else stem + the style's suffix for n + extension.
std::string NumberedFileName(const std::string& stem, const std::string& extension, NameSuffixStyle style, long long n);

// "dir/name.ext" -> stem "dir/name" and extension ".ext"; a dot in a folder
// name or at the start of the file name ("dir/.hidden") is no extension.
void SplitExtension(const std::string& path, std::string& stem, std::string& extension);

// A file made by CreateNewFile: its descriptor (-1 on failure), the name it got
// and the errno of a failure.
struct NewFile {
    int fd = -1;
    std::string path;
    int error = 0;
};

// Creates a file that did not exist before (O_EXCL: an existing file is never
// opened, truncated or followed as a link) under the first free name: the plain
// name, else the numbered names from counter + 1 on. counter carries the
// number between calls: 0 after the plain name was free, else the number used,
// so a second collision goes on counting (the splitter's "xab(2)" after "xaa(1)").
// flags are added to O_CREAT | O_EXCL | O_CLOEXEC. At most maxTries numbers are tried.
NewFile CreateNewFile(const std::string& stem, const std::string& extension, NameSuffixStyle style, long long& counter,
                      int flags, unsigned mode, int maxTries = 100000);

} // namespace qvx::common
