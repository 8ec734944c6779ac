/*
 * Accepts local control connections and passes their NUL-terminated messages to a handler, all
 * driven by repeated calls of Poll. One poll marks overdue connections as lost, accepts new ones,
 * reads each client and finally closes what was lost. Start must have succeeded first, otherwise
 * Poll does nothing. Losing a client only sets a flag, since a handler may call Poll again while
 * outer calls still hold references to clients; the outermost poll alone erases them.
 */
#include "server/core/ControlServer.h"

#include "libqvxcommon/core/ControlToken.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::server {

namespace {

// "0100007F:C350" as /proc/net/tcp writes an IPv4 address and port.
std::string ProcAddress(const sockaddr_in& address)
{
    // The address is printed as the raw network-order word, as the kernel does, while the port is
    // converted to host order first; both must match that table's text exactly.
    char text[32];
    std::snprintf(text, sizeof text, "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
    return text;
}

} // namespace

ControlServer::ControlServer() : token_(qvx::common::MakeControlToken()) {}

ControlServer::~ControlServer()
{
    for (auto& client : clients_)
        if (client->fd >= 0)
            ::close(client->fd);
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

std::vector<int> ControlServer::CandidatePorts(int option)
{
    if (option == 0)
        return {};
    // Other values, such as -1 or 80, fall through to the default range.
    if (option >= 1024 && option <= 65535)
        return {option};
    std::vector<int> ports;
    for (int port = kFirstPort; port < kEndPort; ++port)
        ports.push_back(port);
    return ports;
}

int ControlServer::Start(int option)
{
    for (int port : CandidatePorts(option)) {
        // Non-blocking, because Accept calls accept4 until nothing is waiting and would otherwise
        // hang the calling thread.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // A port that is taken fails here and the next candidate is tried with a fresh socket.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0) {
            listenFd_ = fd;
            port_ = port;
            return port;
        }
        ::close(fd);
    }
    return 0;
}

bool ControlServer::PeerUid(int fd, uid_t& uid)
{
    sockaddr_in local{}, peer{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return false;
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
        return false;
    // The peer's own socket: its local address is our peer, its remote one is us.
    const std::string want = ProcAddress(peer);
    // Both ends are compared, since the table also lists our own side of the connection with the
    // two addresses swapped.
    const std::string wantRemote = ProcAddress(local);
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line); // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, localText, remoteText, state, queues, timer, retransmits;
        long long owner = -1;
        // A row that does not parse up to the owner column is skipped.
        if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> owner))
            continue;
        if (localText == want && remoteText == wantRemote) {
            uid = static_cast<uid_t>(owner);
            return true;
        }
    }
    return false;
}

int ControlServer::Accept()
{
    // The count also rises for refused connections, because continue still runs the increment;
    // Poll reports them as work done.
    for (int taken = 0;; ++taken) {
        // The new socket does not inherit the listener's flags on Linux, so they are given again.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return taken;
        uid_t owner = 0;
        // The cheap count comes first and spares the table lookup when the waiting places are
        // full. A peer whose owner cannot be found is refused like one of another user.
        if (UnheardCount() >= kMaxUnheard || !PeerUid(fd, owner) || owner != ::geteuid()) {
            ++refused_;
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->accepted = clock_();
        clients_.push_back(std::move(client));
    }
}

int ControlServer::ClientCount() const
{
    int count = 0;
    for (const auto& client : clients_)
        count += client->lost || !client->greeted ? 0 : 1;
    return count;
}

void ControlServer::Lose(Client& client)
{
    // The descriptor stays open until Poll's clean-up, so its number cannot be reused while the
    // client is still listed.
    client.lost = true;
}

int ControlServer::UnheardCount() const
{
    int count = 0;
    for (const auto& client : clients_)
        count += client->lost || client->greeted ? 0 : 1;
    return count;
}

void ControlServer::DropSilentClients()
{
    const auto now = clock_();
    for (auto& client : clients_) {
        // Lost clients are left out so that none is counted as refused twice.
        if (!client->greeted && !client->lost && now - client->accepted >= std::chrono::seconds(kHelloSeconds)) {
            ++refused_;
            Lose(*client);
        }
    }
}

int ControlServer::Read(Client& client, const Handler& handler)
{
    bool read = false;
    char chunk[2048];
    std::vector<std::string> messages;
    // A bounded number of reads per poll, so one busy client cannot hold the GUI thread.
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means the peer closed its end; any other error ends the connection too.
        if (n <= 0) {
            Lose(client);
            break;
        }
        read = true;
        client.buffer.append(chunk, static_cast<std::size_t>(n));
        // One chunk may hold several messages. With "hello NUL a NUL b", the hello is checked, "a"
        // is queued and "b" waits in the buffer for its NUL.
        for (std::size_t end; (end = client.buffer.find('\0')) != std::string::npos;) {
            std::string message = client.buffer.substr(0, end);
            client.buffer.erase(0, end + 1);
            if (client.greeted) {
                messages.push_back(std::move(message));
                continue;
            }
            if (!qvx::common::IsControlHello(message, token_)) {
                // Not one of our programs: nothing of it is handled.
                ++refused_;
                client.buffer.clear();
                Lose(client);
                break;
            }
            client.greeted = true;
        }
        if (client.lost)
            break;
        // A hello is short; a long text before it is no client of ours.
        const std::size_t limit = client.greeted ? kMaxMessage : kMaxHello;
        // Only the unfinished rest is measured, as complete messages have been taken out by now.
        // Before the hello, 256 bytes without a NUL are enough to end the connection.
        if (client.buffer.size() >= limit) {
            refused_ += client.greeted ? 0 : 1;
            client.buffer.clear();
            Lose(client);
            break;
        }
    }
    // The complete messages, also of a connection that has just gone.
    client.busy = true;
    // Handlers run after the reading is done; a nested poll skips this busy client, so its
    // messages keep their order.
    for (const std::string& message : messages)
        handler(message);
    client.busy = false;
    // Part of a message, a hello or a loss counts too.
    return static_cast<int>(messages.size()) + (read || client.lost ? 1 : 0);
}

int ControlServer::Poll(const Handler& handler)
{
    if (listenFd_ < 0)
        return 0;
    ++depth_;
    // First: a held connection's slot is free again for the next one.
    DropSilentClients();
    int found = Accept();
    // By index: a nested poll may add clients meanwhile.
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        // The reference stays valid when a nested poll enlarges the vector, because the clients
        // themselves live on the heap.
        Client& client = *clients_[i];
        if (!client.busy && !client.lost)
            found += Read(client, handler);
    }
    --depth_;
    // A nested poll must not erase: that would shift the indices of the outer loop and free a
    // client whose Read is still running.
    if (depth_ == 0) {
        for (auto it = clients_.begin(); it != clients_.end();) {
            if ((*it)->lost && !(*it)->busy) {
                ::close((*it)->fd);
                it = clients_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return found;
}

} // namespace qvx::server
