// Every viewer started without a server shows one box and ends once it is
// answered. A stop signal (a session that ends, a supervisor, a script's
// timeout) must end it as well while that box is up: the box runs its own loop
// before there is a frame to close.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvx::testing;
using qvx::testsupport::Process;
using qvx::testsupport::ProcessOptions;
using qvx::testsupport::Sandbox;

namespace {

// A process id that runs no server: a child that has ended.
pid_t EndedProcessId()
{
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    return gone;
}

} // namespace

TEST(NoServerStop, AStopSignalEndsAViewWhileItsNoServerBoxIsShown)
{
    const struct {
        const char* program;
        int signal;
        const char* name;
    } cases[] = {
        {"qvx_protocol", SIGTERM, "SIGTERM"}, {"qvx_protocol", SIGINT, "SIGINT"}, {"qvx_protocol", SIGHUP, "SIGHUP"},
        {"qvx_log", SIGTERM, "SIGTERM"},      {"qvx_dump", SIGTERM, "SIGTERM"},   {"qvx_signal", SIGTERM, "SIGTERM"},
        {"qvx_check", SIGTERM, "SIGTERM"},    {"qvx_switch", SIGTERM, "SIGTERM"},
    };
    const pid_t gone = EndedProcessId();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.name);
        Sandbox sandbox;
        ProcessOptions options;
        options.pipeStdin = false;
        options.pipeStdout = false;
        Process viewer(sandbox, c.program, {"-x", std::to_string(gone)}, options);
        const std::string box = WaitForWindowOf(viewer.Pid(), "Shared Info Error");
        ASSERT_FALSE(box.empty()) << viewer.ErrorText();
        CaptureWindow(box, qvx::testsupport::TestOutputFolder() + "/no_server_stop/" + c.program + "-" + c.name +
                               ".png");

        viewer.Signal(c.signal);
        const int status = viewer.Wait(std::chrono::seconds(60));
        EXPECT_NE(status, -1) << "still running with its box up";
        EXPECT_NE(status, 128 + c.signal) << "it ends by itself, as after the box's OK, not killed";
        EXPECT_NE(viewer.ErrorText().find("Shared Info Error"), std::string::npos) << viewer.ErrorText();
    }
}
