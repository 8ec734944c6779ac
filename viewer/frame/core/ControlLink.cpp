/*
 * Opens a non-blocking TCP connection to the loopback address and writes NUL-terminated messages
 * to it, using poll to turn would-block results into waits with a deadline. Connect stores the
 * descriptor and sends the hello through Send, the path that later messages take too. The
 * descriptor is the whole connection state: -1 means no link, and Close restores that value.
 */
#include "viewer/frame/core/ControlLink.h"

#include "libqvxcommon/core/ControlToken.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::app {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        // Worked out afresh on each pass, so signals that interrupt poll cannot stretch the wait
        // past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, static_cast<int>(left));
        // poll also reports errors and hang-ups that were not asked for; without the wanted event
        // they count as failure.
        if (n > 0)
            return (p.revents & events) != 0;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

ControlLink::~ControlLink()
{
    Close();
}

void ControlLink::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ControlLink::Connect(int port, std::uint64_t token, int timeoutMs)
{
    Close();
    if (port <= 0 || port > 65535)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        // EINPROGRESS means the connection is still being made. Once the socket is writable,
        // SO_ERROR holds the outcome, 0 for success; after a timeout `error` is still EINPROGRESS,
        // so the socket is closed below.
        if (error == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
            socklen_t length = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
        if (error != 0) {
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
    // The server takes nothing of a connection before its hello.
    if (Send(qvx::common::ControlHelloText(token, static_cast<std::int32_t>(::getpid()))) == 0) {
        // Send keeps the link open when it times out with nothing written, so a failed hello has
        // to be closed here.
        Close();
        return false;
    }
    return true;
}

std::size_t ControlLink::Send(std::string_view text)
{
    if (fd_ < 0)
        return 0;
    std::string message(text);
    message.push_back('\0');
    // One deadline covers the whole message, however many partial writes it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(sendTimeoutMs_);
    std::size_t written = 0;
    while (written < message.size()) {
        const ssize_t n = send(fd_, message.data() + written, message.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        const bool full = error == EAGAIN || error == EWOULDBLOCK;
        if (full && WaitFor(fd_, POLLOUT, deadline))
            continue;
        // A timeout with nothing sent loses only this message; anything else
        // (a timeout half-way, a closed or failed link) ends the link.
        if (!(full && written == 0))
            Close();
        return 0;
    }
    // The NUL is counted: "abc" gives 4 and an empty text 1, so 0 is left to mean failure.
    return written;
}

} // namespace qvx::app
