/*
 * Gathers output in a buffer and writes it to a descriptor in the order given. Write fills the
 * buffer, Flush empties it through WriteOut, and Close flushes the rest before closing a
 * descriptor it owns. A write error sets failed, after which Write and Flush refuse at once.
 */
#include "recorder/StreamOutput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvx::app {

namespace {

// "dir/name.ext" -> "dir/name-N.ext"; a dot in a folder name is no extension.
std::string WithSuffix(const std::string& path, int n)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot right after the slash starts a hidden name, not an extension: "dir/.log" becomes
    // "dir/.log-1".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    std::string suffix(1, '-');
    suffix.append(std::to_string(n));
    return hasExt ? path.substr(0, dot) + suffix + path.substr(dot) : path + suffix;
}

} // namespace

StreamOutput::StreamOutput() : buffer(kBufferSize) {}

StreamOutput::~StreamOutput()
{
    Close();
}

bool StreamOutput::OpenFile(const std::string& wanted, bool exclusive)
{
    // Tries the wanted name, then suffixes 1 to 999. Only an exclusive open that meets an existing
    // file goes on; O_EXCL makes the check and the creation one step.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = attempt == 0 ? wanted : WithSuffix(wanted, attempt);
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
        const int opened = ::open(name.c_str(), flags, 0666);
        if (opened >= 0) {
            fd = opened;
            ownsFd = true;
            path = name;
            return true;
        }
        if (!(exclusive && errno == EEXIST)) {
            error = std::strerror(errno);
            return false;
        }
    }
    error = std::strerror(EEXIST);
    return false;
}

bool StreamOutput::WriteOut(const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failed = true;
            error = std::strerror(errno);
            return false;
        }
        // write may take only part of the data, so the loop goes on with the rest.
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

bool StreamOutput::Write(const void* data, std::size_t n)
{
    if (failed) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    // Earlier bytes go out first to keep the order; a block that would fill the whole buffer then
    // skips the copy.
    if (used + n > buffer.size()) {
        if (!Flush()) {
            return false;
        }
        if (n >= buffer.size()) {
            return WriteOut(bytes, n);
        }
    }
    std::memcpy(buffer.data() + used, bytes, n);
    used += n;
    return true;
}

bool StreamOutput::Flush()
{
    if (failed) {
        return false;
    }
    const std::size_t n = used;
    used = 0;
    return WriteOut(buffer.data(), n);
}

bool StreamOutput::Close()
{
    bool ok = used == 0 || Flush();
    // A failed Flush leaves used at 0, so failed must be checked as well.
    ok = ok && !failed;
    if (ownsFd) {
        // A close error is recorded only when all went well before, so the first cause stays in
        // error.
        if (::close(fd) != 0 && ok) {
            failed = true;
            error = std::strerror(errno);
            ok = false;
        }
        ownsFd = false;
        fd = -1; // a write after the close fails instead of going to stdout
    }
    return ok;
}

} // namespace qvx::app
