#pragma once

namespace qvx::app {

// The process-wide stop request: set by SIGINT, SIGTERM and SIGHUP and by a
// remote "stop" while a master waits for its start; read by every loop.
bool IsStopRequested();
void RequestStop();
// Installs the handlers of the three signals (and ignores SIGPIPE, so that a
// reader that went away gives a write error instead of ending the process).
void InstallStopHandlers();

} // namespace qvx::app
