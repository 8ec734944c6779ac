#pragma once

namespace qvx::app {

// SIGINT, SIGTERM and SIGHUP: the first one only notes the request, so a tool
// in a chain goes on until the tool before it closes the pipe and loses no
// tail of the recording; a second one ends the program at once. SIGPIPE is
// ignored: a dead reader shows as EPIPE on the write.
void InstallStopSignals();

// True once a stop signal arrived.
bool StopRequested();

} // namespace qvx::app
