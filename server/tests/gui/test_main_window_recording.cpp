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
#include "server/gui/PumpTicker.h"
#include "server/gui/StatusPanel.h"
#include "server/tests/gui/ServerWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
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

// The window's other steady timers (the status panel's look while a record
// runs, the view link's poll) tick on the main loop as the pump does: no idle
// pass of the toolkit follows them.
TEST(MainWindowRecording, ThePanelsAndTheViewLinksTicksBringNoIdlePasses)
{
    ServerWindow window(kLine9600);
    window.Command(kCmdStart);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; }));
    ASSERT_TRUE(window->Panel()->Ticking());
    SettleWindows();
    int idlePasses = 0;
    auto count = [&](wxIdleEvent& event) {
        ++idlePasses;
        event.Skip();
    };
    window->Bind(wxEVT_IDLE, count);
    // The program's own loop for a second and a half of ticks, ended by a
    // timer that brings no idle pass itself.
    const int renders = window->Panel()->RenderCount();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    wxGUIEventLoop loop;
    PumpTicker look([&] {
        if (std::chrono::steady_clock::now() >= end)
            loop.Exit();
    });
    look.Start(50);
    loop.Run();
    look.Stop();
    window->Unbind(wxEVT_IDLE, count);
    EXPECT_GE(window->Panel()->RenderCount() - renders, 2) << "the panel looked and drew the record's figures";
    EXPECT_LE(idlePasses, 3) << "the panel ticked 6 times and the view link at least 9";
    window.Command(kCmdStop);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kStopped; }));
}

// A repaint under the status panel paints the frame without an erase event
// (whose device context asks the theme for the frame's font and colours), and
// a changed figure is measured once.
TEST(MainWindowRecording, APanelRepaintErasesNoFrameAndMeasuresEachNewTextOnce)
{
    ServerWindow window(kLine9600);
    SettleWindows();
    int erases = 0;
    auto count = [&](wxEraseEvent& event) {
        ++erases;
        event.Skip();
    };
    window->Bind(wxEVT_ERASE_BACKGROUND, count);
    window->Panel()->SetCounts(7, 8, 9);
    const int measures = window->Panel()->MeasureCount();
    const int renders = window->Panel()->RenderCount();
    window->Panel()->SetCounts(17, 8, 9);
    EXPECT_EQ(window->Panel()->RenderCount(), renders + 1);
    EXPECT_EQ(window->Panel()->MeasureCount(), measures + 1) << "one new text, one layout";
    window->Refresh();
    SettleWindows();
    window->Unbind(wxEVT_ERASE_BACKGROUND, count);
    EXPECT_EQ(erases, 0);
    EXPECT_EQ(window->Panel()->Model().ItemText(3), "Data A: 17");
    CaptureScreen("main-window-panel-repaint");
}

// An exception of a tick's function goes to the application's handler, as
// from the toolkit's own timers: it never unwinds through the C main loop.
// The test program's handler rethrows, which ends the running loop.
TEST(MainWindowRecording, AnExceptionOfATickGoesToTheApplicationNotIntoTheMainLoop)
{
    int ticks = 0;
    wxGUIEventLoop loop;
    PumpTicker failing([&] {
        ++ticks;
        throw std::runtime_error("a failing tick");
    });
    bool bounded = false;
    PumpTicker bound([&] { // if the loop went on
        bounded = true;
        loop.Exit();
    });
    failing.Start(1);
    bound.Start(10000);
    loop.Run();
    EXPECT_EQ(ticks, 1) << "the handler ended the loop after the first";
    EXPECT_FALSE(bounded);
}

// What a tick closes (the main window at a stop signal) is deleted by the
// idle pass, which the tick brings for it.
TEST(MainWindowRecording, WhatATickClosesIsDeletedAfterIt)
{
    struct Closed : wxObject {
        explicit Closed(bool& deleted) : deleted_(deleted) {}
        ~Closed() override { deleted_ = true; }
        bool& deleted_;
    };
    bool deleted = false;
    wxGUIEventLoop loop;
    std::unique_ptr<PumpTicker> closing;
    closing = std::make_unique<PumpTicker>([&] {
        closing->Stop(); // once
        wxTheApp->ScheduleForDestruction(new Closed(deleted));
    });
    PumpTicker end([&] { loop.Exit(); });
    closing->Start(1);
    end.Start(500);
    loop.Run();
    EXPECT_TRUE(deleted);
}

// A render draws again only the places whose picture changed (a new figure,
// the fill marker, the spinner), and the picture is the one a whole render
// draws, pixel for pixel.
TEST(MainWindowRecording, APanelRenderOfWhatChangedGivesTheWholePicture)
{
    ServerWindow window(kLine9600);
    SettleWindows();
    wxControlPanel* panel = window->Panel();
    const auto pixels = [&] {
        const wxImage image = panel->Picture().ConvertToImage();
        return std::string(reinterpret_cast<const char*>(image.GetData()),
                           static_cast<std::size_t>(image.GetWidth() * image.GetHeight() * 3));
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"counts", [&] { panel->SetCounts(7, 8, 9); }},
        {"a longer figure", [&] { panel->SetCounts(12345678, 8, 9); }},
        {"a shorter one", [&] { panel->SetCounts(3, 8, 9); }},
        {"both inputs", [&] { panel->SetCounts(40, 41, 9); }},
        {"the record's length", [&] { panel->ShowOpenedRecord(3725); }},
        {"the fill marker", [&] { panel->SetFillLevel(0.37); }},
        {"the marker back", [&] { panel->SetFillLevel(0.05); }},
        {"gaps", [&] { panel->SetGapsFifo(12, 0); }},
        {"the meter", [&] { panel->SetMeasuredBitRate(19200); }},
        {"the next page", [&] { panel->SetItemText(1, "Asynchron: 19200 8E1"); }},
        {"a paused record", [&] { panel->SetRecordState(2); }},
        {"counts while paused", [&] { panel->SetCounts(50, 51, 52); }},
    };
    panel->SetCounts(8, 9, 10);
    const int texts = panel->TextsDrawn();
    panel->SetCounts(18, 9, 10);
    EXPECT_LE(panel->TextsDrawn() - texts, 2) << "a new figure draws its text (and a neighbour's), not all six";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int renders = panel->RenderCount();
        step.change();
        if (panel->RenderCount() == renders)
            panel->Redraw();
        const std::string part = pixels();
        panel->RenderWholeNext();
        panel->Redraw();
        EXPECT_TRUE(part == pixels()) << "the picture differs from a whole render";
    }
    panel->SetRecordState(1);
    SettleWindows();
    CaptureScreen("main-window-panel-partial-render");
}
