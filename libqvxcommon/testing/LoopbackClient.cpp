/*
 * Opens TCP connections to a port on the loopback address and tells when the other end has taken
 * in what was sent. The overload with a token builds on the plain one and sends the hello before
 * it hands the socket back. The wait looks at both ends: its own socket's send queue by ioctl, and
 * the peer's receive queue in the kernel's table, found by the pair of ports.
 */
#include "libqvxcommon/testing/LoopbackClient.h"

#include "libqvxcommon/core/ControlToken.h"

#include <arpa/inet.h>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>
#include <netinet/in.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <linux/sockios.h>
#include <unistd.h>

namespace qvx::testsupport {

int ConnectToLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectToLoopback(int port, std::uint64_t token)
{
    const int fd = ConnectToLoopback(port);
    if (fd < 0)
        return -1;
    const std::string hello = qvx::common::ControlHelloText(token, static_cast<std::int32_t>(::getpid()));
    // The size plus one sends the terminating NUL as well. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of SIGPIPE, and a partial send counts as a failure.
    if (::send(fd, hello.c_str(), hello.size() + 1, MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size() + 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// The bytes the loopback socket from `from` to `to` holds unread (the kernel's
// table of TCP sockets), or -1 when there is no such socket.
long UnreadOn(int from, int to)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues))
            continue;
        // An address reads like "0100007F:1F90": the port follows the colon in hex, here 8080.
        const auto port = [](const std::string& address) {
            const auto colon = address.find(':');
            return colon == std::string::npos ? -1 : static_cast<int>(std::stol(address.substr(colon + 1), nullptr, 16));
        };
        const auto colon = queues.find(':');
        // The peer's row has our port as its remote one. The queues read "sent:received" in hex,
        // so the part after the colon is what the peer has not read.
        if (port(local) == to && port(remote) == from && colon != std::string::npos)
            return std::stol(queues.substr(colon + 1), nullptr, 16);
    }
    return -1;
}

} // namespace

bool WaitUntilPeerRead(int fd, std::chrono::milliseconds timeout)
{
    sockaddr_in self{}, peer{};
    socklen_t selfLength = sizeof self, peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return false;
    const int from = ntohs(self.sin_port), to = ntohs(peer.sin_port);
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        int unsent = 0;
        // The order matters: once nothing is unsent, all bytes have reached the peer's queue, and
        // only then does an empty queue there mean they were read. A missing row gives -1, which
        // does not count as read.
        if (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent == 0 && UnreadOn(from, to) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

} // namespace qvx::testsupport
