/*
 * Checks which bytes a page of the dump shows, how its offset moves, and how addresses, cells,
 * events and times map onto each other. Each test fills a TestServer with events, builds a
 * DumpPage on its events and record info, picks a grid and a view and compares the outcome. Views
 * 0 and 1 hold the bytes of one input, A or B, under that input's own numbering; view 2 holds both
 * in order of arrival. Cells are read after Load, FollowEnd, ShowEnd or CentreAddress, not
 * straight after a change of offset or view.
 */
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/DumpPage.h"
#include "views/data/core/ViewBytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvx::app::dataview;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// The value is 0 for the marker at a gap's start and 1 for the one at its end.
LogEvent AppendGap(TestServer& server, std::uint16_t value, std::uint64_t ns)
{
    LogEvent gap;
    gap.SetType(EventGap);
    gap.SetData(value);
    gap.SetTimestamp(ns);
    return server.Append(gap);
}

// The shown cells as text: "A3" for byte 3 of input A (its own number), "G" for a gap.
std::string Cells(const DumpPage& page)
{
    std::string text;
    for (const LogEvent& e : page.Shown()) {
        if (!text.empty())
            text += ' ';
        // Whatever is neither a gap nor of type 0 prints as B, so a line state that got into the
        // page would show up as a wrong cell.
        if (e.Type() == EventGap)
            text += 'G';
        else
            text += (e.Type() == 0 ? 'A' : 'B') + std::to_string(e.ViewIndex(true));
    }
    return text;
}

// The address of the newest byte shown and its row, or -1.
int RowOfNewestByte(const DumpPage& page)
{
    const auto& shown = page.Shown();
    // k is unsigned, so it is tested before it is lowered and the loop ends cleanly at 0; an empty
    // page falls through to -1.
    for (std::size_t k = shown.size(); k-- > 0;) {
        // The newest byte is the one whose count of earlier view bytes, plus itself, gives the
        // view's total. Gaps fail the first test but still count in k, so the row is the one on
        // the screen.
        if (IsViewByte(shown[k], page.View()) && ViewBytesBefore(shown[k], page.View()) + 1 == page.ViewCount())
            return static_cast<int>(k) / page.DataColumns();
    }
    return -1;
}

} // namespace

TEST(DumpPage, EachViewAddressesItsOwnBytes)
{
    TestServer server;
    std::uint64_t t = 0;
    // Odd rounds add a B byte too, which gives the order A0 A1 B0 A2 A3 B1 A4 A5 B2. The line
    // state after each round must be neither shown nor counted in any view.
    for (int i = 0; i < 6; ++i) {
        server.AppendData(0, static_cast<std::uint16_t>('a' + i), t += 10);
        if (i % 2 == 1)
            server.AppendData(1, static_cast<std::uint16_t>('A' + i), t += 10);
        server.AppendLineState(0xFF, static_cast<std::uint8_t>(i), t += 10);
    }
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(2, 4);
    struct Case {
        int view;
        std::uint32_t offset;
        std::string cells;
        std::uint32_t count;
        std::uint32_t lastRow;
    };
    // With 4 columns the last row starts at the newest address rounded down to a multiple of 4: 9
    // bytes end at 8, 6 bytes end at 5 and give 4, 3 bytes end at 2 and give 0. Offset 3 in view 2
    // is its fourth byte, A2; offset 6 in view 0 is just past the end and shows nothing.
    const Case cases[] = {
        {0, 0, "A0 A1 A2 A3 A4 A5", 6, 4}, {1, 0, "B0 B1 B2", 3, 0}, {2, 0, "A0 A1 B0 A2 A3 B1 A4 A5", 9, 8},
        {2, 3, "A2 A3 B1 A4 A5 B2", 9, 8}, {0, 6, "", 6, 4},
    };
    for (const Case& c : cases) {
        page.SetView(c.view);
        page.SetOffset(c.offset);
        page.Load();
        EXPECT_EQ(Cells(page), c.cells) << "view " << c.view << " offset " << c.offset;
        EXPECT_EQ(page.ViewCount(), c.count);
        EXPECT_EQ(page.LastRowStart(), c.lastRow);
    }
}

TEST(DumpPage, FollowingTheEndKeepsTheNewestByteOnTheBottomRow)
{
    TestServer server;
    DumpPage page(server.Events(), server.Info());
    // Three rows of 4 make 12 cells, so the first 10 bytes all fit.
    page.SetGrid(3, 4);
    page.SetView(0);
    page.FollowEnd();
    EXPECT_EQ(page.Offset(), 0u) << "an empty view";
    std::uint64_t t = 0;
    for (int i = 0; i < 10; ++i)
        server.AppendData(0, 'x', t += 10);
    page.FollowEnd();
    EXPECT_EQ(page.Offset(), 0u) << "fewer bytes than cells: the offset stays 0";
    // The markers added at 20, 21 and 30 use up cells, so an offset worked out from byte counts
    // alone could push the newest byte off the page. Row 2, the bottom one, is expected at every
    // step.
    for (int n = 10; n < 40; ++n) {
        server.AppendData(0, 'x', t += 10);
        if (n == 20 || n == 21 || n == 30)
            AppendGap(server, n == 30 ? 1 : 0, t += 1);
        page.FollowEnd();
        EXPECT_EQ(RowOfNewestByte(page), 2) << n << ": " << Cells(page);
    }
    // A refill that finds the newest byte on the screen leaves the offset.
    const std::uint32_t offset = page.Offset();
    page.FollowEnd();
    EXPECT_EQ(page.Offset(), offset);

    // Auto switched on while the newest byte is on the top row of a record
    // that no longer grows: following leaves it there, showing the end moves it
    // to the bottom row.
    page.SetOffset(page.LastRowStart());
    // The 40 bytes end at address 39 and the last row starts at 36, so the newest byte is in the
    // fourth cell of row 0.
    page.FollowEnd();
    EXPECT_EQ(RowOfNewestByte(page), 0) << Cells(page);
    page.ShowEnd();
    EXPECT_EQ(RowOfNewestByte(page), 2) << Cells(page);
}

TEST(DumpPage, MovesStayWithinTheViewAndTellWhetherTheyWentBack)
{
    TestServer server;
    for (int i = 0; i < 100; ++i)
        server.AppendData(0, 'x', 10u * i + 10);
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(4, 8); // 32 cells, pages of 24
    page.SetView(0);
    // Byte 99 is in the row that starts at 96, after 12 full rows of 8.
    EXPECT_EQ(page.LastRowStart(), 96u);
    // The result says whether the offset went down. At 0 it cannot, so LineUp gives false and
    // changes nothing.
    EXPECT_FALSE(page.LineUp());
    EXPECT_EQ(page.Offset(), 0u);
    EXPECT_FALSE(page.PageDown());
    EXPECT_EQ(page.Offset(), 24u);
    EXPECT_FALSE(page.LineDown());
    EXPECT_EQ(page.Offset(), 32u);
    EXPECT_TRUE(page.PageUp());
    EXPECT_EQ(page.Offset(), 8u);
    // A page of 24 back from 8 would pass the start: the offset stops at 0, and the shorter move
    // still counts as going back.
    EXPECT_TRUE(page.PageUp());
    EXPECT_EQ(page.Offset(), 0u);
    page.SetOffset(90);
    // 90 + 24 is 114, beyond the last row's start, so the move ends at 96.
    EXPECT_FALSE(page.PageDown());
    EXPECT_EQ(page.Offset(), 96u) << "no further than the newest byte's row";
    EXPECT_FALSE(page.LineDown());
    EXPECT_EQ(page.Offset(), 96u);
    EXPECT_TRUE(page.LineUp());
    EXPECT_EQ(page.Offset(), 88u);
}

TEST(DumpPage, CentringAnAddressPutsItInTheMiddleRow)
{
    TestServer server;
    for (int i = 0; i < 2000; ++i)
        server.AppendData(1, static_cast<std::uint16_t>(i & 0xFF), 10u * i + 10);
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(16, 16);
    page.SetView(1);
    struct Case {
        std::uint32_t address;
        std::uint32_t offset;
        std::uint32_t cell;
    };
    // With 16 rows of 16 the middle row is cells 128 to 143. Address 1000 is in the row that
    // starts at 992; less 128 that gives offset 864 and cell 136. For rows nearer the start the
    // offset stays at 0 and the cell is the address itself, as with 5 and 129.
    const Case cases[] = {{5, 0, 5}, {1000, 864, 136}, {128, 0, 128}, {129, 0, 129}, {144, 16, 128}};
    for (const Case& c : cases) {
        const std::uint32_t cell = page.CentreAddress(c.address);
        EXPECT_EQ(page.Offset(), c.offset) << c.address;
        EXPECT_EQ(cell, c.cell) << c.address;
        // Byte values repeat every 256 bytes, so the byte is identified by its number in the input
        // instead.
        EXPECT_EQ(page.EventAt(cell).ViewIndex(true), c.address);
    }
}

TEST(DumpPage, GapMarkersTakeACellButNoAddress)
{
    TestServer server;
    server.AppendData(0, 'a', 10);
    server.AppendData(0, 'b', 20);
    AppendGap(server, 0, 25);
    server.AppendData(1, 'X', 27); // another input's byte: not shown in view A
    AppendGap(server, 1, 28);
    server.AppendData(0, 'c', 30);
    server.AppendData(0, 'd', 40);
    AppendGap(server, 0, 50);
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(1, 8);
    page.SetView(0);
    page.Load();
    ASSERT_EQ(Cells(page), "A0 A1 G G A2 A3 G");
    // A gap has the address of the byte after it, so cells 2, 3 and 4 share address 2. Past the
    // last byte the address is the byte count, 4, for the closing gap and the empty cell alike.
    const std::uint32_t addresses[] = {0, 1, 2, 2, 2, 3, 4, 4};
    for (std::uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(page.CellAddress(k), addresses[k]) << "cell " << k;
    // In the other direction the byte's own cell wins over the gaps that share its address.
    EXPECT_EQ(page.ShownCellOfAddress(2), 4u);
    EXPECT_EQ(page.ShownCellOfAddress(3), 5u);
    EXPECT_EQ(page.ShownCellOfAddress(4), 7u) << "the byte that would follow";
    EXPECT_EQ(page.DataByteOfCell(2).ViewIndex(true), 2u) << "a gap stands for the next byte";
    EXPECT_EQ(page.DataByteOfCell(6).ViewIndex(true), 3u) << "the last gap for the byte before it";
    EXPECT_FALSE(page.DataByteOfCell(7).IsValid());
    EXPECT_EQ(page.NearestByte(page.EventAt(6)).ViewIndex(true), 3u);
}

TEST(DumpPage, AViewChangeClampsTheOffsetAndARecordResetForgetsTheStart)
{
    TestServer server;
    // Ten line states come first, so the data starts at event 10. Every fourth data byte goes to
    // input B, which leaves 30 bytes in A and 10 in B.
    for (int i = 0; i < 10; ++i)
        server.AppendLineState(0xFF, static_cast<std::uint8_t>(i), 5u * i + 1);
    for (int i = 0; i < 40; ++i)
        server.AppendData(i % 4 == 0 ? 1 : 0, 'x', 100u + i);
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(2, 2);
    page.SetView(0);
    page.SetOffset(26);
    page.Load();
    EXPECT_EQ(Cells(page), "A26 A27 A28 A29");
    // Offset 26 is beyond view B, so SetView itself has to lower it, before any Load.
    page.SetView(1);
    EXPECT_EQ(page.Offset(), 8u) << "view B has 10 bytes: its last row starts at 8";
    page.Load();
    EXPECT_EQ(Cells(page), "B8 B9");

    page.SetView(0);
    page.SetOffset(3);
    page.Load();
    EXPECT_EQ(Cells(page), "A3 A4 A5 A6");
    // A new record without the line states at its start: the bytes sit at
    // other event numbers than the remembered start's.
    server.ResetRecord();
    for (int i = 0; i < 12; ++i)
        server.AppendData(0, 'y', 10u + i);
    // A3 was event 15 in the old record and is event 3 in the new one, so counting on from the
    // remembered start would miss A5. The test does not tell the page about the reset; the page
    // has to notice it when it loads.
    page.SetOffset(5);
    page.Load();
    EXPECT_EQ(Cells(page), "A5 A6 A7 A8");
}

TEST(DumpPage, OtherViewsEventsAndTimesLandOnTheBytesOfThisView)
{
    TestServer server;
    const LogEvent a0 = server.AppendData(0, 'a', 100);
    const LogEvent b0 = server.AppendData(1, 'B', 150);
    server.AppendData(0, 'b', 200);
    const LogEvent b1 = server.AppendData(1, 'C', 250);
    server.AppendLineState(0xFF, 1, 260);
    const LogEvent a2 = server.AppendData(0, 'c', 300);
    const LogEvent b2 = server.AppendData(1, 'D', 400);
    DumpPage page(server.Events(), server.Info());
    page.SetView(0);
    EXPECT_EQ(page.ByteForEvent(a0).Number(), a0.Number());
    // B1 is byte 1 of input B; in view A its time lands on A2, not on A1.
    EXPECT_EQ(page.ByteForEvent(b1).Number(), a2.Number());
    // These results fit a search that starts at the newest event at or before the time and goes
    // forward to the first byte of the view. For 255 it starts at the B byte of 250 and passes the
    // line state to reach A2; for 450 it starts at the last event and finds nothing.
    EXPECT_EQ(page.ByteAtTime(255).Number(), a2.Number()) << "past a line state to the view's next byte";
    EXPECT_EQ(page.ByteAtTime(350).Number(), a2.Number()) << "a byte of the view at or before the time";
    EXPECT_FALSE(page.ByteAtTime(450).IsValid()) << "no A byte after 300";
    page.SetView(1);
    EXPECT_EQ(page.ByteAtTime(120).Number(), b0.Number()) << "not the A byte at 100";
    EXPECT_EQ(page.ByteForEvent(a2).Number(), b2.Number());
    page.SetView(2);
    EXPECT_EQ(page.ByteForEvent(b1).Number(), b1.Number());
}

TEST(DumpPage, TheFirstAndLastBytesAreBytesOfTheView)
{
    TestServer server;
    DumpPage page(server.Events(), server.Info());
    page.SetView(0);
    EXPECT_FALSE(page.FirstByte().IsValid());
    EXPECT_FALSE(page.LastByte().IsValid());
    // The page was built on an empty record and is not told of the new events, so both lookups
    // must go by the record as it is when they are called.
    server.AppendLineState(0xFF, 0, 1);
    const LogEvent first = server.AppendData(0, 'a', 10);
    server.AppendData(1, 'b', 20);
    const LogEvent last = server.AppendData(0, 'c', 30);
    server.AppendData(1, 'd', 40);
    server.AppendLineState(0xFF, 1, 50);
    EXPECT_EQ(page.FirstByte().Number(), first.Number());
    EXPECT_EQ(page.LastByte().Number(), last.Number()) << "not the newest event, a line state";
    page.SetView(2);
    // Event numbers start at 0 and include line states, so the last data byte is event 4 and the
    // closing line state is event 5.
    EXPECT_EQ(page.LastByte().Number(), 4u);
}

TEST(DumpPage, RefillsReadOnlyTheEventsAroundTheShownBytesInASparseView)
{
    qvx::testing::TestServerOptions options;
    options.capacity = 1u << 19;
    TestServer server(options);
    // One B byte per 99 A bytes: view B has 3,000 bytes among 300,000 events.
    for (std::uint32_t i = 0; i < 300000; ++i)
        server.AppendData(i % 100 == 50 ? 1 : 0, 'x', 10u * i + 10);
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(4, 16);
    page.SetView(1);
    // Every refill reads the shown bytes' events, and at most a few rows'
    // worth more to reach the first of them from where the last one started.
    const std::uint64_t perRefill = (64 + 2 * 16) * 100;
    // perRefill comes to 96 bytes at 100 events each, 9,600 of the 300,000 events, so a refill
    // that walked the whole record would exceed it by far.
    page.FollowEnd();
    // EventsRead is a running total; each check subtracts the value noted before its step.
    std::uint64_t before = page.EventsRead();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(page.LineUp());
        page.Load();
        EXPECT_LE(page.EventsRead() - before, perRefill) << "line up " << i;
        before = page.EventsRead();
    }
    for (int i = 0; i < 5; ++i) {
        page.PageUp();
        page.Load();
        // PageUp moves three rows, 48 bytes, so the new start can be 4,800 events away from the
        // old one.
        EXPECT_LE(page.EventsRead() - before, perRefill + 48 * 100) << "page up " << i;
        before = page.EventsRead();
    }
    // A jump far away, then at the start of the record.
    page.CentreAddress(1500);
    EXPECT_LE(page.EventsRead() - before, qvx::app::EventNavigator::kNearScanEvents + perRefill + 40 * 100)
        << "a bounded scan, then a binary search for the far address";
    before = page.EventsRead();
    page.SetOffset(0);
    page.Load();
    EXPECT_LE(page.EventsRead() - before, perRefill + 40 * 100);
    EXPECT_EQ(page.EventAt(0).ViewIndex(true), 0u);
    EXPECT_EQ(page.EventAt(63).ViewIndex(true), 63u);
}
