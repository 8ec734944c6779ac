/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target, so a
 * reader opening the name gets the old content or the new. Open creates the temporary file, the
 * caller writes through its descriptor, and Commit flushes and renames. Until the rename succeeds
 * the target is untouched, and Abort, also run by the destructor, removes the temporary file. fd_
 * and temp_ record what still needs cleaning up.
 */
#include "libqvxcommon/files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvx::common {

namespace {

// The umask without changing it (another thread may create files meanwhile).
mode_t CurrentUmask()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status != nullptr) {
        char line[256];
        unsigned int mask = 0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(status);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(status);
    }
    // Used when the status file cannot be opened or has no such line; new files then get mode
    // 0644.
    return 022;
}

std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may accept fewer bytes than asked, so the loop continues with the rest.
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

AtomicFile::~AtomicFile()
{
    Abort();
}

bool AtomicFile::Open(const std::string& requestedName, std::string& error)
{
    // Drops a temporary file left from an earlier Open on this object.
    Abort();
    if (requestedName.empty()) {
        error = "no file name";
        return false;
    }
    // A link to a file elsewhere stays a link: the file it names is replaced.
    target_ = requestedName;
    std::error_code linkError;
    if (std::filesystem::is_symlink(requestedName, linkError)) {
        const auto linked = std::filesystem::weakly_canonical(requestedName, linkError);
        if (!linkError)
            target_ = linked.string();
    }
    // The temporary file shares the target's directory because rename cannot cross file systems.
    std::string pattern = target_ + ".XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    fd_ = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = ErrnoText("cannot create temporary file");
        return false;
    }
    temp_ = tempName.data();
    struct stat existing {};
    // mkostemp creates the file with mode 0600, so the final mode is worked out here and applied
    // in Commit.
    mode_ = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                    : static_cast<mode_t>(0666 & ~CurrentUmask());
    return true;
}

bool AtomicFile::Commit(std::string& error)
{
    if (fd_ < 0) {
        error = "no file open";
        return false;
    }
    bool ok = true;
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) {
        error = ErrnoText("cannot set permissions");
        ok = false;
    }
    // Flushing before the rename keeps a crash from leaving the target's name on incomplete
    // content.
    if (ok && ::fsync(fd_) != 0) {
        error = ErrnoText("cannot flush");
        ok = false;
    }
    // The descriptor is closed even after a failure; testing ok keeps the first error text.
    if (::close(fd_) != 0 && ok) {
        error = ErrnoText("cannot close");
        ok = false;
    }
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = ErrnoText("cannot replace");
        ok = false;
    }
    if (!ok)
        ::unlink(temp_.c_str());
    // After a rename the temporary name no longer belongs to this object, so a later Abort must
    // not unlink it.
    temp_.clear();
    return ok;
}

void AtomicFile::Abort()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool WriteFileAtomically(const std::string& fileName, std::string_view text, std::string& error)
{
    AtomicFile file;
    if (!file.Open(fileName, error))
        return false;
    if (!WriteAll(file.Fd(), text)) {
        // The text is built before the destructor's cleanup calls can change errno.
        error = ErrnoText("cannot write");
        return false;
    }
    return file.Commit(error);
}

} // namespace qvx::common
