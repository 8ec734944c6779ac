#include "libqvxcommon/files/ReadWholeFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace qvx::common {

namespace {

// The refusal of a file that is neither regular nor a pipe; empty when it may be read.
std::string KindError(mode_t mode)
{
    if (S_ISREG(mode) || S_ISFIFO(mode)) {
        return {};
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

} // namespace

std::string WhyNotReadable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    return KindError(info.st_mode);
}

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Failed(std::strerror(errno));
    }
    if (std::string why = KindError(info.st_mode); !why.empty()) {
        return Failed(why);
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return Failed(TooLarge(maxBytes));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Failed(std::strerror(errno));
    }
    // The name may have changed between the two looks.
    if (::fstat(fd, &info) != 0 || !KindError(info.st_mode).empty()) {
        const std::string why = KindError(info.st_mode);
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
