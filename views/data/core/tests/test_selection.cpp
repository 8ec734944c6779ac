/*
 * Checks what a selection between two log events gives the views that show it: ordered ends,
 * inclusive membership, byte counts per view, time regions and status texts. Bare events with a
 * number and a time are enough for order and regions. Counting needs a record behind the events,
 * so those tests append data to a TestServer and select between the events it hands back. In the
 * counts, view 0 is input A, view 1 is input B and view 2 is both.
 */
#include "viewer/frame/core/ViewLanguage.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/Selection.h"
#include "views/data/core/SelectionRegion.h"
#include "views/data/core/StatusTexts.h"
#include "views/data/core/ViewBytes.h"

#include <gtest/gtest.h>
#include <wx/init.h>

using namespace qvx::app::dataview;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

LogEvent Event(std::uint32_t number, std::uint64_t ns = 0)
{
    LogEvent e;
    e.SetNumber(number);
    e.SetTimestamp(ns);
    return e;
}

} // namespace

TEST(Selection, EndsSwapWhenTheEndPassesTheStart)
{
    Selection s;
    EXPECT_FALSE(s.IsComplete());
    EXPECT_FALSE(s.Contains(Event(0)));
    s.SetStart(Event(10));
    EXPECT_TRUE(s.IsComplete());
    s.SetEnd(Event(20));
    EXPECT_EQ(s.Start().Number(), 10u);
    EXPECT_EQ(s.End().Number(), 20u);
    // The former end, 20, is gone: the range is now 5 to 10, both included.
    s.SetEnd(Event(5)); // the old start becomes the end
    EXPECT_EQ(s.Start().Number(), 5u);
    EXPECT_EQ(s.End().Number(), 10u);
    EXPECT_TRUE(s.Contains(Event(5)));
    EXPECT_TRUE(s.Contains(Event(10)));
    EXPECT_FALSE(s.Contains(Event(11)));
    // Number 7 lies inside 5 to 10, so only the type can keep this event out.
    LogEvent none = Event(7);
    none.SetType(qvx::common::EventNone);
    EXPECT_FALSE(s.Contains(none));
    s.Clear();
    EXPECT_FALSE(s.IsComplete());
    EXPECT_EQ(s.Start().Number(), 5u) << "a clear keeps the times of the last selection";
}

TEST(Selection, TheCountIsTheViewsBytesBetweenTheEndsWhateverInputTheEndsAreOf)
{
    TestServer server;
    // A0 B0 A1 A2 B1 A3 B2 B3 A4
    const int inputs[] = {0, 1, 0, 0, 1, 0, 1, 1, 0};
    std::vector<LogEvent> e;
    for (int i = 0; i < 9; ++i)
        e.push_back(server.AppendData(inputs[i], 'x', 10u * i + 10));
    struct Case {
        int start;
        int end;
        std::uint64_t a;
        std::uint64_t b;
        std::uint64_t ab;
    };
    // Start and end are indices into `e`: 3 to 6 is A2 B1 A3 B2, thus two of A, two of B and four
    // together.
    const Case cases[] = {
        {0, 8, 5, 4, 9}, // the whole record
        {1, 7, 3, 4, 7}, // both ends of input B: in view A still the A bytes between them
        {2, 5, 3, 1, 4}, {4, 4, 0, 1, 1}, // one B byte
        {6, 7, 0, 2, 2}, // only B bytes: none of view A
        {3, 6, 2, 2, 4},
    };
    for (const Case& c : cases) {
        Selection s;
        s.SetStart(e[c.start]);
        s.SetEnd(e[c.end]);
        EXPECT_EQ(SelectedCount(s, 0), c.a) << c.start << ".." << c.end;
        EXPECT_EQ(SelectedCount(s, 1), c.b) << c.start << ".." << c.end;
        EXPECT_EQ(SelectedCount(s, 2), c.ab) << c.start << ".." << c.end;
    }
    EXPECT_EQ(ViewBytesBefore(e[4], 0), 3u) << "B1 lies before A3";
    // No selection counts 0, whereas a start and an end on the same event count 1.
    EXPECT_EQ(SelectedCount(Selection(), 2), 0u);
}

TEST(Selection, RegionsOfTheSelection)
{
    Selection s;
    EXPECT_EQ(SelectionRegion(s, false, 9600, 10.0 / 9600), std::nullopt) << "nothing without a selection";
    s.SetStart(Event(1, 5000000));
    s.SetEnd(Event(9, 9000000));
    const auto plain = SelectionRegion(s, false, 9600, 10.0 / 9600);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->start, 5000000);
    EXPECT_EQ(plain->end, 9000000);
    // 9600 bit/s, 10 bits a character: back by 1,041,666 ns less half a bit (52,083 ns).
    const auto frame = SelectionRegion(s, true, 9600, 10.0 / 9600);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->start, 5000000 - 1041666 + 52083);
    // The end moves on by the half bit alone, to 9,052,083 ns; the start above is 4,010,417 ns.
    EXPECT_EQ(frame->end, 9000000 + 52083);
    // A selection at the start of the record: never below 0.
    s.SetStart(Event(0, 100));
    // 100 ns less a character plus half a bit would be -989,483 ns.
    s.SetEnd(Event(9, 9000000));
    const auto early = SelectionRegion(s, true, 9600, 10.0 / 9600);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->start, 0);
    // Without a bit rate there is no character length to go back by, so the plain times come out.
    const auto noRate = SelectionRegion(s, true, 0, 0.0);
    ASSERT_TRUE(noRate);
    EXPECT_EQ(noRate->start, 100);
    EXPECT_EQ(noRate->end, 9000000);
}

TEST(Selection, StatusTexts)
{
    LogEvent e = Event(3, 1500000000);
    e.SetType(0);
    // 1234 is 4 * 256 + 210, hence 04D2; with 1 as the last argument the same position is decimal,
    // padded to eight digits.
    EXPECT_EQ(PositionStatusText(e, 1234, 0), "Pos: 0000:04D2 Time: 1.5s");
    EXPECT_EQ(PositionStatusText(e, 1234, 1), "Pos: 00001234 Time: 1.5s");
    e.SetType(qvx::common::EventNone);
    EXPECT_EQ(PositionStatusText(e, 1234, 1), "Invalid");

    TestServer server;
    const LogEvent a = server.AppendData(0, 'x', 1000);
    server.AppendData(1, 'x', 2000);
    const LogEvent c = server.AppendData(0, 'x', 3500);
    Selection s;
    EXPECT_EQ(SelectionStatusText(s, 0), "");
    s.SetStart(a);
    s.SetEnd(c);
    // 3500 - 1000 ns is 2.5us; the byte of input B in between counts in view 2 but not in view 0.
    EXPECT_EQ(SelectionStatusText(s, 0), "Selected time: 2.5us, Count: 2");
    EXPECT_EQ(SelectionStatusText(s, 2), "Selected time: 2.5us, Count: 3");
}

// -l 2: the status line of a German window speaks German.
TEST(Selection, StatusTextsInGerman)
{
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    ASSERT_TRUE(qvx::app::LoadViewTexts(true));
    LogEvent e = Event(3, 1500000000);
    e.SetType(0);
    EXPECT_EQ(PositionStatusText(e, 1234, 0), "Pos: 0000:04D2 Zeit: 1.5s");
    e.SetType(qvx::common::EventNone);
    EXPECT_EQ(PositionStatusText(e, 1234, 0), "Ung\xC3\xBCltig");
    TestServer server;
    Selection s;
    s.SetStart(server.AppendData(0, 'x', 1000));
    s.SetEnd(server.AppendData(0, 'x', 3500));
    EXPECT_EQ(SelectionStatusText(s, 0), "Gew\xC3\xA4hlte Zeit: 2.5us, Anzahl: 2");
    // Back to the other texts, or tests run later in this process would meet the German ones.
    ASSERT_TRUE(qvx::app::LoadViewTexts(false));
}
