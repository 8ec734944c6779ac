// The report control with the event rows over a test server's record: the
// scroll bar after every kind of move, keys through the window, the context
// menu's requests, column drags, and what the rows look like.
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/event/report/EvReportCtrl.h"
#include "views/event/report/EvReportItemProvider.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/listbase.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

using namespace qvx::guitest;
using namespace qvx::app::eventview;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// A record of every kind of row: characters on A and B (one with each
// error), line changes, a fifo overrun and its end, and a region over rows 3..5.
void FillRecord(TestServer& server, int characters)
{
    server.Info().SetInitialLineState(0x05, 0x01);
    server.AppendLineState(0x05, 0x04, 1000);
    server.AppendData(0, 'A', 2000, 0x05, 0x04);
    server.AppendData(1, 13, 2500, 0x05, 0x04);
    LogEvent framing = server.AppendData(1, 'x', 3000, 0x05, 0x04);
    (void)framing;
    LogEvent e;
    e.SetType(qvx::common::EventDataA);
    e.SetData('p');
    e.SetError(2);
    e.SetTimestamp(3500);
    e.SetValidState(0x05);
    e.SetLogicState(0x04);
    server.Append(e);
    e.SetType(qvx::common::EventDataB);
    e.SetData(0x10A);
    e.SetError(3);
    e.SetTimestamp(4000);
    server.Append(e);
    LogEvent gap;
    gap.SetType(qvx::common::EventGap);
    gap.SetTimestamp(5000);
    server.Append(gap);
    gap.SetData(25);
    gap.SetTimestamp(205000000);
    server.Append(gap);
    server.AppendLineState(0x25, 0x21, 206000000);
    for (int i = 0; i < characters; ++i)
        server.AppendData(i & 1, static_cast<std::uint16_t>('a' + i % 26), 207000000ull + i * 520833ull, 0x25, 0x21);
    qvx::common::Region region{};
    region.Set(2500, 3500, 1);
    ASSERT_TRUE(region.SetName("frame"));
    server.Info().SetRegion(0, region);
}

struct Report {
    TestServer server;
    TestFrame frame{"report", wxSize(900, 400)};
    EvReportCtrl* report = nullptr;
    std::unique_ptr<EvReportItemProvider> rows;

    explicit Report(int characters = 200)
    {
        FillRecord(server, characters);
        report = new EvReportCtrl(frame.Get(), wxID_ANY);
        rows = std::make_unique<EvReportItemProvider>(server.Events(), *ServerInfo());
        report->SetItemProvider(rows.get());
        report->SetRowHeight(20);
        report->SetItemCount(static_cast<int>(server.Events().Count()));
        for (int i = 0; i < 8; ++i)
            report->SetColumnTitle(i + ColumnFirstLine, server.Info().GetSignalName(i));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(report, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame.Layout();
        report->Redraw();
    }
    ~Report() { report->SetItemProvider(nullptr); }
    // The test server's holder of the block, as a frame has it.
    qvx::ipc::SharedType<qvx::common::LogInfo>* ServerInfo()
    {
        if (!holder) {
            holder = std::make_unique<qvx::ipc::SharedType<qvx::common::LogInfo>>(qvx::ipc::InfoBlockName(server.Pid()),
                                                                                  qvx::ipc::kSharedReader);
            holder->Open();
        }
        return holder.get();
    }
    std::unique_ptr<qvx::ipc::SharedType<qvx::common::LogInfo>> holder;

    wxColour ListPixel(int x, int y) const
    {
        const wxImage image = report->List()->Buffer().ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    int ThumbAt() const { return report->VerticalBar()->GetThumbPosition(); }
};

} // namespace

TEST(ReportCtrl, TheScrollBarStandsAtTheTopRowAfterEveryMove)
{
    Report r;
    ASSERT_GT(r.report->GetRowsPerPage(), 5);
    const int page = r.report->GetRowsPerPage();

    r.report->GoToRow(100);
    EXPECT_EQ(r.report->GetTopRow(), 100 - page / 2);
    EXPECT_EQ(r.ThumbAt(), r.report->GetTopRow()) << "after GoToRow";

    r.report->ShowLastRow();
    EXPECT_EQ(r.ThumbAt(), r.report->GetTopRow()) << "after ShowLastRow";

    r.report->GoToRow(0);
    SendMouse(r.report->List(), wxEVT_LEFT_DOWN, wxPoint(100, 5));
    for (int i = 0; i < page + 3; ++i)
        PressKey(r.report->List(), WXK_DOWN);
    EXPECT_EQ(r.report->GetCursor(), page + 3);
    EXPECT_EQ(r.report->GetTopRow(), 4);
    EXPECT_EQ(r.ThumbAt(), 4) << "after keys the thumb is at the top row, not at the cursor";

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -360;
    wheel.m_wheelDelta = 120;
    r.report->List()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(r.report->GetTopRow(), 7);
    EXPECT_EQ(r.ThumbAt(), 7) << "after the wheel";

    // The user drags the thumb: the list follows.
    wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, r.report->VerticalBar()->GetId(), 30, wxVERTICAL);
    drag.SetEventObject(r.report->VerticalBar());
    r.report->GetEventHandler()->ProcessEvent(drag);
    EXPECT_EQ(r.report->GetTopRow(), 30);
}

// The toolkit reconfigures the bar and lays it out at every set: new rows set
// it once, and only when what it shows changes; it still follows every move.
TEST(ReportCtrl, NewRowsSetTheScrollBarOnceAndOnlyWhenItChanges)
{
    Report r;
    ASSERT_GT(r.report->GetRowsPerPage(), 5);
    const int page = r.report->GetRowsPerPage();
    wxScrollBar* bar = r.report->VerticalBar();
    r.report->SetFollowLastRow(true);
    r.report->ShowLastRow();
    std::uint64_t from = 900000000;
    const auto grow = [&](int rows) {
        for (int i = 0; i < rows; ++i)
            r.server.AppendData(i & 1, 'n', from += 1000, 0x25, 0x21);
        const std::uint64_t before = r.report->VerticalBarSets();
        r.report->ShowNewRows(static_cast<int>(r.server.Events().Count()));
        return r.report->VerticalBarSets() - before;
    };
    for (int burst = 0; burst < 20; ++burst) {
        EXPECT_EQ(grow(3), 1u) << "burst " << burst;
        EXPECT_EQ(r.report->GetTopRow(), r.report->GetItemCount() - page);
        EXPECT_EQ(r.ThumbAt(), r.report->GetTopRow());
        EXPECT_EQ(bar->GetRange(), r.report->GetItemCount());
    }
    EXPECT_EQ(grow(0), 0u) << "nothing new";

    // The user drags the thumb (the toolkit moves it): the next rows put it
    // back at the newest page.
    gtk_range_set_value(GTK_RANGE(bar->GetHandle()), 30);
    ProcessEvents();
    ASSERT_EQ(r.report->GetTopRow(), 30);
    EXPECT_EQ(grow(2), 1u);
    EXPECT_EQ(r.report->GetTopRow(), r.report->GetItemCount() - page);
    EXPECT_EQ(r.ThumbAt(), r.report->GetTopRow()) << "after a drag";

    // Lock: the rows stay, the range grows.
    r.report->SetFollowLastRow(false);
    r.report->GoToRow(10);
    const int top = r.report->GetTopRow();
    EXPECT_EQ(grow(4), 1u);
    EXPECT_EQ(r.report->GetTopRow(), top);
    EXPECT_EQ(r.ThumbAt(), top);
    EXPECT_EQ(bar->GetRange(), r.report->GetItemCount());
    EXPECT_EQ(grow(0), 0u);
}

// New rows move the rows drawn before and draw only what is new; the page
// then looks exactly as one drawn whole, in every mode and column scroll.
TEST(ReportCtrl, APageBuiltFromNewRowsIsThePageDrawnWhole)
{
    Report r(10);
    ASSERT_GT(r.report->GetRowsPerPage(), 5);
    const int page = r.report->GetRowsPerPage();
    QvxReportList* list = r.report->List();
    const int rowHeight = list->RowHeight();
    // The width the background of a row takes: the columns, or the window
    // when it is wider.
    const auto pageWidth = [&] {
        int total = 0;
        for (int j = 0; j < r.report->GetColumnCount(); ++j)
            total += r.report->GetColumnWidth(j);
        return static_cast<std::uint64_t>(std::max(total, list->GetOffset().x + list->GetClientSize().x));
    };
    std::uint64_t from = 900000000;
    const auto grow = [&](int rows) {
        for (int i = 0; i < rows; ++i) {
            if (i % 7 == 3)
                r.server.AppendLineState(static_cast<std::uint8_t>(0x25 ^ (i & 4)), 0x21, from += 1000);
            else
                r.server.AppendData(i & 1, static_cast<std::uint16_t>('a' + i % 26), from += 1000, 0x25, 0x21);
        }
        r.report->ShowNewRows(static_cast<int>(r.server.Events().Count()));
    };
    // Pixel for pixel, but for the top pixel of each column line: a page drawn
    // whole ends its lines there in their round cap, while moved rows bring the
    // line's middle up (as the view has always shown them).
    const auto drawnWhole = [&] {
        const wxImage built = list->Buffer().ConvertToImage();
        list->Redraw();
        const wxImage whole = list->Buffer().ConvertToImage();
        if (built.GetSize() != whole.GetSize())
            return false;
        std::vector<bool> lineAt(static_cast<std::size_t>(built.GetWidth()), false);
        for (int j = 0, x = -list->GetOffset().x; j < r.report->GetColumnCount(); ++j) {
            x += r.report->GetColumnWidth(j);
            if (x >= 0 && x < built.GetWidth())
                lineAt[static_cast<std::size_t>(x)] = true;
        }
        for (int y = 0; y < built.GetHeight(); ++y)
            for (int x = 0; x < built.GetWidth(); ++x) {
                if (y == 0 && lineAt[static_cast<std::size_t>(x)])
                    continue;
                if (built.GetRed(x, y) != whole.GetRed(x, y) || built.GetGreen(x, y) != whole.GetGreen(x, y) ||
                    built.GetBlue(x, y) != whole.GetBlue(x, y)) {
                    ADD_FAILURE() << "first difference at " << x << "," << y;
                    return false;
                }
            }
        return true;
    };
    struct Case {
        const char* name;
        bool follow;
        int scrollX;
        std::vector<int> bursts;
    };
    const std::vector<Case> cases{
        {"auto, rows one by one", true, 0, {1, 1, 1, 1}},
        {"auto, a few rows", true, 0, {3, 2, 5}},
        {"auto, a page and more", true, 0, {page - 1, page, page + 4}},
        {"auto, columns scrolled", true, 120, {2, 3}},
        {"lock, the page filling up", false, 0, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.report->SetFollowLastRow(c.follow);
        r.report->HorizontalBar()->SetThumbPosition(c.scrollX);
        r.report->List()->SetOffset(c.scrollX, 0);
        if (c.follow)
            r.report->ShowLastRow();
        else
            r.report->GoToRow(r.report->GetItemCount() - 2);
        list->Redraw();
        for (int rows : c.bursts) {
            const std::uint64_t renders = list->RenderedRows();
            const std::uint64_t filled = list->FilledPixels();
            grow(rows);
            const int drawn = static_cast<int>(list->RenderedRows() - renders);
            EXPECT_LE(drawn, std::min(rows, page + 1));
            // The background of the rows drawn (and of the foot's; in lock
            // mode of the empty rows below them too), once.
            const int band = c.follow ? drawn + 1 : page + 1;
            EXPECT_LE(list->FilledPixels() - filled, pageWidth() * static_cast<std::uint64_t>(band * rowHeight))
                << "after " << rows << " new rows";
            EXPECT_TRUE(drawnWhole()) << "after " << rows << " new rows";
        }
    }
    // The buffer keeps one drawing context: bursts open none of their own
    // (reading the picture ends the context; the next burst opens it anew).
    r.report->SetFollowLastRow(true);
    r.report->ShowLastRow();
    const std::uint64_t contexts = list->BufferContexts();
    const std::uint64_t renders = list->Renders();
    for (int burst = 0; burst < 5; ++burst)
        grow(3);
    EXPECT_EQ(list->Renders() - renders, 5u);
    EXPECT_LE(list->BufferContexts() - contexts, 1u) << "contexts on the buffer over five bursts";
    EXPECT_TRUE(drawnWhole());

    // A page drawn whole fills each of its pixels once.
    const std::uint64_t filled = list->FilledPixels();
    list->Redraw();
    EXPECT_LE(list->FilledPixels() - filled, pageWidth() * static_cast<std::uint64_t>((page + 1) * rowHeight));
}

TEST(ReportCtrl, KeysAndClicksTellTheFrameTheCursorCtrlUpDownGoToTheMenu)
{
    Report r;
    CommandRecorder moved(r.frame.Get(), wxEVT_LIST_ITEM_SELECTED);
    SendMouse(r.report->List(), wxEVT_LEFT_DOWN, wxPoint(100, 2 * 20 + 5));
    WaitUntil([&] { return moved.Count() == 1; });
    ASSERT_EQ(moved.Count(), 1u);
    EXPECT_EQ(r.report->GetCursor(), 2);

    PressKey(r.report->List(), WXK_DOWN, 0, wxMOD_SHIFT);
    PressKey(r.report->List(), WXK_DOWN, 0, wxMOD_SHIFT);
    WaitUntil([&] { return moved.Count() == 3; });
    int from = -1, to = -1;
    ASSERT_TRUE(r.report->GetSelection(from, to));
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);

    r.report->List()->LeaveCtrlUpDownToMenu(true);
    PressKey(r.report->List(), WXK_UP, 0, wxMOD_CONTROL);
    EXPECT_EQ(r.report->GetCursor(), 4) << "Ctrl+Up is the menu's";
    PressKey(r.report->List(), WXK_PAGEDOWN, 0, wxMOD_CONTROL);
    EXPECT_EQ(r.report->GetCursor(), 4 + r.report->GetRowsPerPage() - 1) << "Ctrl+PgDn stays the list's";
    ASSERT_TRUE(r.report->GetSelection(from, to));
    EXPECT_EQ(to, 4) << "a Ctrl move leaves the selection";
    r.report->List()->LeaveCtrlUpDownToMenu(false);
    PressKey(r.report->List(), WXK_UP, 0, wxMOD_CONTROL);
    EXPECT_EQ(r.report->GetCursor(), 3 + r.report->GetRowsPerPage() - 1);
}

TEST(ReportCtrl, TheContextMenuAsksTheListsOwnFrame)
{
    Report r;
    CommandRecorder asks(r.frame.Get(), {wxEVT_SET_TIME_MARKER, wxEVT_CLEAR_TIME_MARKER, wxEVT_COPY_AS_REGION});
    r.report->SetCursor(6);
    r.report->List()->RunMenuCommand(QvxReportList::SetTimeMarkerId());
    r.report->List()->RunMenuCommand(QvxReportList::CopyAsRegionId());
    r.report->List()->RunMenuCommand(QvxReportList::ClearTimeMarkerId());
    WaitUntil([&] { return asks.Count() == 3; });
    ASSERT_EQ(asks.Count(), 3u);
    EXPECT_EQ(asks.Commands()[0].type, wxEVT_SET_TIME_MARKER);
    EXPECT_EQ(asks.Commands()[0].intValue, 6);
    EXPECT_EQ(asks.Commands()[1].type, wxEVT_COPY_AS_REGION);
    EXPECT_EQ(asks.Commands()[2].type, wxEVT_CLEAR_TIME_MARKER);

    r.report->List()->RunMenuCommand(QvxReportList::StartSelectionId());
    r.report->SetCursor(9);
    r.report->List()->RunMenuCommand(QvxReportList::EndSelectionId());
    int from = -1, to = -1;
    ASSERT_TRUE(r.report->GetSelection(from, to));
    EXPECT_EQ(from, 6);
    EXPECT_EQ(to, 9);
}

TEST(ReportCtrl, DraggingAColumnBorderResizesHeaderAndListAlike)
{
    Report r;
    QvxReportHeader* header = r.report->Header();
    const int border = r.report->GetColumnWidth(0);
    SendMouse(header, wxEVT_LEFT_DOWN, wxPoint(border, 5));
    EXPECT_EQ(header->DragColumn(), 0);
    SendMouse(header, wxEVT_MOTION, wxPoint(border + 40, 5), wxMOD_NONE);
    EXPECT_EQ(r.report->GetColumnWidth(0), border + 40);
    SendMouse(header, wxEVT_MOTION, wxPoint(-50, 5));
    EXPECT_EQ(r.report->GetColumnWidth(0), border + 40) << "no width of 0 or less";
    SendMouse(header, wxEVT_LEFT_UP, wxPoint(-50, 5));
    EXPECT_EQ(header->DragColumn(), -1);
    EXPECT_EQ(r.report->GetColumnWidths().BeforeFirst(':'), wxString::Format("%d", border + 40));
    r.report->SetColumnWidth(13, 5);
    EXPECT_EQ(r.report->GetColumnCount(), 13);
}

TEST(ReportCtrl, RowsShowStripesRegionsAndTheCursorButNothingPastTheEnd)
{
    Report r(0);
    const int count = r.report->GetItemCount();
    ASSERT_LT(count, r.report->GetRowsPerPage()) << "rows past the end are on the page";
    r.report->SetCursor(8);
    r.rows->SetTimeMarker(2);
    r.report->Redraw();
    const int x = r.report->GetColumnWidth(0) + 60; // inside "Number", right of its text
    // Rows 0 and 1: the stripes; rows 2 and 3 lie in the region (2500..3500 ns).
    EXPECT_EQ(r.ListPixel(x, 0 * 20 + 10), wxColour(255, 255, 255));
    EXPECT_EQ(r.ListPixel(x, 1 * 20 + 10), wxColour(248, 248, 255));
    EXPECT_NE(r.ListPixel(x, 2 * 20 + 10), wxColour(255, 255, 255));
    EXPECT_NE(r.ListPixel(x, 3 * 20 + 10), wxColour(248, 248, 255));
    // Rows past the end keep their stripes although the region lies "there" by time 0.
    qvx::common::Region everything{};
    everything.Set(0, INT64_MAX, 1);
    r.server.Info().SetRegion(1, everything);
    r.report->Redraw();
    EXPECT_EQ(r.ListPixel(x, count * 20 + 10), (count & 1) ? wxColour(248, 248, 255) : *wxWHITE);
    EXPECT_EQ(r.ListPixel(x, (count + 1) * 20 + 10), (count & 1) ? *wxWHITE : wxColour(248, 248, 255));
    // The record grows into the page: the row that was past the end is read
    // anew at the next render and shows its event in the region's tint.
    r.server.AppendData(0, 'n', 300000000, 0x25, 0x21);
    r.report->SetItemCount(count + 1);
    r.report->Redraw();
    EXPECT_NE(r.ListPixel(x, count * 20 + 10), (count & 1) ? wxColour(248, 248, 255) : *wxWHITE);
    r.server.Info().SetRegion(1, qvx::common::Region{});
    r.report->SelectAll();
    r.report->Redraw();
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("report_rows").empty());
}
