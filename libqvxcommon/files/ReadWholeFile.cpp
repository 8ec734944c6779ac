#include "libqvxcommon/files/ReadWholeFile.h"

#include "libqvxcommon/core/StopSignals.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace qvx::common {

namespace {

// The refusal of a file of another kind; empty when it may be read.
std::string KindError(mode_t mode, PipeRule pipes)
{
    if (S_ISREG(mode) || (S_ISFIFO(mode) && pipes == PipeRule::ReadToEnd)) {
        return {};
    }
    if (S_ISFIFO(mode)) {
        return "is a pipe, not a file";
    }
    if (S_ISDIR(mode)) {
        return "is a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device";
    }
    return "is not a regular file";
}

WholeFile Failed(std::string why)
{
    WholeFile file;
    file.error = std::move(why);
    return file;
}

std::string TooLarge(std::size_t maxBytes)
{
    return "is larger than " + std::to_string(maxBytes) + " bytes";
}

// A pipe opened without blocking reports "nothing yet" until its writer
// writes or goes; the wait is cut into slices so that a stop signal ends it.
bool WaitForPipe(int fd)
{
    for (;;) {
        if (IsStopRequested()) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kStopCheckIntervalMs);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace

std::string WhyNotReadable(const std::string& path, PipeRule pipes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    return KindError(info.st_mode, pipes);
}

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes, PipeRule pipes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Failed(std::strerror(errno));
    }
    if (std::string why = KindError(info.st_mode, pipes); !why.empty()) {
        return Failed(why);
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return Failed(TooLarge(maxBytes));
    }
    // Not blocking: a FIFO put under the name after the look above must not
    // hold the program in open() until some writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return Failed(std::strerror(errno));
    }
    if (::fstat(fd, &info) != 0 || !KindError(info.st_mode, pipes).empty()) {
        const std::string why = KindError(info.st_mode, pipes);
        ::close(fd);
        return Failed(why.empty() ? std::strerror(errno) : why);
    }

    WholeFile file;
    constexpr std::size_t kChunk = 1 << 16;
    for (;;) {
        // One byte more than allowed tells a file that is too large.
        const std::size_t used = file.bytes.size();
        const std::size_t left = maxBytes - used;
        const std::size_t want = left < kChunk ? left + 1 : kChunk;
        file.bytes.resize(used + want);
        const ssize_t got = ::read(fd, file.bytes.data() + used, want);
        if (got < 0 && errno == EINTR) {
            file.bytes.resize(used);
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            file.bytes.resize(used);
            if (WaitForPipe(fd)) {
                continue;
            }
            ::close(fd);
            return Failed("was not read: the program is stopping");
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return Failed(std::strerror(error));
        }
        file.bytes.resize(used + static_cast<std::size_t>(got));
        if (got == 0) {
            break;
        }
        if (file.bytes.size() > maxBytes) {
            ::close(fd);
            return Failed(TooLarge(maxBytes));
        }
    }
    ::close(fd);
    file.ok = true;
    return file;
}

} // namespace qvx::common
