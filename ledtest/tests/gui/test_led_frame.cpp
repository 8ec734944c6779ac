// The LED tester's frame in this process, over the test server: its layout,
// its tool bar and the panel's legend.
#include "ledtest/AppFrame.h"
#include "ledtest/wxControlPanel.h"
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>
#include <wx/tokenzr.h>

using namespace qvx::guitest;
using qvx::common::LineState;
using qvx::ledtest::AppFrame;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;

namespace {

// A frame as the LED tester's start-up builds it, destroyed at the end.
struct Frame {
    qvx::app::ViewStartup startup;
    AppFrame* frame;

    Frame(TestServer& server, const wxString& arguments = {})
    {
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        wxStringTokenizer words(arguments, " ");
        while (words.HasMoreTokens()) {
            const wxString word = words.GetNextToken();
            startup.arguments.Set(word.Left(2), word.Mid(2));
        }
        frame = new AppFrame(&startup, "Led Tester", wxPoint(20, 20), wxSize(400, 600));
        frame->Show();
        SettleWindows();
    }
    ~Frame()
    {
        if (wxTopLevelWindows.Find(frame)) {
            frame->Destroy();
            ProcessEvents();
        }
    }
    AppFrame* operator->() const { return frame; }
    template <class T>
    T* Tool(int id) const
    {
        return dynamic_cast<T*>(frame->Toolbar()->FindWindow(id));
    }
};

} // namespace

// First in this program: no window of this process was on the screen yet, so
// the toolkit does not know the window manager's frame, as in a view started
// again by "Reopen closed views". The place the view reported (its frame's
// size) must not come back as the size of its panel, 21 pixels taller.
TEST(LedFrame, ItsReportedPlaceBringsItBackAtItsOwnSize)
{
    TestServer server;
    qvx::app::ViewStartup startup;
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    startup.arguments.Set("-g", "182x273+120+140");
    auto* frame = new AppFrame(&startup, "Led Tester", wxPoint(120, 140), wxSize(182, 273));
    ASSERT_TRUE(frame->IsAttached());
    // Shown as the start-up shows it, its arguments applied before the window
    // manager has said how large its frame is.
    frame->Show();
    frame->LoadArguments(startup.arguments);
    SettleWindows();
    EXPECT_TRUE(WaitUntil([&] { return frame->GetClientSize() == wxSize(180, 250); }))
        << frame->GetClientSize().x << "x" << frame->GetClientSize().y;
    CaptureScreen("led-frame-placed");
    frame->Destroy();
    ProcessEvents();
}

TEST(LedFrame, TheRecordsModelDecidesTheRowsAndTheWindowSize)
{
    struct Case {
        std::int32_t model;
        int height;
        const char* shot;
    };
    const Case cases[] = {{0, 250, "led-frame-rs232"},
                          {2, 250, "led-frame-rs232-plus"},
                          {1, 230, "led-frame-rs485"},
                          {3, 230, "led-frame-rs485-plus"}};
    for (const auto& c : cases) {
        TestServerOptions options;
        options.modelCode = c.model;
        TestServer server(options);
        server.AppendLineState(0xFF, 0x96, 10);
        Frame frame(server);
        ASSERT_TRUE(frame->IsAttached());
        EXPECT_EQ(frame->GetClientSize(), wxSize(180, c.height)) << c.model;
        EXPECT_EQ(frame->Panel()->State().rs485, c.height == 230);
        EXPECT_EQ(frame->GetTitle(), "Led Tester");
        EXPECT_EQ(frame->GetHelpTopic(), "Ledtester");
        ASSERT_TRUE(WaitUntil([&] { return frame->Panel()->State().logic == 0x96; }));
        Hover(frame->Panel(), wxPoint(30, 30));
        SettleWindows();
        EXPECT_TRUE(frame->Panel()->State().legend);
        CaptureScreen(c.shot);
        Leave(frame->Panel());
        EXPECT_FALSE(frame->Panel()->State().legend);
    }
}

TEST(LedFrame, TheSyncToolsSetTheModeAndItsArgumentAndAutoShowsTheCurrentStateAgain)
{
    TestServer server;
    const auto high = server.AppendLineState(0xFF, 0xFF, 10);
    server.AppendLineState(0xFF, 0x0F, 20);
    Frame frame(server, "-s1 -m2");
    EXPECT_EQ(frame->SyncMode(), 1);
    EXPECT_EQ(frame->ViewMode(), 2);
    ASSERT_TRUE(WaitUntil([&] { return frame->Panel()->State().logic == 0x0F; })) << "auto follows the record";

    Click(frame.Tool<kvwButton>(1007), wxPoint(5, 5)); // sync
    EXPECT_EQ(frame->SyncMode(), 2);
    EXPECT_EQ(frame.startup.arguments.Get("-s"), "2") << "the argument changes at once";
    server.PublishSync(high, qvx::app::EventNavigator::None());
    ASSERT_TRUE(WaitUntil([&] { return frame->Panel()->State().logic == 0xFF; }));

    Click(frame.Tool<kvwButton>(1006), wxPoint(5, 5)); // back to auto
    EXPECT_EQ(frame.startup.arguments.Get("-s"), "1");
    EXPECT_TRUE(WaitUntil([&] { return frame->Panel()->State().logic == 0x0F; }))
        << "the current state again, though it did not change meanwhile";

    Click(frame.Tool<kvwButton>(1005), wxPoint(5, 5)); // lock
    server.AppendLineState(0xFF, 0x00, 30);
    server.PublishSync(high, qvx::app::EventNavigator::None());
    SettleWindows();
    EXPECT_EQ(frame->Panel()->State().logic, 0x0F) << "locked: neither the record nor others move it";
    qvx::app::ArgumentMap saved;
    frame->SaveArguments(saved);
    EXPECT_EQ(saved.Get("-s"), "0");
    EXPECT_EQ(saved.Get("-m"), "2");
    EXPECT_FALSE(saved.Get("-g").empty());
}

TEST(LedFrame, SignalNamesFollowTheRecordsSettings)
{
    TestServer server;
    Frame frame(server);
    EXPECT_EQ(frame->Panel()->State().names[1], "TxD");
    server.SetSignalName(1, "Data out");
    server.PublishSettings();
    EXPECT_TRUE(WaitUntil([&] { return frame->Panel()->State().names[1] == "Data out"; }));
}

// A new record shows its own line state in every mode: grey until its first
// event, then (in auto mode) what the record says.
TEST(LedFrame, ANewRecordShowsItsOwnLineStateGreyUntilItsFirstEvent)
{
    for (const char* mode : {"-s0", "-s1", "-s2"}) {
        TestServer server;
        const auto high = server.AppendLineState(0xFF, 0x96, 10);
        Frame frame(server, mode);
        server.PublishSync(high, qvx::app::EventNavigator::None());
        if (frame->SyncMode() != 0) {
            ASSERT_TRUE(WaitUntil([&] { return frame->Panel()->State().logic == 0x96; })) << mode;
        }
        server.ResetRecord();
        EXPECT_TRUE(WaitUntil([&] { return frame->Panel()->State().valid == 0; })) << mode << ": grey";
        if (frame->SyncMode() == 1) {
            server.AppendLineState(0x0F, 0x05, 20);
            EXPECT_TRUE(WaitUntil([&] {
                return frame->Panel()->State().valid == 0x0F && frame->Panel()->State().logic == 0x05;
            })) << "its first event";
        }
    }
}
