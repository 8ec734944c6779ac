#pragma once

#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvx::testing {

class TestServer;

// A viewer program as the server starts it: "-x" and the server's pid before
// the given arguments, in a sandbox of its own, its windows on the display.
// A viewer still running at the end is closed by the server's command.
struct ViewerProcess {
    TestServer& server;
    qvx::testsupport::Sandbox sandbox;
    std::unique_ptr<qvx::testsupport::Process> process;
    std::string window;

    ViewerProcess(TestServer& s, const std::string& program, std::vector<std::string> arguments,
                  const std::vector<std::pair<std::string, std::string>>& env = {});
    ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    pid_t Pid() const { return process->Pid(); }
    // Waits for the program's top window whose name holds `name`; false when none came.
    bool WaitForWindow(const std::string& name);
};

} // namespace qvx::testing
