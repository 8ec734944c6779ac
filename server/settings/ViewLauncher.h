#pragma once

#include <string>
#include <vector>

namespace qvx::app {

// One program start: the full path of the program and its arguments
// (argv[0] is the path itself). Never a command line for a shell.
struct LaunchRequest {
    std::vector<std::string> argv;

    const std::string& Program() const { return argv.front(); }
};

// What a settings document needs from the main window to start views.
class ViewLauncher {
public:
    virtual ~ViewLauncher() = default;

    // Starts the program without waiting; true when a process came up.
    virtual bool StartView(const LaunchRequest& request) = 0;

    // Queues the start for later on the GUI thread (the main window starts queued
    // views one after the other, a little apart).
    virtual void QueueView(const LaunchRequest& request) = 0;
};

} // namespace qvx::app
