// A view whose server is killed: it says so and keeps what it shows.
#include "libqvxcommon/testing/GuiTest.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <csignal>
#include <string>

using qvx::server::testing::Detached;
using qvx::server::testing::Reader;
using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::ServerProcess;
using qvx::testing::CaptureWindow;
using qvx::testing::WaitForWindowOf;
using qvx::testsupport::Process;
using qvx::testsupport::Sandbox;

namespace {

// Runs a real server on a simulated device, attaches one qvx_check view by process id, kills the
// server with SIGKILL and checks the view's message box, its error text and that it still runs. In
// this script 05 and 0A are complements within the mask 0F, so all four lines flip every 50 ms.
const char* const kSignalling = "device \"QVX-RS232-PLUS\" QVX00013 loaded\nvalid 0F\nrepeat forever\n  lines 05\n"
                                "  wait 50ms\n  lines 0A\n  wait 50ms\nend\n";

TEST(QvxServKilled, EachViewSaysOnceThatItsServerHasEndedAndGoesOnShowing)
{
    ServerProcess server(kSignalling);
    server.Start({"-a"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    ASSERT_TRUE(server.WaitForCommand("5w"));
    wxString info, count;
    {
        // Both names are fetched while the server lives, since the count's name derives from a
        // field of the information block. The scope ends the reader before the kill.
        Reader reader(server.Pid());
        ASSERT_TRUE(reader.Open());
        info = qvx::ipc::InfoBlockName(server.Pid());
        count = qvx::ipc::CountObjectName(reader.info.Get()->GetArrayFileName());
    }
    Sandbox viewerBox;
    Process viewer(viewerBox, "qvx_check", {"-x", std::to_string(server.Pid())}, Detached());
    const std::string led = WaitForWindowOf(viewer.Pid(), "Led Tester");
    ASSERT_FALSE(led.empty()) << viewer.ErrorText();

    server.process->Signal(SIGKILL);
    const std::string box = WaitForWindowOf(viewer.Pid(), "Server ended");
    // Not fatal, so a missing box still lets the test reach the cleanup at its end.
    EXPECT_FALSE(box.empty()) << viewer.ErrorText();
    CaptureWindow(box, ScreenshotPath("server-ended-box"));
    CaptureWindow(led, ScreenshotPath("server-ended-view"));
    EXPECT_NE(viewer.ErrorText().find("has ended"), std::string::npos) << viewer.ErrorText();
    // A zero timeout only polls: -1 means the view has not exited.
    EXPECT_EQ(viewer.Wait(std::chrono::milliseconds(0)), -1) << "the view goes on: " << viewer.ErrorText();
    // Death by signal reads as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 128 + SIGKILL);

    viewer.Signal(SIGTERM);
    viewer.Wait(std::chrono::seconds(20));
    // What the killed server could not remove.
    for (const wxString& name : {info, count})
        shm_unlink(("/" + name.utf8_string()).c_str());
}

} // namespace
