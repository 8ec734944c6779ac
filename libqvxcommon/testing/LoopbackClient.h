#pragma once

namespace qvx::testsupport {

// A client connection to a control port on the loopback address, as a view
// makes it: the socket, or -1 when the port refuses. The caller closes it.
int ConnectToLoopback(int port);

} // namespace qvx::testsupport
