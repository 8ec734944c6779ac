#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvx::app {

// The viewer's one-way link to the server's control port on 127.0.0.1: it
// writes control messages, each with its terminating NUL, and never reads.
//
// Nothing here runs an event loop, so a send never re-enters the view's
// update cycle. Connecting and every send are bounded by short timeouts; a
// send that times out after part of a message went out closes the link (the
// server would read the rest of the stream out of frame). A server that goes
// away only makes later sends fail: no SIGPIPE, no error box.
class ControlLink {
public:
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kSendTimeoutMs = 1000;

    ControlLink() = default;
    ~ControlLink();
    ControlLink(const ControlLink&) = delete;
    ControlLink& operator=(const ControlLink&) = delete;

    // A port of 0 (a server without a control server) or outside 1..65535 is
    // no link and no error. The first message is the hello with the server's
    // token from the record information block (ControlToken.h).
    bool Connect(int port, std::uint64_t token, int timeoutMs = kConnectTimeoutMs);
    bool IsConnected() const { return fd_ >= 0; }
    void Close();

    // Writes the text and a NUL; the number of bytes written, 0 when nothing
    // was sent (no link, a failure, a timeout).
    std::size_t Send(std::string_view text);

    void SetSendTimeout(int ms) { sendTimeoutMs_ = ms; }

private:
    int fd_ = -1;
    int sendTimeoutMs_ = kSendTimeoutMs;
};

} // namespace qvx::app
