// The event view's frame in this process over the test server: following the
// record in each sync mode, a new recording, goto, the time marker and the
// status texts, copy to region, save selection and the view's arguments.
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/gui/kvwTextEntry.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LookWatch.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/wxCSVDialog.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/event/app/AppFrame.h"
#include "views/event/app/GotoDialog.h"
#include "views/event/core/EventCells.h"
#include "views/event/core/StatusTexts.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace qvx::guitest;
using namespace qvx::app::eventview;
using qvx::common::LogEvent;
using qvx::testing::TestServer;
using qvx::testing::WithCode;

// The X window of a GDK window (without the X headers' macros).
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace {

// The frame as qvx_log builds it, counting how often it asks the theme for
// its look (its drawing contexts do, for a font or colour it lacks).
using LookupCountingFrame = qvx::guitest::AskingTheme<AppFrame>;

// A frame as qvx_log's start-up builds it, destroyed at the end.
struct Frame {
    qvx::app::ViewStartup startup;
    LookupCountingFrame* frame;

    Frame(TestServer& server, std::initializer_list<std::pair<const char*, const char*>> arguments = {{"-s", "0"}})
    {
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        for (const auto& [key, value] : arguments)
            startup.arguments.Set(key, value);
        frame = new LookupCountingFrame(&startup, " QVX Logmonitor", wxPoint(20, 20), wxSize(900, 500));
        frame->Show();
        // Mapped and laid out as the user first sees it: a window manager may
        // size the window well after the show, and until then the page has no
        // rows (the newest row then stands alone at the top).
        WaitUntil([this] { return frame->Report()->GetRowsPerPage() > 1; });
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
    wxString Status(int field) const { return frame->Status()->GetStatusText(field); }
    void Command(int id) const
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(command);
    }
    // A click on a row of the page, as the user makes it.
    void ClickRow(int pageRow, int modifiers = 0) const
    {
        SendMouse(frame->Report()->List(), wxEVT_LEFT_DOWN, wxPoint(150, pageRow * 20 + 5), modifiers);
        ProcessEvents();
    }
};

void AppendCharacters(TestServer& server, int n, std::uint64_t from = 1000, std::uint64_t step = 1000)
{
    for (int i = 0; i < n; ++i)
        server.AppendData(i & 1, static_cast<std::uint16_t>('0' + i % 10), from + i * step);
}

struct PickerGuard {
    explicit PickerGuard(qvx::common::FileNamePicker picker) { qvx::common::SetFileNamePicker(std::move(picker)); }
    ~PickerGuard() { qvx::common::SetFileNamePicker({}); }
};

} // namespace

TEST(EventFrame, FollowsTheRecordAsItsSyncModeSays)
{
    TestServer server;
    AppendCharacters(server, 300);
    Frame frame(server, {{"-s", "1"}});
    EXPECT_EQ(frame->SyncMode(), 1);
    // The page is read at each check: the window manager may still size the
    // frame meanwhile, and auto mode follows every size.
    const auto newestAtTheBottom = [&](int rows) {
        return frame->Report()->GetItemCount() == rows &&
            frame->Report()->GetTopRow() == rows - frame->Report()->GetRowsPerPage();
    };
    EXPECT_TRUE(WaitUntil([&] { return newestAtTheBottom(300); })) << "auto shows the last row at the bottom";
    AppendCharacters(server, 50, 400000);
    EXPECT_TRUE(WaitUntil([&] { return newestAtTheBottom(350); }))
        << "top row " << frame->Report()->GetTopRow() << ", page " << frame->Report()->GetRowsPerPage();

    // Lock: new events leave the rows where they are.
    {
        qvx::app::wxQvxToolbarEvent lock(qvx::app::wxEVT_TOOLBAR_SYNC);
        lock.syncNumber = 0;
        frame->GetEventHandler()->ProcessEvent(lock);
    }
    EXPECT_EQ(frame.startup.arguments.Get("-s"), "0") << "the argument changes at once";
    frame->Report()->GoToRow(10);
    const int top = frame->Report()->GetTopRow();
    AppendCharacters(server, 50, 600000);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 400; }));
    EXPECT_EQ(frame->Report()->GetTopRow(), top);
    EXPECT_EQ(frame->Report()->GetCursor(), 10);

    // Lock ignores other views and the server's goto; sync follows both.
    server.PublishSync(*server.Events().At(200), qvx::app::EventNavigator::None());
    server.PublishGoto(150 * 1000 + 1000);
    SettleWindows();
    EXPECT_EQ(frame->Report()->GetCursor(), 10);
    frame->SetSyncMode(2);
    server.PublishSync(*server.Events().At(200), qvx::app::EventNavigator::None());
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetCursor() == 200; }));
    // The status bar names the row followed to, as after a move of the user's own.
    const auto statusOf = [&](int row) {
        const auto& info = server.Info();
        return wxString::FromUTF8(
            CursorTimeText(info.GetRecordStartTime(), info.GetStartTimeOffset(), *server.Events().At(row)));
    };
    EXPECT_EQ(frame.Status(0), statusOf(200));
    // A goto time 1 ns before an event finds that event.
    server.PublishGoto(static_cast<std::int64_t>(server.Events().At(120)->Timestamp()) - 1);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetCursor() == 120; }));
    EXPECT_EQ(frame.Status(0), statusOf(120));
    server.PublishGoto(5);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetCursor() == 0; })) << "a time before the first event";
}

// Under a window manager the first cycle often meets a page one row high; every
// later size must bring the newest row back to the bottom of a full page.
TEST(EventFrame, AutoModeKeepsTheNewestRowAtTheBottomOfEveryWindowSize)
{
    TestServer server;
    AppendCharacters(server, 300);
    Frame frame(server, {{"-s", "1"}});
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 300; }));
    for (const wxSize size : {wxSize(900, 160), wxSize(900, 700), wxSize(700, 400)}) {
        frame->SetSize(size);
        ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetRowsPerPage() > 1; }));
        SettleWindows();
        const int page = frame->Report()->GetRowsPerPage();
        EXPECT_EQ(frame->Report()->GetTopRow(), 300 - page) << "height " << size.y;
    }
    // Lock leaves the rows where a size finds them.
    frame->SetSyncMode(0);
    const int top = frame->Report()->GetTopRow();
    frame->SetSize(wxSize(900, 250));
    SettleWindows();
    EXPECT_EQ(frame->Report()->GetTopRow(), top);
}

// The default columns show their own texts whole: long times, a 9-bit
// control character with its error, a break, the end of an overrun, and the
// numbers of a full record.
TEST(EventFrame, TheDefaultColumnsFitTheirTexts)
{
    TestServer server;
    LogEvent e;
    e.SetType(qvx::common::EventDataA);
    e.SetData(0x113);
    e.SetError(2);
    e.SetTimestamp(3723'123456789ull);
    server.Append(e);
    e.SetType(qvx::common::EventDataB);
    e.SetData(0xFF);
    e.SetError(3);
    e.SetTimestamp(7723'987654321ull);
    server.Append(e);
    LogEvent gap;
    gap.SetType(qvx::common::EventGap);
    gap.SetData(9999);
    gap.SetTimestamp(8000'000000001ull);
    server.Append(gap);
    Frame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 3; }));
    const SignalNames names{"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};
    auto* report = frame->Report();
    for (std::uint32_t i = 0; i < 3; ++i) {
        const LogEvent current = *server.Events().At(i);
        const LogEvent previous = i > 0 ? *server.Events().At(i - 1) : current;
        const std::string texts[] = {NumberText(current), TimestampText(current), DtText(current, previous),
                                     AlterationText(current, previous, names)};
        for (int column = 1; column <= 4; ++column) {
            const wxString text = wxString::FromUTF8(texts[column - 1]);
            EXPECT_GE(report->GetColumnWidth(column), report->MeasureText(text).x)
                << "column " << column << " row " << i << ": " << text;
        }
    }
    for (const std::uint32_t number : {178956948u, EvReportCtrl::kLargestEventNumber, 100000000u}) {
        LogEvent late;
        late.SetNumber(number);
        const wxString text = wxString::FromUTF8(NumberText(late));
        EXPECT_GE(report->GetColumnWidth(ColumnNumber), report->MeasureText(text).x) << text;
    }
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("event-view-default-columns").empty());
}

TEST(EventFrame, ANewRecordingStartsAtTheTopAndClearsMarkerSelectionAndStatus)
{
    TestServer server;
    AppendCharacters(server, 2000);
    Frame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 2000; }));
    frame->Report()->GoToRow(1500);
    frame.ClickRow(3);
    frame.ClickRow(5, wxMOD_SHIFT);
    frame->ToggleTimeMarker(1500);
    ASSERT_FALSE(frame.Status(0).empty());

    server.ResetRecord();
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 0; }));
    AppendCharacters(server, 3);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 3; }));
    EXPECT_EQ(frame->Report()->GetTopRow(), 0) << "the rows of the new record are on the page";
    EXPECT_EQ(frame->Report()->GetCursor(), 0);
    int from = 0, to = 0;
    EXPECT_FALSE(frame->Report()->GetSelection(from, to));
    EXPECT_EQ(frame->Rows()->GetTimeMarker(), -1);
    EXPECT_TRUE(frame.Status(0).empty());
    EXPECT_TRUE(frame.Status(1).empty());

    // A new record that is already longer than the old one when the view
    // first sees it (no count of 0 in between) starts at its top too.
    AppendCharacters(server, 2000, 10000);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 2003; }));
    frame->Report()->GoToRow(1500);
    ASSERT_GT(frame->Report()->GetTopRow(), 0);
    server.ResetRecord();
    AppendCharacters(server, 2500);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 2500; }));
    EXPECT_EQ(frame->Report()->GetTopRow(), 0);
    EXPECT_EQ(frame->Report()->GetCursor(), 0);
}

TEST(EventFrame, GotoByNumberAndByTimeThroughTheDialog)
{
    TestServer server;
    // Event i at (i + 1) * 65 us: 0.000065 s is exactly event 0's time.
    AppendCharacters(server, 100, 65000, 65000);
    Frame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 100; }));
    frame.Command(kGotoDialog);
    GotoDialog* dialog = frame->Goto();
    ASSERT_NE(dialog, nullptr);
    frame.Command(kGotoDialog);
    EXPECT_EQ(frame->Goto(), dialog) << "one dialog at a time";
    auto press = [&](int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->GetEventHandler()->ProcessEvent(click);
    };
    auto choose = [&](int radio) {
        auto* button = wxDynamicCast(dialog->FindWindow(radio), wxRadioButton);
        button->SetValue(true);
        wxCommandEvent chosen(wxEVT_RADIOBUTTON, radio);
        chosen.SetEventObject(button);
        dialog->GetEventHandler()->ProcessEvent(chosen);
    };

    press(GotoDialog::kAbsolute);
    EXPECT_EQ(frame->Report()->GetCursor(), 0) << "an empty number goes to row 0";
    dialog->NumberEntry()->ChangeValue("42");
    press(GotoDialog::kAbsolute);
    EXPECT_EQ(frame->Report()->GetCursor(), 42);
    EXPECT_EQ(frame.Status(0), wxString::FromUTF8(CursorTimeText(server.Info().GetRecordStartTime(),
                                                                 server.Info().GetStartTimeOffset(),
                                                                 *server.Events().At(42))))
        << "the status bar names the row gone to";
    dialog->NumberEntry()->ChangeValue("10");
    press(GotoDialog::kPlus);
    EXPECT_EQ(frame->Report()->GetCursor(), 52);
    dialog->NumberEntry()->ChangeValue("60");
    press(GotoDialog::kMinus);
    EXPECT_EQ(frame->Report()->GetCursor(), 52) << "before row 0: nothing";
    dialog->NumberEntry()->ChangeValue("100");
    press(GotoDialog::kAbsolute);
    EXPECT_EQ(frame->Report()->GetCursor(), 52) << "the row count is no row";
    dialog->NumberEntry()->ChangeValue("99");
    press(GotoDialog::kAbsolute);
    EXPECT_EQ(frame->Report()->GetCursor(), 99);

    choose(GotoDialog::kTimeRadio);
    EXPECT_FALSE(dialog->FindWindow(GotoDialog::kPlus)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(GotoDialog::kMinus)->IsEnabled());
    struct TimeCase {
        const char* text;
        int row;
    };
    // 0.000065 s is 65,000 ns: event 0, not the event before it through a double's 64,999.
    for (const TimeCase& c : {TimeCase{"0.000065", 0}, TimeCase{"0.00013", 1}, TimeCase{"0.000129", 0},
                              TimeCase{"0.00325", 49}, TimeCase{"1", 99}}) {
        frame->Report()->GoToRow(70);
        dialog->TimeEntry()->ChangeValue(c.text);
        press(GotoDialog::kPlus); // any of the three buttons goes to the time
        EXPECT_EQ(frame->Report()->GetCursor(), c.row) << c.text;
    }
    dialog->TimeEntry()->ChangeValue("");
    press(GotoDialog::kAbsolute);
    EXPECT_EQ(frame->Report()->GetCursor(), 99) << "an empty time sends nothing";
    choose(GotoDialog::kNumberRadio);
    EXPECT_TRUE(dialog->FindWindow(GotoDialog::kPlus)->IsEnabled());
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("event_goto_dialog").empty());

    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
    close.SetCanVeto(true);
    dialog->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(frame->Goto(), nullptr) << "the close box asks the frame to remove the dialog";
    ProcessEvents();
}

TEST(EventFrame, MarkerCursorAndSelectionTextsAndTheirPublications)
{
    TestServer server;
    server.Info().SetRecordStartTime(1700000000);
    AppendCharacters(server, 40, 1000, 250000);
    Frame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 40; }));
    frame.ClickRow(4);
    EXPECT_EQ(frame.Status(0), "Tue Nov 14 22:13:20 2023 +0.001001s");
    frame.ClickRow(8, wxMOD_SHIFT);
    EXPECT_EQ(frame.Status(1), "Selected: 1.001ms...2.001ms, Events: 5");
    frame.Command(kUnselectAll);
    EXPECT_EQ(frame.Status(1), "") << "no selection is left to name";
    frame.ClickRow(4);
    frame.ClickRow(8, wxMOD_SHIFT);
    EXPECT_EQ(frame.Status(1), "Selected: 1.001ms...2.001ms, Events: 5");

    // The marker on row 8 (a second "Set time marker" there removes it).
    wxCommandEvent set(wxEVT_SET_TIME_MARKER);
    set.SetInt(8);
    frame->GetEventHandler()->ProcessEvent(set);
    EXPECT_EQ(frame->Rows()->GetTimeMarker(), 8);
    frame.ClickRow(2);
    EXPECT_EQ(frame.Status(0), "Tue Nov 14 22:13:20 2023 +0.002001s") << "the marker's time";
    EXPECT_EQ(frame.Status(1), "Marker offset: -1.5ms, Events: 7");
    frame.ClickRow(12);
    EXPECT_EQ(frame.Status(1), "Marker offset: 1ms, Events: 5");
    frame.Command(kGotoMarker);
    EXPECT_EQ(frame->Report()->GetCursor(), 8);
    frame->GetEventHandler()->ProcessEvent(set);
    EXPECT_EQ(frame->Rows()->GetTimeMarker(), -1);
    frame.Command(kGotoMarker);
    EXPECT_EQ(frame->Report()->GetCursor(), 8) << "without a marker nothing moves";

    // Cursor moves by the user are published; the view does not take its own.
    const std::uint32_t before = server.Info().SyncCounter();
    frame.ClickRow(6);
    LogEvent first, second;
    server.Info().GetSyncEvents(first, second);
    EXPECT_EQ(server.Info().SyncCounter(), before + 1);
    EXPECT_EQ(first.Number(), 6u);
    EXPECT_EQ(second.Type(), qvx::common::EventNone);
}

TEST(EventFrame, CopyToRegionSendsStartBeforeEndAndEqualEventsStep)
{
    TestServer server;
    server.AppendData(0, 'a', 100);
    server.AppendLineState(1, 1, 200);
    server.AppendData(1, 'b', 300);
    server.AppendData(0, 'c', 400);
    server.AppendData(1, 'd', 500);
    Frame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 5; }));
    frame.ClickRow(3);
    frame.ClickRow(1, wxMOD_SHIFT); // selected upwards
    frame.Command(kCopyToRegion);
    qvx::testing::ReceivedMessage region;
    ASSERT_TRUE(server.WaitForMessage(WithCode(31), std::chrono::seconds(20), &region));
    EXPECT_EQ(region.message.GetArguments(), "200,400");

    frame->Report()->GoToRow(0);
    frame.Command(kNextEqual);
    EXPECT_EQ(frame->Report()->GetCursor(), 3);
    frame.Command(kNextEqual);
    EXPECT_EQ(frame->Report()->GetCursor(), 3) << "the last of its type";
    frame->Report()->GoToRow(4);
    frame.Command(kPreviousEqual);
    EXPECT_EQ(frame->Report()->GetCursor(), 2);

    frame->Report()->SetColumnWidth(3, 0);
    frame->Report()->SetColumnWidth(4, 2);
    frame.Command(kExpandColumns);
    EXPECT_GT(frame->Report()->GetColumnWidth(3), 2);
    EXPECT_GT(frame->Report()->GetColumnWidth(4), 2);
}

TEST(EventFrame, SaveSelectionAsksOnceWritesTheRecordFileAndTellsEveryFailure)
{
    TestServer server;
    AppendCharacters(server, 20);
    Frame frame(server);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 20; }));
    qvx::testsupport::TempFolder folder;
    wxString typed = wxString::FromUTF8(folder.File("part.txt"));
    int asked = 0;
    PickerGuard picker([&](const qvx::common::FileNameRequest& r) {
        ++asked;
        EXPECT_EQ(r.title, "Save selection");
        EXPECT_EQ(r.wildcard, "*.qvxlog");
        return typed;
    });

    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_OK);
        frame->SaveSelection();
        EXPECT_EQ(asked, 0) << "without a selection no name is asked for";
        ASSERT_EQ(answers.Seen().size(), 1u);
    }
    frame.ClickRow(2);
    frame.ClickRow(6, wxMOD_SHIFT);
    const std::string target = folder.File("part.txt.qvxlog");
    {
        ModalDialogAnswerer answers;
        frame->SaveSelection();
        EXPECT_TRUE(answers.Seen().empty()) << "a new file is written without a question";
    }
    auto saved = qvx::testsupport::ParseStream(qvx::testsupport::ReadFile(target));
    ASSERT_TRUE(saved.headerOk);
    ASSERT_EQ(saved.events.size(), 5u);
    EXPECT_EQ(saved.events.front().Number(), 2u);

    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_NO);
        frame.ClickRow(0);
        frame->SaveSelection();
        ASSERT_EQ(answers.Seen().size(), 1u) << "one question";
        EXPECT_NE(answers.Seen()[0].message.Find("part.txt.qvxlog"), wxNOT_FOUND) << "about the file to write";
    }
    EXPECT_EQ(qvx::testsupport::ParseStream(qvx::testsupport::ReadFile(target)).events.size(), 5u)
        << "the user kept the file";

    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_OK);
        typed = wxString::FromUTF8(folder.File("gone/x"));
        frame->SaveSelection();
        ASSERT_EQ(answers.Seen().size(), 1u) << "a folder that cannot be written is told";
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("gone")));
}

TEST(EventFrame, TheViewsStateTravelsAsItsArguments)
{
    TestServer server;
    AppendCharacters(server, 500);
    Frame frame(server,
                {{"-s", "2"}, {"-m", "1"}, {"-o", "100"}, {"-i", "120"}, {"-c", "90:70"}, {"--findRule=", "A@3D@2A"}});
    ASSERT_TRUE(WaitUntil([&] { return frame->SyncMode() == 2; }));
    EXPECT_EQ(frame->ViewMode(), 1);
    EXPECT_EQ(frame->Report()->GetTopRow(), 100);
    EXPECT_EQ(frame->Report()->GetCursor(), 120);
    EXPECT_EQ(frame->Report()->GetColumnWidth(0), 90);
    EXPECT_EQ(frame->Report()->GetColumnWidth(1), 70);
    qvx::app::ArgumentMap saved;
    frame->SaveArguments(saved);
    EXPECT_EQ(saved.Get("-s"), "2");
    EXPECT_EQ(saved.Get("-m"), "1");
    EXPECT_EQ(saved.Get("-o"), "100");
    EXPECT_EQ(saved.Get("-i"), "120");
    EXPECT_EQ(saved.Get("-c").BeforeFirst(':'), "90");
    EXPECT_EQ(saved.Get("--findRule="), "A@3D@2A");
    EXPECT_EQ(saved.Get("-f").Find(' '), wxNOT_FOUND);
    EXPECT_FALSE(saved.Get("-f").empty());
    EXPECT_EQ(frame->GetTitle(), "QVX00042 Event Monitor");
    EXPECT_EQ(frame->Report()->GetColumnTitle(5), "DCD");
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("event_frame").empty());
}

// Typed as a user types them: the menu answers the accelerators it shows and
// no other (GTK would give the items with stock ids their stock keys).
TEST(EventFrame, TheMenuAnswersOnlyTheAcceleratorsItShows)
{
    TestServer server;
    AppendCharacters(server, 20);
    Frame frame(server);
    std::vector<int> commands;
    // Bound last, so called first: the commands are seen, not run.
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    frame->Raise();
    frame->Report()->List()->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == frame->Report()->List(); }));
    struct Key {
        int code;
        int modifiers;
        int command; // 0: none
    };
    const Key keys[] = {
        {'N', wxMOD_CONTROL, 0},
        {'S', wxMOD_CONTROL | wxMOD_SHIFT, 0},
        {'E', wxMOD_CONTROL, kExportCsv},
        {'A', wxMOD_CONTROL | wxMOD_SHIFT, kUnselectAll},
        {'G', wxMOD_CONTROL, kGotoDialog},
    };
    wxUIActionSimulator typist;
    for (const Key& key : keys) {
        commands.clear();
        typist.Char(key.code, key.modifiers);
        // Ctrl+T after it: once its command is there, the key's would be too.
        typist.Char('T', wxMOD_CONTROL);
        ASSERT_TRUE(WaitUntil([&] { return !commands.empty() && commands.back() == kGotoMarker; }))
            << "key " << static_cast<char>(key.code);
        const std::vector<int> expected =
            key.command ? std::vector<int>{key.command, kGotoMarker} : std::vector<int>{kGotoMarker};
        EXPECT_EQ(commands, expected) << "key " << static_cast<char>(key.code) << " with " << key.modifiers;
    }
}

// The export dialog opens over its frame, wherever the frame stands: also
// right after the window manager moved the frame, before the toolkit has
// heard of the move.
TEST(EventFrame, TheCsvDialogOpensOverItsFrame)
{
    TestServer server;
    AppendCharacters(server, 20);
    Frame frame(server);
    const unsigned long window = gdk_x11_window_get_xid(gtk_widget_get_window(frame->GetHandle()));
    struct Place {
        wxPoint at;
        bool behindTheToolkitsBack;
        const char* picture;
    };
    const Place places[] = {{wxPoint(300, 200), false, "event-csv-dialog-over-frame"},
                            {wxPoint(40, 300), true, "event-csv-dialog-over-moved-frame"}};
    for (const Place& place : places) {
        if (place.behindTheToolkitsBack) {
            const std::string move = "xdotool windowmove --sync " + std::to_string(window) + " " +
                std::to_string(place.at.x) + " " + std::to_string(place.at.y);
            ASSERT_EQ(std::system(move.c_str()), 0) << move;
        } else {
            frame->Move(place.at);
            SettleWindows();
        }
        wxRect shown;
        wxRect over;
        // Inside the dialog's own loop, once the window manager has placed it.
        frame->CallAfter([&] {
            qvx::app::wxCSVDialog* dialog = nullptr;
            WaitUntil([&] {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* csv = dynamic_cast<qvx::app::wxCSVDialog*>(window); csv && csv->IsShownOnScreen())
                        dialog = csv;
                return dialog != nullptr;
            });
            if (dialog == nullptr)
                return;
            SettleWindows();
            over = frame->GetScreenRect();
            shown = dialog->GetScreenRect();
            EXPECT_FALSE(CaptureScreen(place.picture).empty());
            dialog->EndModal(wxID_CANCEL);
        });
        frame->ExportSelection();
        ASSERT_FALSE(shown.IsEmpty()) << "the dialog showed";
        // Centred over it, give or take the window manager's frame around it.
        const wxPoint centre(shown.x + shown.width / 2, shown.y + shown.height / 2);
        const wxPoint frameCentre(over.x + over.width / 2, over.y + over.height / 2);
        EXPECT_TRUE(std::abs(centre.x - frameCentre.x) <= 40 && std::abs(centre.y - frameCentre.y) <= 40)
            << place.picture << ": dialog at " << shown.x << "," << shown.y << " "
                                           << shown.width << "x" << shown.height << ", frame at " << over.x << ","
                                           << over.y << " " << over.width << "x" << over.height;
    }
}

// A fast line: however many events come and however often the cycle runs,
// the list draws its page once a ticker period at most; a slow line draws
// only its new rows; in lock mode new rows below the page draw nothing.
TEST(EventFrame, NewEventsRepaintOnceAPeriodAndOnlyTheirRows)
{
    TestServer server;
    AppendCharacters(server, 300);
    Frame frame(server, {{"-s", "1"}});
    auto* list = frame->Report()->List();
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 300; }));
    SettleWindows();

    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t rendersBefore = list->Renders();
    const std::uint64_t pacedBefore = frame->NewRowsPacer().Repaints();
    std::uint64_t from = 1000000;
    for (int burst = 0; burst < 200; ++burst) {
        AppendCharacters(server, 20, from);
        from += 20000;
        frame->UpdateCycle(); // as the idle events run it
    }
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 4300; }));
    const auto periods = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) /
        frame->NewRowsPacer().Period();
    const std::uint64_t paced = frame->NewRowsPacer().Repaints() - pacedBefore;
    EXPECT_LE(paced, static_cast<std::uint64_t>(periods) + 1) << "over " << periods << " periods";
    EXPECT_LE(list->Renders() - rendersBefore, paced + 2) << "a render a repaint (and one for a size)";
    EXPECT_EQ(frame->Report()->GetTopRow(), 4300 - frame->Report()->GetRowsPerPage());

    // One new row: one row drawn.
    SettleWindows();
    std::uint64_t rows = list->RenderedRows();
    AppendCharacters(server, 1, from);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 4301; }));
    EXPECT_EQ(list->RenderedRows() - rows, 1u);
    EXPECT_EQ(frame->Report()->GetTopRow(), 4301 - frame->Report()->GetRowsPerPage());

    // Lock: rows below the page are not drawn at all.
    frame->SetSyncMode(0);
    frame->Report()->GoToRow(100);
    SettleWindows();
    rows = list->RenderedRows();
    AppendCharacters(server, 5, from + 1000);
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 4306; }));
    SettleWindows();
    EXPECT_EQ(list->RenderedRows(), rows);
    EXPECT_EQ(frame->Report()->GetTopRow(), 100 - frame->Report()->GetRowsPerPage() / 2);
    EXPECT_FALSE(CaptureScreen("event-view-after-bursts").empty());
}

// Each repaint of the list passes through the windows behind it. They draw
// nothing there that changes, and ask the theme for nothing: the frame keeps
// the theme's font and text colour as its own, and the report control, which
// its parts cover whole, erases no background.
TEST(EventFrame, RepaintsOfTheListAskTheThemeForNothing)
{
    TestServer server;
    AppendCharacters(server, 300);
    Frame frame(server, {{"-s", "1"}});
    ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == 300; }));
    SettleWindows();
    const wxFont font = frame->GetFont();
    const wxColour text = frame->GetForegroundColour();
    int erased = 0;
    frame->Report()->Bind(wxEVT_ERASE_BACKGROUND, [&erased](wxEraseEvent& event) {
        ++erased;
        event.Skip();
    });
    int paints = 0;
    frame->Report()->List()->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });

    frame.frame->asked = 0;
    std::uint64_t from = 1000000;
    for (int burst = 0; burst < 10; ++burst) {
        AppendCharacters(server, 5, from);
        from += 5000;
        const int count = 300 + 5 * (burst + 1);
        ASSERT_TRUE(WaitUntil([&] { return frame->Report()->GetItemCount() == count; }));
        SettleWindows();
    }
    EXPECT_GE(paints, 5) << "the list was shown anew";
    EXPECT_EQ(frame.frame->asked, 0) << "theme lookups in " << paints << " paints of the list";
    EXPECT_EQ(erased, 0) << "erases of the report control";
    EXPECT_EQ(frame->GetFont(), font);
    EXPECT_EQ(frame->GetForegroundColour(), text);

    // A new theme: the frame takes its font and colour again.
    wxSysColourChangedEvent changed;
    frame->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(frame->GetFont(), font);
    EXPECT_EQ(frame->GetForegroundColour(), text);
    EXPECT_FALSE(CaptureScreen("event-view-theme-kept").empty());
}
