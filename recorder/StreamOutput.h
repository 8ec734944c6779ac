#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qvx::app {

// The record stream's sink: standard output or a file, written in blocks.
// Every write is checked: a reader that went away (EPIPE) or a full disk
// makes it fail, and the recorder then stops instead of losing the recording
// silently.
class StreamOutput {
public:
    static constexpr std::size_t kBufferSize = 1 << 16;

    // Writes to standard output.
    StreamOutput();
    ~StreamOutput();

    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    // Creates (truncates) the file; with exclusive, a name that is taken gets
    // a suffix ("name-1.ext", "name-2.ext", ...) instead. False with the
    // system's reason in Error().
    bool OpenFile(const std::string& path, bool exclusive);
    // The path that was created (after a suffix).
    const std::string& Path() const { return path; }

    bool Write(const void* data, std::size_t n);
    bool Flush();
    bool HasPending() const { return used != 0; }
    // Flushes and closes a file; false when that fails.
    bool Close();

    bool Failed() const { return failed; }
    const std::string& Error() const { return error; }

private:
    bool WriteOut(const char* data, std::size_t n);

    int fd = 1;
    bool ownsFd = false;
    bool failed = false;
    std::string path;
    std::string error;
    std::vector<char> buffer;
    std::size_t used = 0;
};

} // namespace qvx::app
