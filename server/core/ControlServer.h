#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvx::server {

// The listening side of the views' control connections: TCP on the loopback
// address. Only connections of our own user are taken (the peer's socket is
// looked up in /proc/net/tcp); a client counts once it passed that check.
// Messages end with a NUL byte; they are framed at every NUL across reads
// (several in one read, one split over two), each taken out of the client's
// buffer before it is handled. A client that sends 64 KiB without a NUL is
// dropped. Poll runs on the GUI thread; a handler may run a nested event loop
// that polls again: a client whose message is being handled is left alone
// meanwhile, and a lost connection is destroyed only after its handler returned.
class ControlServer {
public:
    using Handler = std::function<void(const std::string& message)>;
    static constexpr int kFirstPort = 50000;
    static constexpr int kEndPort = 50100;
    static constexpr std::size_t kMaxMessage = 64 * 1024;

    ControlServer();
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // The ports tried for the start-up option ("socket", -1 when not given):
    // that port alone for 1024..65535, none for 0, else 50000..50099.
    static std::vector<int> CandidatePorts(int option);
    // Listens on the first candidate that works; the port, or 0 when none did.
    int Start(int option);
    int Port() const { return port_; }

    // Takes new connections and reads every client without waiting.
    void Poll(const Handler& handler);
    // Connected clients (of our user).
    int ClientCount() const;
    // Connections refused because they belong to another user.
    int Refused() const { return refused_; }

    // The user that owns the peer of a connected loopback socket.
    static bool PeerUid(int fd, uid_t& uid);

private:
    struct Client {
        int fd = -1;
        std::string buffer;
        bool busy = false; // a message of it is being handled
        bool lost = false;
    };

    void Accept();
    void Read(Client& client, const Handler& handler);
    void Lose(Client& client);

    int listenFd_ = -1;
    int port_ = 0;
    int refused_ = 0;
    int depth_ = 0;
    std::vector<std::unique_ptr<Client>> clients_;
};

} // namespace qvx::server
