// The server's main window in this process on the simulated analyzer, over a
// recording: the bit-rate meter measures the line of every new record, and
// the pump runs quickly only while there is something to take.
#include "libqvxcommon/testing/GuiTest.h"
#include "server/core/MenuRules.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/gui/MyFrame.h"
#include "server/gui/StatusPanel.h"
#include "server/tests/gui/ServerWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <string>

using namespace qvx::server;
using qvx::guitest::CaptureScreen;
using qvx::guitest::SettleWindows;
using qvx::guitest::WaitUntil;
using qvx::server::testing::kLine9600;
using qvx::server::testing::ServerWindow;

namespace {

std::string MeterText(ServerWindow& window)
{
    return window->Panel()->Model().ItemText(2);
}

} // namespace

TEST(MainWindowRecording, TheMeterShowsTheLinesRateInEveryNewRecord)
{
    ServerWindow window(kLine9600);
    window->Control().SetIgnoreUnsavedData(true); // the second record follows the first without a question
    window->Panel()->Redraw();
    EXPECT_EQ(MeterText(window), "Mete: < ? >") << "nothing measured before a recording";
    for (int record = 1; record <= 2; ++record) {
        SCOPED_TRACE("record " + std::to_string(record));
        window.Command(kCmdStart);
        ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; }));
        // The record starts with its meter: the simulated line's 9600 comes back.
        ASSERT_TRUE(WaitUntil([&] {
            window->Panel()->Redraw();
            return MeterText(window).find("9600") != std::string::npos;
        })) << MeterText(window);
        const auto commands = window.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "0830h"), record) << "one meter start a record";
        SettleWindows();
        CaptureScreen("main-window-meter-record-" + std::to_string(record));
        window.Command(kCmdStop);
        ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kStopped; }));
    }
}

TEST(MainWindowRecording, ThePumpRunsQuicklyOnlyWhileItHasSomethingToTake)
{
    ServerWindow window(kLine9600);
    // Stopped, and the analyzer sends nothing: the pump ticks once a refresh period.
    ASSERT_TRUE(WaitUntil([&] { return window->Pace().IsSlow(); }));
    EXPECT_EQ(window->Pace().Interval(), window->Settings().GuiDisplayRefreshTime());
    EXPECT_GT(window->Pace().Interval(), window->Settings().GuiIdleTime());
    EXPECT_FALSE(window->Panel()->Ticking()) << "a stopped panel draws when a value changes, with no timer";

    // A start wakes it: the analyzer's answer and the record come at the quick pace.
    window.Command(kCmdStart);
    EXPECT_FALSE(window->Pace().IsSlow()) << "the command woke the pump";
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; }));
    ASSERT_TRUE(WaitUntil([&] { return window->Store().Array().Count() > 10; }));
    EXPECT_FALSE(window->Pace().IsSlow()) << "a recording runs at the quick pace";
    EXPECT_TRUE(window->Panel()->Ticking()) << "the spinner turns";
    // The status still follows the record at its cadence.
    ASSERT_TRUE(WaitUntil([&] { return window->Panel()->Model().ItemText(3) != "Data A: 0"; }));

    window.Command(kCmdStop);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kStopped; }));
    ASSERT_TRUE(WaitUntil([&] { return window->Pace().IsSlow(); })) << "quiet again after the stop";
    EXPECT_FALSE(window->Panel()->Ticking());
    // The record's last figures are drawn all the same.
    const std::string last = "Data A: " + std::to_string(window->Store().Info().GetTypeCounter(0));
    EXPECT_TRUE(WaitUntil([&] { return window->Panel()->Model().ItemText(3) == last; }))
        << window->Panel()->Model().ItemText(3) << " / " << last;
}

// The pump runs on its own ticks only: the idle passes of the toolkit (one
// follows every event, and each once sent an update-UI event per window that
// ran the pump) leave it alone, and its ticks repaint the status panel only
// for a change it shows.
TEST(MainWindowRecording, IdlePassesRunNoPumpAndQuietTicksRepaintNoPanel)
{
    ServerWindow window(kLine9600);
    ASSERT_TRUE(WaitUntil([&] { return window->Pace().IsSlow(); }));
    SettleWindows();
    const std::uint64_t runs = window->PumpRuns();
    for (int i = 0; i < 200; ++i) {
        wxUpdateUIEvent update(window->GetId()); // what the idle pass sends each window
        update.SetEventObject(window.operator->());
        window->GetEventHandler()->ProcessEvent(update);
        wxTheApp->ProcessIdle();
    }
    EXPECT_LE(window->PumpRuns() - runs, 2u) << "only the ticks that came meanwhile";

    const int renders = window->Panel()->RenderCount();
    for (int i = 0; i < 50; ++i)
        window->RunPump(); // each refreshes the status: the same figures
    EXPECT_EQ(window->Panel()->RenderCount(), renders) << "nothing shown changed";
    window->Panel()->SetCounts(1, 2, 3);
    EXPECT_EQ(window->Panel()->RenderCount(), renders + 1) << "a new figure is drawn once";
    window->RunPump();
    window->RunPump();
    EXPECT_EQ(window->Panel()->RenderCount(), renders + 2) << "and the record's figures once again";
    SettleWindows();
    CaptureScreen("main-window-quiet-panel");
}

// A tick of the pump (a thousand a second while recording) brings no idle
// pass of the toolkit with it: an idle pass visits every window.
TEST(MainWindowRecording, PumpTicksBringNoIdlePasses)
{
    ServerWindow window(kLine9600);
    window.Command(kCmdStart);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; }));
    ASSERT_FALSE(window->Pace().IsSlow());
    int idlePasses = 0;
    auto count = [&](wxIdleEvent& event) {
        ++idlePasses;
        event.Skip();
    };
    window->Bind(wxEVT_IDLE, count);
    // The program's own loop (a test's waiting runs idle passes of its own).
    const std::uint64_t runs = window->PumpRuns();
    wxGUIEventLoop loop;
    wxTimer look; // its ticks bring idle passes: 50 a second
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (window->PumpRuns() - runs >= 300)
            loop.Exit();
    });
    look.Start(20);
    loop.Run();
    look.Stop();
    window->Unbind(wxEVT_IDLE, count);
    EXPECT_LT(idlePasses, 100) << "for " << window->PumpRuns() - runs << " pump runs";
    window.Command(kCmdStop);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kStopped; }));
}
