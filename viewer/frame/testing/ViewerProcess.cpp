/*
 * Ties a viewer child process to the lifetime of a test object: the constructor starts it against
 * the server's pid, and the destructor ends it if it still runs. The server is held by reference
 * and used in the destructor, so it must outlive this object.
 */
#include "viewer/frame/testing/ViewerProcess.h"

#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <chrono>

namespace qvx::testing {

namespace {

constexpr std::int32_t kCloseView = 3;

} // namespace

ViewerProcess::ViewerProcess(TestServer& s, const std::string& program, std::vector<std::string> arguments,
                             const std::vector<std::pair<std::string, std::string>>& env)
    : server(s)
{
    for (const auto& [name, value] : env)
        sandbox.SetEnv(name, value);
    arguments.insert(arguments.begin(), {"-x", std::to_string(server.Pid())});
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    options.pipeStdout = false;
    process = std::make_unique<qvx::testsupport::Process>(sandbox, program, arguments, options);
}

ViewerProcess::~ViewerProcess()
{
    // A zero wait only polls; -1 means still running, so a viewer that has already exited gets no
    // command.
    if (process && process->Wait(std::chrono::milliseconds(0)) == -1) {
        server.SendCommand(kCloseView);
        process->Wait(std::chrono::seconds(20));
    }
}

bool ViewerProcess::WaitForWindow(const std::string& name)
{
    window = WaitForWindowOf(Pid(), name);
    return !window.empty();
}

} // namespace qvx::testing
