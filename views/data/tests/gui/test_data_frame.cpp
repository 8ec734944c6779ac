// The data view's frame in this process over the test server: the dump's
// cells, auto mode, the modes and views, selection, clipboard and regions,
// goto, inspector and settings, driven through the dump, the tools, the menu
// commands and the dialogs' own controls.
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LookWatch.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "viewer/frame/gui/wxVirtualMemoryDC.h"
#include "views/data/app/ColorsPage.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/GotoDialog.h"
#include "views/data/app/InspectDialog.h"
#include "views/data/app/SettingsDialog.h"
#include "views/data/core/RefillPace.h"
#include "views/data/core/ViewBytes.h"
#include "views/data/dump/SurfacePixels.h"
#include "views/data/dump/wxDump.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/radiobut.h>

#include <cstring>
#include <functional>

#include <unistd.h>

using namespace qvx::guitest;
using namespace qvx::dataviewtest;
using qvx::app::dataview::AppFrame;
using qvx::app::dataview::DumpCell;
using qvx::app::dataview::wxDump;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

constexpr int kToolAuto = 1006;
constexpr int kToolLock = 1005;
constexpr int kToolViewA = 1001;
constexpr int kToolViewB = 1002;
constexpr int kToolViewAB = 1003;

// `count` bytes; every `bEvery`-th is a byte of input B (0: none). Values
// count up from 0x20 through the printable range; times 1 us apart.
void AppendBytes(TestServer& server, int count, int bEvery = 0, std::uint64_t firstNs = 1000)
{
    // With bEvery 4 the bytes 3, 7, 11 and so on are of input B. Values wrap after 95 bytes: byte
    // 94 is 0x7E, byte 95 is 0x20 again. Byte i is stamped firstNs + 1000 * i, so by default byte
    // 1 lies at 2000 ns; the tests derive expected cells and times from this.
    for (int i = 0; i < count; ++i)
        server.AppendData(bEvery != 0 && i % bEvery == bEvery - 1 ? 1 : 0, static_cast<std::uint16_t>(0x20 + i % 95),
                          firstNs + 1000u * static_cast<std::uint64_t>(i));
}

wxString CellText(const DataFrame& frame, int row, int column)
{
    // A position without a cell gives a text of its own, different from the "XX" of an empty cell,
    // so a comparison fails with a readable value and the test goes on.
    const DumpCell* cell = frame->Dump()->GetCell(row, column);
    return cell != nullptr ? cell->text : wxString("<none>");
}

wxString Status(const DataFrame& frame, int field)
{
    return frame->GetStatusBar()->GetStatusText(field);
}

// The row of the cell that shows the view's newest byte, or -1.
int RowOfNewestByte(const DataFrame& frame)
{
    // Searches the shown events backwards, as the newest byte is expected near the end of the
    // page. An event matches when it is a byte of the view and the view's bytes before it plus one
    // make the view's whole count. Its place k becomes a row by integer division: with 16 data
    // columns k = 37 lies in row 2. When the page has been moved away from the end nothing matches
    // and the result is -1.
    const auto& shown = frame->Page().Shown();
    const int view = frame->View();
    for (std::size_t k = shown.size(); k-- > 0;) {
        if (qvx::app::dataview::IsViewByte(shown[k], view) &&
            qvx::app::dataview::ViewBytesBefore(shown[k], view) + 1 == frame->GetViewCount())
            return static_cast<int>(k) / frame->Page().DataColumns();
    }
    return -1;
}

// A left click on data cell (row, column) of the dump, as the user makes it.
void ClickCell(const DataFrame& frame, int row, int column, int modifiers = 0)
{
    // The cell's x belongs to the scrolled content, so the horizontal scroll offset is taken off
    // to get a window position; 5 pixels further in lies inside the cell. The ASSERT leaves just
    // this helper, not the calling test, whose later checks still run.
    wxDump* dump = frame->Dump();
    const DumpCell* cell = dump->GetCell(row, column);
    ASSERT_NE(cell, nullptr);
    const wxPoint at(cell->x + 5 - dump->GetScrollOffset().x, cell->y + 5);
    SendMouse(dump, wxEVT_LEFT_DOWN, at, modifiers);
    SendMouse(dump, wxEVT_LEFT_UP, at, modifiers);
    ProcessEvents();
}

void ClickTool(const DataFrame& frame, int id)
{
    auto* tool = dynamic_cast<kvwButton*>(frame->Toolbar()->FindWindow(id));
    ASSERT_NE(tool, nullptr) << id;
    Click(tool, wxPoint(5, 5));
    ProcessEvents();
}

struct ClipboardTexts {
    std::string plain;
    std::string rtf;
};

ClipboardTexts ReadClipboard()
{
    // Both texts stay empty when the clipboard can't be opened or doesn't hold the format, so a
    // failed read shows up in the test's own text checks. The locker keeps the clipboard open
    // until the function returns, which both GetData calls need.
    ClipboardTexts texts;
    wxClipboardLocker locker;
    if (!locker)
        return texts;
    wxTextDataObject plain;
    if (wxTheClipboard->GetData(plain))
        texts.plain = plain.GetText().utf8_string();
    wxCustomDataObject rich(wxDataFormat("text/rtf"));
    if (wxTheClipboard->GetData(rich))
        texts.rtf.assign(static_cast<const char*>(rich.GetData()), rich.GetSize());
    return texts;
}

int CountOf(const std::string& text, const std::string& part)
{
    // Counts occurrences that don't overlap, as the search goes on behind the one just found. part
    // must not be empty: the position would then never advance.
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

// Fills 46 cells with known events and checks them by position: with 16 data columns event 40 is
// at row 2, column 8. Then the same page is shown in the other data formats by changing the
// settings of the running frame.
TEST(DataFrame, ShowsBytesGapsAndEmptyCellsInEveryDataFormatWithColourRules)
{
    TestServer server;
    std::uint64_t t = 1000;
    for (int i = 0; i < 40; ++i)
        server.AppendData(i % 5 == 4 ? 1 : 0, static_cast<std::uint16_t>(0x41 + i % 26), t += 1000);
    server.AppendData(0, 0x0D, t += 1000); // CR
    server.AppendData(0, 0x10A, t += 1000); // a 9-bit value whose low byte is LF
    server.AppendData(0, 0x100, t += 1000); // 9-bit, low byte 0
    AppendGap(server, 0, t += 1000);
    AppendGap(server, 1, t += 1000);
    server.AppendData(1, 0x7A, t += 1000, 0, 0);
    // Rule 0 marks 'C'..'E' of both inputs green.
    DataFrame frame(server, {"-s", "0", "-m", "2", "--colour-rules=1,2,67,69,#00C000;0,0,0,0,#000000"});
    ASSERT_TRUE(frame->IsAttached());

    EXPECT_EQ(CellText(frame, 0, 0), "41");
    EXPECT_EQ(frame->Dump()->GetCell(0, 0)->textColour, wxColour(255, 0, 0));
    EXPECT_EQ(frame->Dump()->GetCell(0, 4)->textColour, wxColour(0, 0, 255)) << "byte 4 is of input B";
    EXPECT_TRUE(frame->Dump()->GetCell(0, 2)->marker.IsOk()) << "C is marked";
    EXPECT_FALSE(frame->Dump()->GetCell(0, 5)->marker.IsOk()) << "F is not";
    // Cells 40..45: CR, 0x10A, 0x100, the gap pair, z; then empty cells.
    EXPECT_EQ(CellText(frame, 2, 8), "0D");
    EXPECT_EQ(CellText(frame, 2, 9), "10A");
    EXPECT_EQ(CellText(frame, 2, 10), "100");
    EXPECT_EQ(CellText(frame, 2, 11), "Gap>");
    EXPECT_EQ(CellText(frame, 2, 12), "<Gap");
    EXPECT_EQ(frame->Dump()->GetCell(2, 11)->background, wxColour(255, 255, 0));
    EXPECT_EQ(CellText(frame, 2, 13), "7A");
    EXPECT_EQ(CellText(frame, 2, 14), "XX");
    // Column 16 is the row's ASCII cell, with two characters for each data cell: the input's digit
    // and the character. Mid(16, 12) skips the first 8 cells and takes the next 6, which are cells
    // 40 to 45.
    const wxString ascii = CellText(frame, 2, 16);
    EXPECT_EQ(ascii.Mid(16, 12), "0.0.0.0 0 1z") << "CR, both 9-bit values dotted by their low byte, gaps blank";
    Shot("dump-hex");

    struct Format {
        int dataFormat;
        bool names;
        const char* cr;
        const char* nineBit;
        std::string nineBitZero;
        const char* shot;
    };
    const Format formats[] = {
        {1, false, "013", "266", "256", "dump-decimal"},
        {2, false, ".", ".", ".", "dump-ascii"}, // control values dotted, 9-bit ones by their low byte
        {2, true, "CR", "LF", "NUL", "dump-ascii-control-names"},
        {0, true, "CR", "10A", "100", "dump-hex-control-names"}, // names only below 32
    };
    for (const Format& f : formats) {
        frame->Settings().dataFormat = f.dataFormat;
        frame->Settings().nameControlChars = f.names;
        frame->ApplySettings();
        SettleWindows();
        EXPECT_EQ(CellText(frame, 2, 8).utf8_string(), f.cr) << f.shot;
        EXPECT_EQ(CellText(frame, 2, 9).utf8_string(), f.nineBit) << f.shot;
        EXPECT_EQ(CellText(frame, 2, 10).utf8_string(), f.nineBitZero) << f.shot;
        EXPECT_EQ(CellText(frame, 2, 11), "Gap>") << f.shot;
        Shot(f.shot);
    }
}

TEST(DataFrame, AutoModeFollowsTheRecordAndAMoveBackSwitchesToLock)
{
    TestServer server;
    AppendBytes(server, 20);
    DataFrame frame(server, {"-s", "1", "-m", "0"});
    EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncAuto);
    EXPECT_EQ(frame->Offset(), 0u) << "fewer bytes than the screen holds";
    const int rows = frame->Page().Rows();
    ASSERT_GT(rows, 4);

    for (int round = 0; round < 3; ++round) {
        AppendBytes(server, 300, 0, 100000u * (round + 1));
        ASSERT_TRUE(WaitUntil([&] { return frame->GetViewCount() == 20u + 300u * (round + 1); }));
        ASSERT_TRUE(WaitUntil([&] { return RowOfNewestByte(frame) == rows - 1; })) << round;
    }

    PressKey(frame->Dump(), WXK_PAGEDOWN);
    frame.Tick();
    EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncAuto) << "towards the end stays in auto mode";
    PressKey(frame->Dump(), WXK_PAGEUP);
    frame.Tick();
    EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncLock) << "Page Up leaves auto mode";
    EXPECT_TRUE(dynamic_cast<kvwButton*>(frame->Toolbar()->FindWindow(kToolLock))->IsDown())
        << "the tool bar shows lock";
    // The change of mode is written back into the start-up arguments, where -s 0 stands for lock
    // and 1 for auto.
    EXPECT_EQ(frame.startup.arguments.Get("-s"), "0");
    const std::uint32_t locked = frame->Offset();
    AppendBytes(server, 100, 0, 900000);
    ASSERT_TRUE(WaitUntil([&] { return frame->GetViewCount() == 1020u; }));
    frame.Tick();
    EXPECT_EQ(frame->Offset(), locked) << "lock mode does not follow";
    PressKey(frame->Dump(), WXK_PAGEDOWN);
    frame.Tick();
    EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncLock) << "Page Down does not switch back";

    // Auto again on a record that does not grow: the newest byte on the bottom row at once.
    ClickTool(frame, kToolAuto);
    EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncAuto);
    EXPECT_EQ(RowOfNewestByte(frame), rows - 1);

    // Every jump away from the end switches to lock.
    struct Jump {
        const char* name;
        std::function<void()> make;
    };
    // Three ways to leave the end: a key that jumps, a cursor step that has to scroll because the
    // cursor already stands on row 0, and the goto event sent straight to the frame, without the
    // dialog.
    const Jump jumps[] = {
        {"Ctrl+Home", [&] { PressKey(frame->Dump(), WXK_HOME, 0, wxMOD_CONTROL); }},
        {"line up at the top row",
         [&] {
             frame->Dump()->SetCursorCell(0, 0);
             PressKey(frame->Dump(), WXK_UP);
         }},
        {"goto",
         [&] {
             qvx::app::dataview::wxGotoEvent go(qvx::app::dataview::wxEVT_GOTO_ABSOLUTE);
             go.value = 10;
             frame->ProcessWindowEvent(go);
         }},
    };
    for (const Jump& jump : jumps) {
        ClickTool(frame, kToolAuto);
        ASSERT_EQ(RowOfNewestByte(frame), rows - 1) << jump.name;
        jump.make();
        ProcessEvents();
        frame.Tick();
        EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncLock) << jump.name;
        EXPECT_EQ(RowOfNewestByte(frame), -1) << jump.name << ": the view left the end";
    }
    // Ctrl+End from lock goes to the end and stays in lock.
    PressKey(frame->Dump(), WXK_END, 0, wxMOD_CONTROL);
    ProcessEvents();
    EXPECT_NE(RowOfNewestByte(frame), -1);
    // Indexes start at 0, and the record holds 20 + 3 * 300 + 100 = 1020 bytes by now, so the
    // newest has the index 1019.
    EXPECT_EQ(frame->GetCursorEvent().ViewIndex(true), 1019u) << "the cursor on the newest byte";
}

// In auto mode another view shows its newest byte on the bottom row at once,
// with a full screen of bytes above it.
TEST(DataFrame, AutoModeShowsTheNewestByteOfAnotherViewOnTheBottomRow)
{
    TestServer server;
    AppendBytes(server, 2000, 3); // 1334 A bytes, 666 B bytes
    DataFrame frame(server, {"-s", "1", "-m", "2"});
    const int rows = frame->Page().Rows();
    // B has the fewest bytes of the three views. If even these are more than a screen holds, a
    // partly empty page can't be explained by a lack of bytes.
    ASSERT_LT(frame->Page().VisibleBytes(), 666u);
    struct Change {
        int tool;
        int view;
    };
    const Change changes[] = {{kToolViewA, 0}, {kToolViewB, 1}, {kToolViewA, 0}, {kToolViewAB, 2}, {kToolViewB, 1}};
    for (const Change& change : changes) {
        ClickTool(frame, change.tool);
        ASSERT_EQ(frame->View(), change.view);
        EXPECT_EQ(RowOfNewestByte(frame), rows - 1) << "view " << change.view;
        // A newest byte on the bottom row leaves fewer empty cells than a row has columns. With
        // rows of 16 the 666 B bytes put 10 bytes in the last row and leave 6 cells empty; the
        // 1334 A bytes put 6 there and leave 10.
        int empty = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < frame->Page().DataColumns(); ++c)
                empty += CellText(frame, r, c) == "XX" ? 1 : 0;
        }
        EXPECT_LT(empty, frame->Page().DataColumns())
            << "view " << change.view << ": only the bottom row's rest is empty";
        EXPECT_EQ(frame->SyncMode(), AppFrame::kSyncAuto);
    }
    Shot("auto-mode-view-b");
}

TEST(DataFrame, AnotherViewReaddressesTheBytesAndClampsTheOffset)
{
    // The offset counts bytes of the current view, so the same number means another place after a
    // switch. Here 800 is valid among A's 900 bytes but lies behind B's 100, and the way back to A
    // keeps the clamped value instead of bringing 800 back.
    TestServer server;
    AppendBytes(server, 1000, 10); // 900 A bytes, 100 B bytes
    server.AppendLineState(0xFF, 0x0F, 5000000);
    DataFrame frame(server, {"-s", "0", "-m", "0", "-o", "800"});
    EXPECT_EQ(frame->GetViewCount(), 900u);
    EXPECT_EQ(frame->Offset(), 800u);
    EXPECT_EQ(frame->Dump()->GetLabelCell(wxDump::RowHeaders, 0)->text, "0000:0320");

    ClickTool(frame, kToolViewB);
    EXPECT_EQ(frame->View(), 1);
    EXPECT_EQ(frame->GetViewCount(), 100u);
    // B's newest byte has the index 99; 99 / 16 is 6, and row 6 starts at 96.
    EXPECT_EQ(frame->Offset(), 96u) << "clamped to the row of B's newest byte";
    EXPECT_EQ(frame->Dump()->GetCell(0, 0)->textColour, wxColour(0, 0, 255));
    EXPECT_EQ(frame->GetCursorEvent().ViewIndex(true), 96u + static_cast<unsigned>(frame->Dump()->GetCursorIndex()))
        << "B's own numbers";
    EXPECT_EQ(frame.startup.arguments.Get("-m"), "1");

    ClickTool(frame, kToolViewA);
    EXPECT_EQ(frame->Offset(), 96u) << "the same offset now addresses A's bytes";
    EXPECT_EQ(frame->Page().Shown().front().ViewIndex(true), 96u);
    EXPECT_EQ(frame->Page().Shown().front().Type(), 0);
}

// The steps build on each other: the range set by mouse is turned round, extended by a key,
// copied, counted again in view A, replaced by select all and finally dropped. A changed step
// shifts the numbers expected by those after it.
TEST(DataFrame, SelectionByMouseAndKeysCountsTheViewsBytesAndCopiesTextAndRtf)
{
    TestServer server;
    AppendBytes(server, 100, 4); // every fourth byte is of input B
    AppendGap(server, 0, 200000);
    AppendGap(server, 1, 200001);
    server.AppendLineState(0xFF, 0x0F, 300000); // after the last byte
    DataFrame frame(server, {"-s", "0", "-m", "2"});

    // Cell (0, 10) is byte 10 and cell (1, 4) byte 20, so the range holds 11 bytes with both ends
    // included.
    ClickCell(frame, 0, 10, wxMOD_CONTROL);
    ClickCell(frame, 1, 4, wxMOD_SHIFT);
    frame.Tick();
    EXPECT_EQ(frame->GetSelectedCount(), 11u);
    EXPECT_TRUE(Status(frame, 1).Contains("Count: 11")) << Status(frame, 1);
    EXPECT_NE(frame->Dump()->GetCell(0, 12)->background, *wxWHITE) << "selected bytes are shaded";
    EXPECT_EQ(frame->Dump()->GetCell(0, 9)->background, *wxWHITE) << "others are not";
    ClickCell(frame, 0, 5, wxMOD_SHIFT);
    frame.Tick();
    EXPECT_EQ(frame->GetSelection().Start().ViewIndex(false), 5u);
    EXPECT_EQ(frame->GetSelection().End().ViewIndex(false), 10u) << "the old start becomes the end";
    // Shift with the cursor keys moves the nearer end.
    frame->Dump()->SetCursorCell(0, 10);
    // From byte 10 the key goes on to byte 11, the end of the range moves along, and 5 to 11 makes
    // 7 bytes.
    PressKey(frame->Dump(), WXK_RIGHT, 0, wxMOD_SHIFT);
    frame.Tick();
    EXPECT_EQ(frame->GetSelectedCount(), 7u);

    // Copy: plain text with LF line ends and RTF, read back from the clipboard.
    Menu(frame, qvx::app::dataview::kCopy);
    ClipboardTexts copied = ReadClipboard();
    // The values follow the byte numbers, so bytes 5 to 11 read 25 to 2b. The sign before a value
    // tells its input: a dot for A, a colon for B, which has the bytes 7 and 11.
    EXPECT_NE(copied.plain.find(".25 .26 :27 .28 .29 .2a :2b"), std::string::npos) << copied.plain;
    EXPECT_EQ(copied.plain.find('\r'), std::string::npos);
    EXPECT_EQ(copied.rtf.rfind("{\\rtf1", 0), 0u) << copied.rtf;
    EXPECT_NE(copied.rtf.find("{\\colortbl"), std::string::npos);
    EXPECT_FALSE(frame->ProgressBar()->Gauge()->IsShown()) << "the gauge is gone after the copy";

    // In view A a selection that ends on a B byte still counts A's bytes.
    ClickTool(frame, kToolViewA);
    EXPECT_EQ(frame->GetSelectedCount(), 5u) << "bytes 5..11 of A+B hold A bytes 4..8 (B at 7 and 11)";

    // Select all ends at the view's newest byte, never at the line state behind it.
    Menu(frame, qvx::app::dataview::kSelectAll);
    // 25 of the 100 bytes are B's, which leaves 75 in view A. On lines of 16 they make 4 full
    // lines and one of 11, hence the 5 line ends counted in the copy below.
    EXPECT_EQ(frame->GetSelectedCount(), 75u);
    EXPECT_TRUE(qvx::app::dataview::IsDataEvent(frame->GetSelection().End()));
    Menu(frame, qvx::app::dataview::kCopy);
    copied = ReadClipboard();
    EXPECT_EQ(CountOf(copied.plain, "\n"), 5) << "75 bytes on 16-byte lines; the gap markers are not copied\n"
                                              << copied.plain;

    // Unselect: the copy and the region commands are disabled.
    Menu(frame, qvx::app::dataview::kUnselectAll);
    EXPECT_FALSE(frame->GetSelection().IsComplete());
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(qvx::app::dataview::kCopy));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(qvx::app::dataview::kCopyFrameToRegion));
}

// Two copies are made from one frame: the first has to run to its end despite an earlier press of
// the stop button, the second is disturbed from within while it runs.
TEST(DataFrame, ACopyTakesOnlyItsOwnStopRefusesASecondCopyAndDefersAClose)
{
    TestServer server;
    AppendBytes(server, 2000);
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    Menu(frame, qvx::app::dataview::kSelectAll);

    // A press of the stop button before the copy is no stop of this copy.
    wxWindow* stop = frame->ProgressBar()->AbortButton();
    wxCommandEvent press(wxEVT_BUTTON, stop->GetId());
    press.SetEventObject(stop);
    stop->GetEventHandler()->ProcessEvent(press);
    Menu(frame, qvx::app::dataview::kCopy);
    EXPECT_EQ(CountOf(ReadClipboard().plain, "\n"), 125) << "all 2000 bytes on 16-byte lines";

    // While the copy yields, a second copy is refused and a close waits for
    // the copy to return; the copy ends early and keeps what it gathered.
    bool copyingSeen = false;
    // Starts as true, so the later check for false proves that the second copy was really asked
    // for and refused.
    bool secondCopied = true;
    // CallAfter queues the function before the copy starts, and it gets its turn when the copy
    // lets pending events through. If the copy never yielded, the function would run after it,
    // IsCopying would be false and the check of copyingSeen would fail.
    frame->CallAfter([&] {
        copyingSeen = frame->IsCopying();
        secondCopied = frame->CopySelectionToClipboard();
        frame->Close();
        EXPECT_TRUE(wxTopLevelWindows.Find(frame.frame) != nullptr) << "not closed while the copy runs";
    });
    Menu(frame, qvx::app::dataview::kCopy);
    EXPECT_TRUE(copyingSeen);
    EXPECT_FALSE(secondCopied);
    const int lines = CountOf(ReadClipboard().plain, "\n");
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 125);
    // The close is carried out after the copy command has returned. From then on frame.frame must
    // not be followed; the fixture's destructor finds it gone from the window list and leaves it
    // alone.
    EXPECT_TRUE(WaitUntil([&] { return wxTopLevelWindows.Find(frame.frame) == nullptr; })) << "closed afterwards";
}

// The commands are judged by the arguments of the messages with code 31 that reached the server:
// start and end in nanoseconds, separated by a comma. The lambda asks the server anew on each
// call, so it serves for none, one and two messages alike.
TEST(DataFrame, RegionCommandsReachTheServer)
{
    TestServer server;
    AppendBytes(server, 64);
    server.Info().SetConnection(0, 9600, 8, 0); // 10 bits per character
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    const auto regions = [&] { return server.Messages(qvx::testing::WithCode(31, getpid())); };

    Menu(frame, qvx::app::dataview::kCopyToRegion);
    Menu(frame, qvx::app::dataview::kCopyFrameToRegion);
    ProcessEvents();
    EXPECT_TRUE(regions().empty()) << "no selection: nothing is sent";

    ClickCell(frame, 0, 1, wxMOD_CONTROL); // byte 1 at 2000 ns
    ClickCell(frame, 0, 3, wxMOD_SHIFT); // byte 3 at 4000 ns
    Menu(frame, qvx::app::dataview::kCopyToRegion);
    ASSERT_TRUE(server.WaitForMessage([&](const auto& m) { return m.message.GetCode() == 31; }));
    EXPECT_EQ(regions().back().message.GetArguments(), "2000,4000");

    // A data frame at 9600 bit/s: one character time back, half a bit on
    // both ends; clamped at 0 instead of going below.
    Menu(frame, qvx::app::dataview::kCopyFrameToRegion);
    // At 9600 bit/s half a bit is 52083 ns and a character of 10 bits 1041666 ns. The end is 4000
    // + 52083 = 56083. The start would be 2000 + 52083 - 1041666 = -987583, which an unsigned time
    // can't hold, so it is kept at 0.
    ASSERT_TRUE(WaitUntil([&] { return regions().size() == 2; }));
    EXPECT_EQ(regions().back().message.GetArguments(), "0,56083") << "2000 + 52083 - 1041666 is below 0";
}

// Drives the dialog through its own controls, found by their ids: 10000 is the text, 10001 to
// 10003 choose decimal, hex and binary, and 10004 to 10006 go to the value, add it and subtract
// it.
TEST(DataFrame, GotoDialogMovesTheCursorWithinTheView)
{
    TestServer server;
    AppendBytes(server, 500);
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    Menu(frame, qvx::app::dataview::kGotoAddress);
    auto* dialog = frame->GetGotoDialog();
    ASSERT_NE(dialog, nullptr);
    SettleWindows();
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(qvx::app::dataview::kGotoAddress)) << "one dialog at a time";

    auto* text = wxDynamicCast(dialog->FindWindow(10000), wxComboBox);
    ASSERT_NE(text, nullptr);
    const auto press = [&](int id) {
        auto* button = wxDynamicCast(dialog->FindWindow(id), wxButton);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        ProcessEvents();
    };
    const auto radix = [&](int id) {
        auto* radio = wxDynamicCast(dialog->FindWindow(id), wxRadioButton);
        // SetValue changes the button without sending an event, so the event that a user's click
        // would cause is sent by hand.
        radio->SetValue(true);
        wxCommandEvent chosen(wxEVT_RADIOBUTTON, id);
        chosen.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(chosen);
    };
    struct Step {
        int radixId;
        const char* text;
        int button;
        std::uint32_t address;
    };
    // The steps run in this order on one cursor, as plus and minus start from where the step
    // before ended: 26, then 26 + 26 = 52, then 52 - 5 = 47. A step that must do nothing is seen
    // by the cursor staying at 500.
    const Step steps[] = {
        {10002, "1A", 10004, 26}, // hex, absolute
        {10002, "0x1A", 10005, 52}, // plus
        {10003, "101", 10006, 47}, // bin, minus
        {10001, "12abc", 10004, 12}, // dec: leading digits
        {10001, "100", 10006, 0}, // before 0 goes to 0
        {10001, "500", 10004, 500}, // the count itself: the cell after the newest byte
        {10001, "501", 10004, 500}, // above the count: nothing
        {10001, "99999999999999", 10004, 500}, // far above, in 64 bits: nothing
        {10001, "450", 10004, 450},
    };
    for (const Step& s : steps) {
        radix(s.radixId);
        text->SetValue(s.text);
        press(s.button);
        EXPECT_EQ(frame->GetCursorAddress(), s.address) << s.text;
    }
    // The page is placed so that the target lies about half a page below its first byte, with the
    // offset taken back to the start of a row.
    EXPECT_EQ(frame->Offset(), frame->Page().RowStart(450 - frame->Page().VisibleBytes() / 2));
    Shot("goto-dialog");
    press(5101);
    EXPECT_EQ(frame->GetGotoDialog(), nullptr);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(qvx::app::dataview::kGotoAddress));
}

TEST(DataFrame, InspectorShowsTheCursorByte)
{
    TestServer server;
    server.AppendData(0, 0x41, 1'000'000'123);
    server.AppendData(1, 0x0A, 1'000'002'000);
    server.AppendData(0, 0x42, 1'000'005'000);
    DataFrame frame(server, {"-s", "0", "-m", "2"});
    Menu(frame, qvx::app::dataview::kInspect);
    auto* inspector = frame->Inspector();
    ASSERT_NE(inspector, nullptr);
    Menu(frame, qvx::app::dataview::kInspect);
    EXPECT_EQ(frame->Inspector(), inspector) << "a second command keeps the first dialog";

    using qvx::app::dataview::InspectDialog;
    EXPECT_EQ(inspector->ValueText(InspectDialog::kHexId), "41");
    ClickCell(frame, 0, 1);
    EXPECT_EQ(inspector->ValueText(InspectDialog::kHexId), "0A");
    EXPECT_EQ(inspector->ValueText(InspectDialog::kAsciiId), "LF");
    EXPECT_EQ(inspector->ValueText(InspectDialog::kBinaryId), "00001010");
    // 1,000,002,000 - 1,000,000,123 is 1877 ns. The cursor byte is of input B and byte 0 of input
    // A, so in the A+B view the previous byte is the one before it in the view, whatever its
    // input.
    EXPECT_TRUE(inspector->ValueText(InspectDialog::kPreviousId).Contains("1.877us"))
        << inspector->ValueText(InspectDialog::kPreviousId);
    ClickCell(frame, 0, 0);
    // 1,000,000,123 ns are one second and 123 ns; nine digits show that nothing is rounded away.
    EXPECT_TRUE(inspector->ValueText(InspectDialog::kDateTimeId).Contains(".000000123"))
        << inspector->ValueText(InspectDialog::kDateTimeId);
    EXPECT_EQ(inspector->ValueText(InspectDialog::kPreviousId), "no more") << "byte 0 has no previous byte";
    SettleWindows();
    Shot("inspector");
    inspector->Close();
    ProcessEvents();
    EXPECT_EQ(frame->Inspector(), nullptr);
}

TEST(DataFrame, SettingsApplyLiveAndTravelAsOptions)
{
    TestServer server;
    AppendBytes(server, 300);
    DataFrame frame(server, {"-s", "0", "-m", "0", "-c", "8"});
    // The dump's columns are the data columns plus one ASCII column: 8 give 9, and 100 later give
    // 101.
    EXPECT_EQ(frame->Dump()->GetColumns(), 9);

    auto* dialog = new qvx::app::dataview::SettingsDialog_(frame.frame, wxID_ANY, &frame->Settings());
    dialog->Show();
    SettleWindows();
    auto* layout = dynamic_cast<qvx::app::dataview::LayoutPage*>(dialog->Book()->GetPage(0));
    ASSERT_NE(layout, nullptr);
    layout->ColumnsSpin()->SetValue(100);
    // Setting a control's value from code sends no event, so the page would not notice it. The
    // test sends the event itself, with the control as its object, here and for the data format
    // below.
    wxSpinEvent spun(wxEVT_SPINCTRL, layout->ColumnsSpin()->GetId());
    spun.SetEventObject(layout->ColumnsSpin());
    spun.SetPosition(100);
    layout->ColumnsSpin()->GetEventHandler()->ProcessEvent(spun);
    ProcessEvents();
    EXPECT_EQ(frame->Dump()->GetColumns(), 101) << "applied at once";
    // With 100 columns the second row starts at byte 100; 100 % 95 is 5, so its value is 0x25.
    EXPECT_EQ(CellText(frame, 1, 0), wxString::Format("%02X", 0x20 + 100 % 95));

    layout->DataChoice()->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, layout->DataChoice()->GetId());
    chosen.SetEventObject(layout->DataChoice());
    chosen.SetInt(1);
    layout->DataChoice()->GetEventHandler()->ProcessEvent(chosen);
    ProcessEvents();
    // Format 1 is decimal with three digits, and the first byte is 0x20, which is 32.
    EXPECT_EQ(CellText(frame, 0, 0), "032");
    Shot("settings-layout");
    dialog->Book()->SetSelection(2);
    SettleWindows();
    Shot("settings-colours");
    dialog->Destroy();
    ProcessEvents();

    qvx::app::ArgumentMap saved;
    frame->SaveArguments(saved);
    EXPECT_EQ(saved.Get("-c"), "100");
    EXPECT_EQ(saved.Get("-d"), "1");
    EXPECT_FALSE(saved.Get("--font=").Contains(" ")) << saved.Get("--font=");

    // A second frame from those options starts where the first was.
    DataFrame second(server, {"-s", "0", "-m", "0", "-c", "100", "-d", "1", "-i", "999999"});
    EXPECT_EQ(second->Dump()->GetColumns(), 101) << "-c accepts what the dialog allows";
    EXPECT_LT(second->Dump()->GetCursorIndex(), second->Dump()->GetVisibleBytes()) << "-i clamped to the grid";
}

// New events draw only the cells they change, and a burst of them within one
// period of the refill pace repaints the dump once, with all of them.
TEST(DataFrame, NewEventsRepaintTheirCellsOnlyAndAtMostOncePerPeriod)
{
    TestServer server;
    AppendBytes(server, 20);
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    wxDump* dump = frame->Dump();
    // The last byte checked in this test has the index 222 and must be on the page without
    // scrolling.
    ASSERT_GT(frame->Page().VisibleBytes(), 250u);
    SettleWindows();
    // The counters have been running since start-up, so their values are taken once the windows
    // have settled and the checks compare differences. A paint still pending from the start-up
    // would otherwise be counted with the new bytes.
    const unsigned drawn = dump->GetCellsDrawn();
    const unsigned repaints = dump->GetRepaints();
    const unsigned contexts = dump->GetContextsMade();
    const std::uint64_t painted = dump->GetPaintedArea();
    AppendBytes(server, 3, 0, 100000);
    // Bytes 20 to 22 go to row 1, columns 4 to 6. The last of them is waited for, so the counters
    // are read with the three in place.
    ASSERT_TRUE(WaitUntil([&] { return CellText(frame, 1, 6) != "XX"; }));
    EXPECT_EQ(dump->GetCellsDrawn() - drawn, 4u) << "three data cells and their row's ASCII cell";
    EXPECT_EQ(dump->GetRepaints() - repaints, 1u);
    EXPECT_EQ(dump->GetContextsMade(), contexts) << "the cells are copied into the image without a context";
    SettleWindows();
    // The window takes from the image the row's band from the first new cell on.
    const DumpCell* first = dump->GetCell(1, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(dump->GetPaintedArea(), painted);
    EXPECT_LE(dump->GetPaintedArea() - painted,
              static_cast<std::uint64_t>(dump->GetClientSize().x - first->x) *
                  static_cast<std::uint64_t>(first->height))
        << "painted pixels";

    // An hour is longer than the loop runs, so no refill falls due in it even on a slow machine.
    // UpdateCycle is called by hand, so that a cycle follows each pair of bytes without waiting
    // for the ticker.
    frame->GetRefillPace().SetPeriod(std::chrono::hours(1));
    const unsigned before = dump->GetRepaints();
    for (int i = 0; i < 100; ++i) {
        AppendBytes(server, 2, 0, 200000 + 10000u * static_cast<std::uint64_t>(i));
        frame->UpdateCycle();
    }
    EXPECT_EQ(dump->GetRepaints(), before) << "a hundred cycles with new events within one period";
    frame->GetRefillPace().SetPeriod(qvx::app::dataview::RefillPace::kPeriod);
    // 20 + 3 + 200 bytes make 223, so the newest has the index 222, which is 13 * 16 + 14.
    ASSERT_TRUE(WaitUntil([&] { return CellText(frame, 13, 14) != "XX"; })) << "byte 222 is shown";
    EXPECT_EQ(dump->GetRepaints(), before + 1) << "then once";
    Shot("dump-after-a-burst");
}

// A new status text is painted with the next paint, not at once (the
// toolkit's bar paints itself on every text), and the bar's paints take its
// look from the theme once, again after a change of the theme.
TEST(DataFrame, TheStatusBarPaintsNewTextsWithTheNextPaintAndAsksTheThemeOnce)
{
    TestServer server;
    AppendBytes(server, 20);
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    auto* bar = dynamic_cast<qvx::app::wxProgressStatusBar*>(frame->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    SettleWindows();
    qvx::guitest::StatusBarPaints paints(bar);
    paints.ExpectEachPaintedWithTheNextPaint({"Pos: 0000:0001", "Pos: 0000:0002", "Pos: 0000:0003"});

    const unsigned asks = bar->GetThemeAsks();
    // Refresh marks the bar for painting and Update paints it at once; without Update the five
    // requests could end in a single paint.
    for (int i = 0; i < 5; ++i) {
        bar->Refresh();
        bar->Update();
    }
    EXPECT_GE(paints.Count(), 6);
    EXPECT_EQ(bar->GetThemeAsks(), asks) << "five paints";
    // The event stands in for a change of the desktop's theme. One more ask shows that the bar
    // does not go on with the look it had stored.
    wxSysColourChangedEvent changed;
    bar->GetEventHandler()->ProcessEvent(changed);
    bar->Update();
    EXPECT_EQ(bar->GetThemeAsks(), asks + 1) << "a new theme is asked once";
    Shot("status-bar-texts");
}

// The pictures of the cells are copied into the dump's image as pixels: the
// same pixels as drawn through the drawing context, in a whole redraw, after
// new bytes and cursor moves, with a highlight and scrolled sideways.
TEST(DataFrame, CellPicturesCopiedAsPixelsLookAsDrawnThroughTheContext)
{
    TestServer server;
    std::uint64_t t = 1000;
    // The 300 values run once through 0 to 255 and then from 0 to 43 again. Every fifth byte is of
    // input B, and the bytes 3, 14 and 25 carry the errors 1, 3 and 2, so the record has plain and
    // faulty bytes of both inputs.
    for (int value = 0; value < 300; ++value) {
        LogEvent byte;
        byte.SetType(static_cast<std::uint8_t>(value % 5 == 4 ? 1 : 0));
        byte.SetData(static_cast<std::uint16_t>(value & 0xff));
        byte.SetTimestamp(t += 1000);
        if (value % 11 == 3)
            byte.SetError(value % 3 + 1);
        server.Append(byte);
    }
    AppendGap(server, 0, t += 1000);
    DataFrame frame(server, {"-s", "1", "-m", "2", "--colour-rules=1,2,67,69,#00C000;0,0,0,0,#000000"});
    wxDump* dump = frame->Dump();
    const auto image = [&] { return dump->GetBitmap().ConvertToImage(); };
    const auto pixelsDiffering = [](const wxImage& a, const wxImage& b) {
        // -1 can't be mistaken for a count of pixels, so images of different sizes fail the checks
        // for 0.
        if (a.GetSize() != b.GetSize())
            return -1;
        int differ = 0;
        const unsigned char* p = a.GetData();
        const unsigned char* q = b.GetData();
        for (int i = 0; i < a.GetWidth() * a.GetHeight(); ++i, p += 3, q += 3)
            differ += p[0] != q[0] || p[1] != q[1] || p[2] != q[2] ? 1 : 0;
        return differ;
    };
    // Each step, then the whole image drawn both ways.
    struct Step {
        const char* name;
        std::function<void()> go;
        bool draws = true;
    };
    const Step steps[] = {
        {"the newest bytes", [] {}, false},
        {"new bytes in auto mode",
         [&] {
             const std::uint32_t count = frame->GetViewCount();
             server.AppendData(0, 0x41, t += 1000);
             server.AppendData(1, 0x42, t += 1000);
             ASSERT_TRUE(WaitUntil([&] { return frame->GetViewCount() == count + 2; }));
             SettleWindows();
         }},
        {"a cursor move and a highlight",
         [&] {
             dump->SetCursorCell(3, 4);
             dump->SetHighlight(7, wxColour(0, 200, 0));
             dump->PaintNow();
         }},
        {"scrolled sideways", [&] { dump->SetScrollOffset(37, 0); }},
    };
    EXPECT_GT(dump->GetDirectCopies(), 0u) << "the frame's own drawing";
    for (const Step& step : steps) {
        const unsigned before = dump->GetDirectCopies();
        step.go();
        if (step.draws)
            EXPECT_GT(dump->GetDirectCopies(), before) << step.name << ": drawn by copies";
        // Three images are compared: the one the step left behind, a whole redraw through the
        // context and a whole redraw by copies. The first has to be taken now, as Redraw draws
        // over it. Direct copying is switched on again before the third, which also leaves it on
        // for the next step.
        const wxImage stepped = image();
        dump->SetDirectCopies(false);
        dump->Redraw();
        const wxImage throughContext = image();
        dump->SetDirectCopies(true);
        const unsigned copies = dump->GetDirectCopies();
        dump->Redraw();
        EXPECT_GE(dump->GetDirectCopies() - copies, static_cast<unsigned>(dump->GetRows() * dump->GetColumns()))
            << step.name << ": every cell copied";
        EXPECT_EQ(pixelsDiffering(image(), throughContext), 0) << step.name << ": a whole redraw";
        EXPECT_EQ(pixelsDiffering(stepped, throughContext), 0) << step.name << ": as the step drew it";
    }
    dump->SetScrollOffset(0, 0);
    SettleWindows();
    Shot("dump-cells-copied");
}

// A picture copied or a rectangle filled as pixels, anywhere on or across
// the image's edges and under a context's shift, sets the pixels the
// context's own drawing sets.
TEST(SurfacePixels, CopiesAndFillsCutToTheImageAsTheContextDraws)
{
    wxBitmap picture(7, 5);
    {
        // A bitmap may be selected into one memory context at a time, so this scope has to end
        // before the next context takes the picture for reading.
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(wxBrush(wxColour(0, 120, 240)));
        dc.DrawRectangle(1, 1, 5, 3);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(0, 4, 7, 0);
    }
    // The picture is read once as raw 32-bit pixels and written into several images below. Raw
    // pixels keep their colours just when both surfaces have the same format, which is why the
    // format is kept and compared for each image.
    std::vector<std::uint32_t> pixels;
    int format = -1;
    {
        wxMemoryDC dc(picture);
        const qvx::app::dataview::SurfacePixels read(dc);
        ASSERT_TRUE(read.IsOk());
        ASSERT_TRUE(read.Read(pixels));
        format = read.Format();
    }
    struct Place {
        int x;
        int y;
        wxPoint origin;
    };
    // The image is 30 by 20, the picture 7 by 5. At (3, 2) it lies inside; at (-3, -2) and at (26,
    // 17) 4 columns and 3 rows of it remain, at (28, 1) 2 columns. The next two work under a
    // shifted origin, and (40, 40) is outside altogether, where no pixel may change.
    const Place places[] = {{3, 2, {0, 0}},  {-3, -2, {0, 0}}, {26, 17, {0, 0}}, {28, 1, {0, 0}},
                            {10, 4, {8, 3}}, {5, 5, {12, 0}},  {40, 40, {0, 0}}};
    for (const Place& place : places) {
        const auto draw = [&](bool asPixels) {
            wxBitmap image(30, 20);
            qvx::app::wxVirtualMemoryDC dc(image);
            dc.SetBackground(*wxLIGHT_GREY_BRUSH);
            dc.Clear();
            dc.SetOrigin(place.origin);
            // The rectangle starts 3 rows above the picture and is 4 high, so its last row lies
            // over the picture's first: at (3, 2) it covers the rows -1 to 2 and is cut at the top
            // edge. Because of the overlap both ways of drawing must keep the order, picture first
            // and fill second.
            const wxRect fill(place.x + 2, place.y - 3, 9, 4);
            if (asPixels) {
                qvx::app::dataview::SurfacePixels page(dc);
                EXPECT_TRUE(page.IsOk());
                EXPECT_EQ(page.Format(), format);
                page.Write(pixels, picture.GetSize(), place.x, place.y);
                page.Fill(fill, wxColour(255, 251, 207));
            } else {
                wxGraphicsContext* gc = dc.GetGraphicsContext();
                gc->DrawBitmap(gc->CreateBitmap(picture), place.x, place.y, 7, 5);
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wxColour(255, 251, 207)));
                dc.DrawRectangle(fill);
            }
            // The context gives the bitmap up before its pixels are read, so that no drawing is
            // still on its way to it.
            dc.SelectObject(wxNullBitmap);
            return image.ConvertToImage();
        };
        const wxImage copied = draw(true);
        const wxImage drawn = draw(false);
        ASSERT_EQ(copied.GetSize(), drawn.GetSize());
        EXPECT_EQ(std::memcmp(copied.GetData(), drawn.GetData(), 30 * 20 * 3), 0)
            << "at " << place.x << "," << place.y << " shifted " << place.origin.x << "," << place.origin.y;
    }
}

// The cells drawn from their pictures look as drawn by text, in a whole
// redraw and after moves of the cursor: the same pixels, but for the faint
// edge of a glyph that reaches a pixel beyond its character's width (a
// picture spans the width).
TEST(DataFrame, CellPicturesDrawTheSamePixelsAsTheText)
{
    TestServer server;
    std::uint64_t t = 1000;
    // Input A fills the places 0 to 255 and B 256 to 511; the gaps are at 512 and 513 and the
    // 9-bit value at 514. The offsets 192 and 448 used below are thus the value 0xC0 of A and of
    // B, both at the start of a row of 16.
    for (int input = 0; input < 2; ++input) {
        for (int value = 0; value < 256; ++value) {
            LogEvent byte;
            byte.SetType(static_cast<std::uint8_t>(input));
            byte.SetData(static_cast<std::uint16_t>(value));
            byte.SetTimestamp(t += 1000);
            if (value % 7 == 3)
                byte.SetError(value % 3 + 1); // framing, parity and break letters
            server.Append(byte);
        }
    }
    AppendGap(server, 0, t += 1000);
    AppendGap(server, 1, t += 1000);
    server.AppendData(0, 0x155, t += 1000);
    DataFrame frame(server, {"-s", "0", "-m", "2", "--colour-rules=1,2,67,69,#00C000;0,0,0,0,#000000"});
    wxDump* dump = frame->Dump();
    const auto image = [&] { return dump->GetBitmap().ConvertToImage(); };
    const auto redrawn = [&](bool pictures) {
        dump->SetCellPictures(pictures);
        dump->Redraw();
        return image();
    };
    // Pixels that differ at all, and by more than a faint edge.
    const auto compare = [](const wxImage& a, const wxImage& b) {
        // first counts the pixels that differ at all, second those that differ by more than 8 of
        // 255 in a colour channel. For images of different sizes the -1 would pass the limit of 8
        // on first, but it fails the check for 0 on second.
        std::pair<int, int> differ{0, 0};
        if (a.GetSize() != b.GetSize())
            return std::pair<int, int>{-1, -1};
        const unsigned char* p = a.GetData();
        const unsigned char* q = b.GetData();
        for (int i = 0; i < a.GetWidth() * a.GetHeight(); ++i, p += 3, q += 3) {
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(p[k] - q[k]));
            differ.first += most > 0 ? 1 : 0;
            differ.second += most > 8 ? 1 : 0;
        }
        return differ;
    };
    struct Place {
        const char* name;
        std::function<void()> go;
    };
    const Place places[] = {
        {"the first bytes", [] {}},
        {"the high values of A and the start of B",
         [&] {
             frame->Page().SetOffset(192);
             frame->RefreshDump();
             dump->SetHighlight(3, wxColour(255, 0, 0));
         }},
        {"the high values of B, the gaps and a 9-bit value",
         [&] {
             frame->Page().SetOffset(448);
             frame->RefreshDump();
             dump->SetCursorCell(2, 5);
         }},
    };
    for (const Place& place : places) {
        place.go();
        // The image drawn as text is the reference for this place, both for the whole redraw from
        // pictures and for the image after the cursor's moves. The cursor therefore has to end
        // where it stood here.
        const wxImage byText = redrawn(false);
        const auto whole = compare(redrawn(true), byText);
        EXPECT_LE(whole.first, 8) << place.name;
        EXPECT_EQ(whole.second, 0) << place.name;
        // Partial redraws: the cursor moved away and back, by text and from pictures.
        for (const bool pictures : {false, true}) {
            dump->SetCellPictures(pictures);
            // The cursor goes one cell down and right and then back, so the final image must match
            // the reference again. PaintNow after each move draws that move's cells; without it
            // both moves could fall into one paint, with nothing to redraw. The last round leaves
            // the pictures switched on.
            const int row = dump->GetCursorRow();
            const int column = dump->GetCursorColumn();
            dump->SetCursorCell(row + 1, column + 1);
            dump->PaintNow();
            dump->SetCursorCell(row, column);
            dump->PaintNow();
        }
        const auto moved = compare(image(), byText);
        EXPECT_LE(moved.first, 8) << place.name << ": after the cursor's moves";
        EXPECT_EQ(moved.second, 0) << place.name << ": after the cursor's moves";
    }
    dump->SetCellPictures(true);
    EXPECT_GT(dump->GetCellPictures().Count(), 0u);
    dump->Redraw();
    SettleWindows();
    Shot("dump-cell-pictures");
}
