// A stop signal while a view's frame is up: the frame's own ticker notices it
// (the application's timer ends once the frame is shown) and closes the frame
// as the system closes it. A process of its own: a stop is never taken back.
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <unistd.h>

using namespace qvx::app;
using namespace qvx::guitest;
using qvx::testing::TestServer;
using qvx::testing::WithCode;

namespace {

class StoppedFrame : public QvxFrame {
public:
    explicit StoppedFrame(ViewStartup* startup)
        : QvxFrame(nullptr, wxID_ANY, startup, "stopped", wxPoint(30, 30), wxSize(300, 120))
    {
        if (IsAttached())
            SetReady();
    }
    void OnSyncSelection(const qvx::common::LogEvent&, const qvx::common::LogEvent&) override {}
};

} // namespace

TEST(QvxFrameStop, AStopSignalClosesTheShownFrameAsTheSystemDoes)
{
    TestServer server;
    ViewStartup startup;
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    wxWeakRef<wxWindow> frame = new StoppedFrame(&startup);
    ASSERT_TRUE(static_cast<StoppedFrame*>(frame.get())->IsAttached());
    frame->Show();
    SettleWindows();
    const auto opened = [&] { return server.Messages(WithCode(kViewOpened, static_cast<long>(getpid()))).size(); };
    ASSERT_TRUE(WaitUntil([&] { return opened() == 1; })) << "reported once started";

    qvx::common::RequestStop();
    EXPECT_TRUE(WaitUntil([&] { return !frame; }, std::chrono::seconds(30))) << "closed by its ticker";
    EXPECT_TRUE(WaitUntil([&] { return opened() == 2; })) << "reported as still open, to be started again";
    EXPECT_TRUE(server.Messages(WithCode(kViewClosed, static_cast<long>(getpid()))).empty());
    if (frame)
        frame->Destroy();
    ProcessEvents();
}
