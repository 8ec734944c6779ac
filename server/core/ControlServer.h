#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvx::server {

// The listening side of the views' control connections: TCP on the loopback
// address. Only connections of our own user are taken: the peer's socket is
// looked up in /proc/net/tcp, and the first message must be the hello with
// this server's token (ControlToken.h), which only our user can read from the
// record information block. A connection whose first message is anything else
// is closed unread; a client counts once its hello arrived. A connection
// without its hello is closed after kHelloSeconds, and at most
// kMaxUnheard of them are held at a time (more are closed as they come), so
// that held connections can never use up the server's descriptors.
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
    static constexpr std::size_t kMaxHello = 256;
    static constexpr int kHelloSeconds = 5;
    static constexpr int kMaxUnheard = 16;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Draws the token that clients must send first.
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

    // Takes new connections and reads every client without waiting. The
    // number of connections taken, messages handled and connections lost:
    // 0 when the poll found nothing to do.
    int Poll(const Handler& handler);
    // Connected clients (of our user).
    int ClientCount() const;
    // Connections refused: of another user, or without the token's hello.
    int Refused() const { return refused_; }
    // What the server publishes for its clients.
    std::uint64_t Token() const { return token_; }
    // The time the hello wait is measured in (tests move it on).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The user that owns the peer of a connected loopback socket.
    static bool PeerUid(int fd, uid_t& uid);

private:
    struct Client {
        int fd = -1;
        std::string buffer;
        bool greeted = false; // its hello with the token arrived
        bool busy = false; // a message of it is being handled
        bool lost = false;
        std::chrono::steady_clock::time_point accepted;
    };

    int Accept();
    int Read(Client& client, const Handler& handler);
    void Lose(Client& client);
    int UnheardCount() const;
    void DropSilentClients();

    std::uint64_t token_ = 0;
    int listenFd_ = -1;
    int port_ = 0;
    int refused_ = 0;
    int depth_ = 0;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    std::vector<std::unique_ptr<Client>> clients_;
};

} // namespace qvx::server
