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

// Whether a pipe (a FIFO, "-c <(...)") is read like a file. Only a console
// tool's own command line may hand one over: a name in a project, a view's
// arguments or a script reaches a program that must not wait on a writer.
enum class PipeRule { Refuse, ReadToEnd };

// Why ReadWholeFile would refuse the path before reading it ("is a folder",
// "is a pipe, not a file", "No such file or directory"); empty when it would
// read it.
std::string WhyNotReadable(const std::string& path, PipeRule pipes = PipeRule::Refuse);

// Reads a regular file (and with PipeRule::ReadToEnd a pipe up to its end),
// as long as it holds at most maxBytes bytes. Folders, devices, sockets and
// refused pipes are refused before anything can block, so that a name such
// as /dev/zero or a FIFO nobody writes can neither hold the program nor fill
// the memory. A pipe that is read is waited on in slices that end at a stop
// signal.
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes, PipeRule pipes = PipeRule::Refuse);

} // namespace qvx::common
