#pragma once

#include <cstddef>
#include <string>

namespace qvx::common {

// A whole file read into memory, or why it was not.
struct WholeFile {
    bool ok = false;
    std::string bytes;
    // Why the file was not read, to follow its name in a message: "is a
    // folder", "is a device", "is larger than 4194304 bytes", or the system's
    // reason ("No such file or directory").
    std::string error;
};

// Why ReadWholeFile would refuse the path before reading it ("is a folder",
// "No such file or directory"); empty for a regular file or a pipe.
std::string WhyNotReadable(const std::string& path);

// Reads a regular file, or a pipe (a fifo, "-c <(...)") up to its end, as
// long as it holds at most maxBytes bytes. Folders, devices and sockets are
// refused before they are opened, so that a name such as /dev/zero can
// neither block nor fill the memory.
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes);

} // namespace qvx::common
