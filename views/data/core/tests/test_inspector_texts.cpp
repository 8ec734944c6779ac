/*
 * Checks the texts that describe one event: its value in several notations, its position, state,
 * date and the time to the bytes before and after it. The tests append events to a TestServer and
 * pass one of them with a view to ComputeInspectorTexts; the last test calls FindViewNeighbours
 * directly to count the events it reads. The view decides which bytes are neighbours and how they
 * are numbered. Timestamps are in nanoseconds.
 */
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/InspectorTexts.h"

#include <gtest/gtest.h>

using namespace qvx::app::dataview;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// The start time is set before each test, because the date texts are built from it; a test that
// needs a record without one sets both values back to 0.
struct Record : ::testing::Test {
    TestServer server;
    InspectorTexts texts;

    void SetUp() override
    {
        // 2023-11-14 22:13:20 UTC, less an offset of an hour, plus one back.
        server.Info().SetRecordStartTime(1700000000u - 3600u);
        server.Info().SetStartTimeOffset(3600);
    }
    // Each call fills a new object, so no text can be left over from an earlier event.
    InspectorTexts Inspect(const LogEvent& event, int view)
    {
        InspectorTexts t;
        ComputeInspectorTexts(event, view, server.Events(), server.Info(), t);
        return t;
    }
};

} // namespace

TEST_F(Record, ValuesPositionAndStateOfAByte)
{
    for (int i = 0; i < 9; ++i)
        server.AppendData(0, 'x', 1000u * i + 1000);
    const LogEvent lf = server.AppendData(0, 0x0A, 10000);
    // Nine bytes come before this one, so its position, counted from 1, is 10. The decimal text is
    // also 10, but that is the value 0x0A.
    const InspectorTexts t = Inspect(lf, 0);
    EXPECT_EQ(t.position, "10 / A");
    EXPECT_EQ(t.decimal, "10");
    EXPECT_EQ(t.hex, "0A");
    EXPECT_EQ(t.ascii, "LF");
    EXPECT_EQ(t.binary, "00001010");
    EXPECT_EQ(t.state, "OK");
    EXPECT_FALSE(t.stateIsError);

    LogEvent nine;
    // 0x10A needs nine bits: the hex text grows to three digits and the binary one to twelve, four
    // for each hex digit. The byte is the first of input B, so its position is 1 although ten A
    // bytes precede it.
    nine.SetType(1);
    nine.SetData(0x10A);
    nine.SetError(3);
    nine.SetTimestamp(11000);
    const InspectorTexts b = Inspect(server.Append(nine), 1);
    EXPECT_EQ(b.position, "1 / B");
    EXPECT_EQ(b.hex, "10A");
    EXPECT_EQ(b.decimal, "266");
    EXPECT_EQ(b.ascii, "LF") << "a 9-bit value is named by its low 8 bits";
    EXPECT_EQ(b.binary, "000100001010");
    EXPECT_EQ(b.state, "Break!");
    EXPECT_TRUE(b.stateIsError);
}

TEST_F(Record, NeighboursAreTheViewsBytesAndTheFirstHasNoPrevious)
{
    const LogEvent a0 = server.AppendData(0, 'a', 1000);
    const LogEvent b0 = server.AppendData(1, 'b', 1500);
    const LogEvent a1 = server.AppendData(0, 'c', 4000);
    const LogEvent b1 = server.AppendData(1, 'd', 4250);
    struct Case {
        LogEvent event;
        int view;
        const char* previous;
        const char* next;
    };
    // The same event has other neighbours in another view. After b0 at 1500 comes a1 at 4000 in
    // view 2, 2.5us later, but b1 at 4250 in view 1, 2.75us later. a1 has no next byte in view 0,
    // since only a B byte follows it.
    const Case cases[] = {
        {a0, 0, kNoMore, "3us"}, // byte 0: no previous byte (never a wrap to the whole record)
        {a0, 2, kNoMore, "500ns"},  {b0, 2, "500ns", "2.5us"},
        {b0, 1, kNoMore, "2.75us"}, {b1, 2, "250ns", kNoMore}, // the newest byte
        {b1, 1, "2.75us", kNoMore}, {a1, 0, "3us", kNoMore},
    };
    for (const Case& c : cases) {
        const InspectorTexts t = Inspect(c.event, c.view);
        EXPECT_EQ(t.previous, c.previous) << c.event.Number() << " view " << c.view;
        EXPECT_EQ(t.next, c.next) << c.event.Number() << " view " << c.view;
    }
}

TEST_F(Record, AGapMarkerBlanksTheValuesAndMeasuresToTheBytesAroundIt)
{
    server.AppendData(0, 'a', 1000);
    LogEvent gap;
    gap.SetType(EventGap);
    gap.SetTimestamp(1200);
    const LogEvent start = server.Append(gap);
    // The same object is appended again with data 1, which makes it the marker of the gap's end.
    gap.SetData(1);
    gap.SetTimestamp(1300);
    const LogEvent end = server.Append(gap);
    server.AppendData(0, 'b', 2000);
    const InspectorTexts t = Inspect(start, 0);
    EXPECT_EQ(t.state, "Gap start!");
    EXPECT_TRUE(t.stateIsError);
    EXPECT_EQ(t.position, "");
    EXPECT_EQ(t.decimal, "XX");
    EXPECT_EQ(t.hex, "XX");
    EXPECT_EQ(t.ascii, "''");
    EXPECT_EQ(t.binary, "XXXXXXXX");
    // Both distances go to data bytes: 1200 - 1000 gives 200ns, and 2000 - 1200 gives 800ns, past
    // the end marker at 1300.
    EXPECT_EQ(t.previous, "200ns");
    EXPECT_EQ(t.next, "800ns");
    EXPECT_EQ(Inspect(end, 0).state, "Gap end!");
}

TEST_F(Record, TheDateAndTimeCarryTheNanosecondsAfterTheSecond)
{
    struct Case {
        std::uint64_t ns;
        const char* text;
    };
    // The whole seconds go into the clock time and only the rest follows the plus sign:
    // 2,000,000,001 ns moves 22:13:20 on to 22:13:22 and leaves 0.000000001s. Zeros at the end are
    // dropped, so 1,500,000 ns reads 0.0015s.
    const Case cases[] = {
        {0, "Tue Nov 14 22:13:20 2023 +0."}, // on a whole second: nothing after the point
        {1500000, "Tue Nov 14 22:13:20 2023 +0.0015s"}, // under a second: still seconds
        {2000000001, "Tue Nov 14 22:13:22 2023 +0.000000001s"},
    };
    for (const Case& c : cases) {
        const LogEvent e = server.AppendData(0, 'x', c.ns);
        EXPECT_EQ(Inspect(e, 0).dateTime, c.text) << c.ns;
    }
    // A record without a start time: the span itself is under a second.
    server.Info().SetRecordStartTime(0);
    server.Info().SetStartTimeOffset(0);
    const LogEvent e = server.AppendData(0, 'x', 2500000001);
    EXPECT_EQ(Inspect(e, 0).dateTime, "Thu Jan  1 00:00:02 1970 +0.500000001s");
}

TEST(InspectorNeighbours, AreFoundAmongTheEventsAroundTheByteInASparseView)
{
    qvx::testing::TestServerOptions options;
    options.capacity = 1u << 19;
    TestServer server(options);
    // One B byte per 99 A bytes.
    for (std::uint32_t i = 0; i < 300000; ++i)
        server.AppendData(i % 100 == 50 ? 1 : 0, 'x', 10u * i + 10);
    const std::uint32_t newestB = server.Info().GetViewLastEvent(1);
    struct Case {
        std::uint32_t event;
        int view;
        bool previous;
        bool next;
    };
    // B bytes are the events whose number ends in 50. Event 50 is therefore the first of view B
    // and has no previous byte there, though 50 A bytes come before it.
    const Case cases[] = {
        {0, 0, false, true},     {50, 1, false, true},     {newestB, 1, true, false},
        {150050, 1, true, true}, {299999, 0, true, false}, {150000, 2, true, true},
    };
    for (const Case& c : cases) {
        const LogEvent event = *server.Events().At(c.event);
        const Neighbours n = FindViewNeighbours(event, c.view, server.Events(), server.Info());
        EXPECT_EQ(n.previous.IsValid(), c.previous) << c.event;
        EXPECT_EQ(n.next.IsValid(), c.next) << c.event;
        if (c.previous) {
            // ViewIndex(true) counts within the event's own input and ViewIndex(false) over both,
            // so only view 2 passes false.
            EXPECT_EQ(n.previous.ViewIndex(c.view != 2) + 1, event.ViewIndex(c.view != 2));
        }
        if (c.next) {
            EXPECT_EQ(n.next.ViewIndex(c.view != 2), event.ViewIndex(c.view != 2) + 1);
        }
        // Neighbours in view B are 100 events away on either side, so about 200 reads find both;
        // the limit leaves a little room.
        EXPECT_LE(n.eventsRead, 250u) << c.event << " view " << c.view << ": only the events up to the neighbours";
    }
}
