#pragma once

#include <chrono>
#include <cstdint>

namespace qvx::testsupport {

// A client connection to a control port on the loopback address: the socket,
// or -1 when the port refuses. The caller closes it. With a token it greets
// the server as a view does (the hello with the token goes first).
int ConnectToLoopback(int port);
int ConnectToLoopback(int port, std::uint64_t token);
// Waits until the peer of the connection has read all that was sent on it
// (nothing in flight, nothing unread on its end); false after the timeout.
bool WaitUntilPeerRead(int fd, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace qvx::testsupport
