#include "libqvxcommon/testing/LoopbackClient.h"

#include "libqvxcommon/core/ControlToken.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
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
    if (::send(fd, hello.c_str(), hello.size() + 1, MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size() + 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace qvx::testsupport
