#pragma once

#include <string>
#include <string_view>

namespace qvx::common {

// A safe save: the content goes into a temporary file beside the target, is
// flushed to disk and then renamed over the target in one step, so a reader
// sees the old file or the whole new one and a failed save (a full disk, a
// crash) leaves the target untouched.
// A new file gets the permissions the umask allows; a replaced file keeps its
// own; a symbolic link stays and the file it names is replaced.
class AtomicFile {
public:
    AtomicFile() = default;
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for target; false with the reason in error.
    bool Open(const std::string& target, std::string& error);
    // The temporary file's descriptor for the content (-1 when not open).
    int Fd() const { return fd_; }
    const std::string& Target() const { return target_; }
    // Rights, flush, close and rename; on failure the temporary file goes and
    // error says why.
    bool Commit(std::string& error);
    // Drops the temporary file; the target stays as it was.
    void Abort();

private:
    int fd_ = -1;
    std::string target_;
    std::string temp_;
    unsigned mode_ = 0;
};

// The whole text as one safe save.
bool WriteFileAtomically(const std::string& fileName, std::string_view text, std::string& error);

} // namespace qvx::common
