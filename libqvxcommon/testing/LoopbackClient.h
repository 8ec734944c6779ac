#pragma once

#include <cstdint>

namespace qvx::testsupport {

// A client connection to a control port on the loopback address: the socket,
// or -1 when the port refuses. The caller closes it. With a token it greets
// the server as a view does (the hello with the token goes first).
int ConnectToLoopback(int port);
int ConnectToLoopback(int port, std::uint64_t token);

} // namespace qvx::testsupport
