/*
 * Replaces a file in steps whose order matters: the new content is complete, has its permissions
 * and is flushed before the rename makes it visible under the target's name. Once a step fails,
 * the later ones are skipped, except that the descriptor is still closed and the temporary file
 * removed. Error texts come from errno, so each is built right after the call that failed.
 */
#include "server/settings/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvx::app {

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
    // Without /proc or its Umask line, the common value 022 is assumed.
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
        // A write may take only part of the data; the loop then goes on from the first byte not
        // yet taken.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& requestedName, std::string_view text, std::string& error)
{
    if (requestedName.empty()) {
        error = "no file name";
        return false;
    }
    // A link to a project elsewhere stays a link: the file it names is replaced.
    std::string fileName = requestedName;
    std::error_code linkError;
    if (std::filesystem::is_symlink(requestedName, linkError)) {
        const auto target = std::filesystem::weakly_canonical(requestedName, linkError);
        if (!linkError)
            fileName = target.string();
    }
    // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
    // fills in the X's in place, hence the writable, zero-terminated copy.
    std::string pattern = fileName + ".XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        error = ErrnoText("cannot create temporary file");
        return false;
    }
    const std::string temp(tempName.data());

    struct stat existing {};
    // The mask drops the file type bits from st_mode. A new file under umask 022 gets 0666 & ~022
    // = 0644.
    const mode_t mode = ::stat(fileName.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                 : static_cast<mode_t>(0666 & ~CurrentUmask());

    bool ok = WriteAll(fd, text);
    if (!ok)
        error = ErrnoText("cannot write");
    // mkstemp creates the file for its owner alone, so without this step a replaced project would
    // lose its sharing.
    if (ok && ::fchmod(fd, mode) != 0) {
        error = ErrnoText("cannot set permissions");
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = ErrnoText("cannot flush");
        ok = false;
    }
    // Closes after a failure too; testing ok second keeps the first error's text.
    if (::close(fd) != 0 && ok) {
        error = ErrnoText("cannot close");
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), fileName.c_str()) != 0) {
        error = ErrnoText("cannot replace");
        ok = false;
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace qvx::app
