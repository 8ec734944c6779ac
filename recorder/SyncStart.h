#pragma once

namespace qvx::device {
class Analyzer;
}

namespace qvx::app {

class Args;
class RemoteWatcher;

// Starts the analyzer as its sync mode says: autonomous at once; a master
// after Enter on standard input, or with --paused after a remote "start" (a
// remote "stop" then ends the run); a slave is started by its master. A stop
// request ends either wait; the start commands are still sent, so that the
// analyzer's state is the same after every start.
void StartBySyncMode(device::Analyzer& analyzer, Args& args, RemoteWatcher& remote);

} // namespace qvx::app
