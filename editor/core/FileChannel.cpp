#include "editor/core/FileChannel.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qvx::editor {

std::vector<std::string> FileChannelReader::Feed(const char* bytes, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c == '\0') {
            if (!dropping_ && !pending_.empty())
                names.push_back(pending_);
            pending_.clear();
            dropping_ = false;
            continue;
        }
        if (dropping_)
            continue;
        if (pending_.size() == kMaxNameBytes) {
            pending_.clear();
            dropping_ = true;
            continue;
        }
        pending_.push_back(c);
    }
    return names;
}

FileChannel::FileChannel(int fd) : fd_(fd)
{
    if (fd_ >= 0)
        fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

FileChannel::FileChannel(FileChannel&& other) noexcept : fd_(other.fd_), reader_(std::move(other.reader_))
{
    other.fd_ = -1;
}

FileChannel::~FileChannel()
{
    Close();
}

FileChannel FileChannel::TakeStandardInput()
{
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO); // dup2 leaves close-on-exec off: children get the null device
        close(null);
    }
    return FileChannel(fd);
}

void FileChannel::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

std::vector<std::string> FileChannel::Poll()
{
    if (fd_ < 0)
        return {};
    // A peek that never waits; the descriptor itself stays blocking, as it
    // may share its open file with a terminal.
    pollfd ready{fd_, POLLIN, 0};
    const int waiting = poll(&ready, 1, 0);
    if (waiting == 0 || (waiting < 0 && errno == EINTR))
        return {};
    if (waiting > 0 && (ready.revents & POLLNVAL) == 0) {
        char buffer[kReadBytes];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0)
            return reader_.Feed(buffer, static_cast<std::size_t>(n));
        if (n < 0 && errno == EINTR)
            return {};
    }
    Close(); // end of input, or an error that the next poll would see again
    return {};
}

} // namespace qvx::editor
