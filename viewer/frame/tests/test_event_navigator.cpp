/*
 * Checks how a navigator finds events in a recorded log: stepping through a view filter, looking
 * up the n-th data byte of a view by linear, binary and near search, and finding the last event at
 * or before a time. A TestServer supplies the event array, and two fixtures fill it with known
 * contents: eight mixed events that can be traced by hand, and a thousand read through a 64-item
 * window. The current event is the state shared between calls: steps start from it and most finds
 * move it, but the binary number search leaves it alone. Searches given a LogInfo have to agree
 * with those without one.
 */
#include "viewer/frame/core/EventAtTime.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qvx::app;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// 0 A@100  1 line@150  2 B@200  3 gap@250  4 A@300  5 B@400  6 line@450  7 A@500
struct Record : ::testing::Test {
    TestServer server;

    // Event numbers follow from the order of these calls, and the expected numbers in the tests
    // are written against them. An event inserted in the middle shifts those behind it.
    void SetUp() override
    {
        server.AppendData(0, 'a', 100);
        server.AppendLineState(0xFF, 0x01, 150);
        server.AppendData(1, 'b', 200);
        // The gap marker gets only a type and a time. Its data counts therefore read 0, which a
        // number search must not mistake for data number 0.
        LogEvent gap;
        gap.SetType(qvx::common::EventGap);
        gap.SetTimestamp(250);
        server.Append(gap);
        server.AppendData(0, 'c', 300);
        server.AppendData(1, 'd', 400);
        server.AppendLineState(0xFF, 0x03, 450);
        server.AppendData(0, 'e', 500);
    }

    // Each find becomes the current event, so the loop moves on by itself until an invalid event
    // ends it. Afterwards the navigator stands at the last find, and a second run needs SetCurrent
    // first.
    std::vector<std::uint32_t> Forward(EventNavigator& n)
    {
        std::vector<std::uint32_t> found;
        for (LogEvent e = n.FindNext(); e.IsValid(); e = n.FindNext())
            found.push_back(e.Number());
        return found;
    }
    std::vector<std::uint32_t> Backward(EventNavigator& n)
    {
        std::vector<std::uint32_t> found;
        for (LogEvent e = n.FindPrevious(); e.IsValid(); e = n.FindPrevious())
            found.push_back(e.Number());
        return found;
    }
    // Returns a copy of event i, which has to exist because the result of the lookup is
    // dereferenced unchecked.
    LogEvent At(std::uint32_t i) { return *server.Events().At(i); }
};

using Numbers = std::vector<std::uint32_t>;

} // namespace

TEST_F(Record, StepsThroughEachViewFilterFromTheFirstToTheNewestEventAndBack)
{
    struct Case {
        int view;
        Numbers events;
    };
    // View 0 takes A bytes, 1 B bytes, 2 both, 3 line states and 7 everything. The gap marker at
    // event 3 also passes the three data views, but not the line state view.
    const Case cases[] = {
        {0, {0, 3, 4, 7}}, {1, {2, 3, 5}}, {2, {0, 2, 3, 4, 5, 7}}, {3, {1, 6}}, {7, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        EventNavigator navigator(&server.Events(), c.view);
        EXPECT_EQ(Forward(navigator), c.events) << "view " << c.view << ": a fresh navigator starts at event 0";
        navigator.SetCurrent(EventNavigator::None());
        EXPECT_EQ(Forward(navigator), c.events) << "view " << c.view << ": after a reset too";

        navigator.SetCurrent(At(7));
        const Numbers back = Backward(navigator);
        Numbers expected(c.events.rbegin(), c.events.rend());
        // The way back starts before the current event, so event 7 itself is not found again: view
        // 0 gives 4, 3, 0. View 1 does not contain event 7 and keeps its whole list, 5, 3, 2.
        if (!expected.empty() && expected.front() == 7)
            expected.erase(expected.begin());
        EXPECT_EQ(back, expected) << "view " << c.view << ": back to the first event, event 0 included";
    }
}

TEST_F(Record, ANavigatorWithNothingCurrentHasNoPrevious)
{
    EventNavigator navigator(&server.Events(), 7);
    EXPECT_FALSE(navigator.FindPrevious().IsValid());
    // Event 0 has nothing before it, and the failed step must leave it current.
    navigator.SetCurrent(At(0));
    EXPECT_FALSE(navigator.FindPrevious().IsValid());
    EXPECT_EQ(navigator.Current().Number(), 0u);
}

TEST_F(Record, FindsEveryDataNumberLinearlyAndBinaryWithAndWithoutTheIndex)
{
    struct Case {
        int view;
        std::uint32_t number;
        std::uint32_t event;
    };
    // Data numbers: A 0,1,2 at 0,4,7; B 0,1 at 2,5; A+B 0..4 at 0,2,4,5,7.
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 4}, {0, 2, 7}, {1, 0, 2}, {1, 1, 5}, {2, 0, 0}, {2, 1, 2}, {2, 2, 4}, {2, 3, 5}, {2, 4, 7},
    };
    const qvx::common::LogInfo* indexed = &server.Info();
    // A null info makes the navigator search without the index table. The cast gives both elements
    // one type, without which the type of the braced list could not be deduced.
    for (const qvx::common::LogInfo* info : {static_cast<const qvx::common::LogInfo*>(nullptr), indexed}) {
        for (const auto& c : cases) {
            // The navigator's own view is 7 while the search names another one, so the number must
            // be counted in the view passed to the call.
            EventNavigator navigator(&server.Events(), 7, info);
            const LogEvent linear = navigator.FindByNumber(c.number, c.view);
            EXPECT_EQ(linear.Number(), c.event) << c.view << "/" << c.number << (info ? " indexed" : "");
            EXPECT_EQ(navigator.Current().Number(), c.event);

            EventNavigator binary(&server.Events(), 7, info);
            const LogEvent found = binary.FindByNumberBinary(c.number, c.view);
            ASSERT_TRUE(found.IsValid()) << c.view << "/" << c.number;
            EXPECT_EQ(found.Number(), c.event) << "binary " << c.view << "/" << c.number << (info ? " indexed" : "");
            EXPECT_FALSE(binary.HasCurrent()) << "the binary search leaves current as it was";

            EventNavigator back(&server.Events(), 7, info);
            // Event 7 is itself the answer for A number 2, so the backward search has to test the
            // current event before it steps away.
            back.SetCurrent(At(7));
            EXPECT_EQ(back.FindBackward(c.number, c.view).Number(), c.event);

            // From nothing current, from either end and from the gap marker.
            for (const LogEvent& from : {EventNavigator::None(), At(0), At(7), At(3)}) {
                EventNavigator near(&server.Events(), 7, info);
                near.SetCurrent(from);
                EXPECT_EQ(near.FindByNumberNear(c.number, c.view).Number(), c.event)
                    << "near " << c.view << "/" << c.number << " from " << int(from.Type()) << "@" << from.Number();
                EXPECT_EQ(near.Current().Number(), c.event);
            }
        }
    }
}

TEST_F(Record, NumbersThatAreNotThere)
{
    EventNavigator navigator(&server.Events(), 2);
    navigator.SetCurrent(At(4));
    // Line states have no data number, so view 3 finds nothing even for number 0, and neither do 4
    // and -1.
    for (int view : {3, 4, -1})
        EXPECT_FALSE(navigator.FindByNumber(0, view).IsValid()) << view;
    EXPECT_FALSE(navigator.FindByNumber(99, 2).IsValid());
    EXPECT_EQ(navigator.Current().Number(), 4u) << "a miss leaves current where it was";
    EXPECT_FALSE(navigator.FindByNumberBinary(0, 3).IsValid());
    // The binary search can end on an event with another number, so a valid result does not prove
    // a match. A caller that needs the exact number has to compare it.
    const LogEvent neighbour = navigator.FindByNumberBinary(99, 0);
    ASSERT_TRUE(neighbour.IsValid()) << "a number past the last gives a neighbour";
    EXPECT_EQ(neighbour.Type(), qvx::common::EventDataA);
    // The gap marker passes the data filters but carries no data number.
    EventNavigator fromGap(&server.Events(), 2);
    fromGap.SetCurrent(At(3));
    EXPECT_FALSE(fromGap.FindByNumber(0, 2).IsValid()) << "never the gap at event 3, whose counts read 0";
}

TEST(EventNavigator, ANearSearchReadsOnlyTheEventsUpToItsTargetInASparseView)
{
    qvx::testing::TestServerOptions options;
    // Room for 2^19 = 524,288 events, as the loop below appends 300,000.
    options.capacity = 1u << 19;
    TestServer server(options);
    // One B byte per 99 A bytes: 3,000 B bytes among 300,000 events, so the
    // index table's first row (from event 0) serves every B number.
    for (std::uint32_t i = 0; i < 300000; ++i)
        server.AppendData(i % 100 == 50 ? 1 : 0, 'x', 10u * i + 10);
    // B number k sits at event 100 * k + 50, so event 290050 holds number 2900. The limits follow
    // from the distance: number 2901 is 100 events ahead, 2999 is 9,900 ahead, and 2880 is 2,000
    // back with 100 to spare.
    struct Case {
        std::uint32_t from; // the current event (a B byte)
        std::uint32_t number; // the B number searched
        std::uint64_t atMost; // events read
    };
    // The budget for a distant target is the whole near scan plus 4,000 reads, enough for 40
    // probes that each walk the 100 events from one B byte to the next.
    const std::uint64_t far = EventNavigator::kNearScanEvents + 40 * 100;
    const Case cases[] = {
        {290050, 2901, 100}, // the next byte
        {290050, 2880, 2100}, // twenty bytes back
        {290050, 2999, 9900}, {50, 1, 100}, {290050, 10, far}, // far away: a bounded scan, then a binary search
        {50, 2990, far},
    };
    for (const Case& c : cases) {
        EventNavigator navigator(&server.Events(), 1, &server.Info());
        navigator.SetCurrent(*server.Events().At(c.from));
        const LogEvent found = navigator.FindByNumberNear(c.number, 1);
        // ViewIndex(true) is the number among the B bytes alone; ViewIndex(false) counts A and B
        // together.
        EXPECT_EQ(found.ViewIndex(true), c.number);
        EXPECT_EQ(found.Type(), 1);
        EXPECT_LE(navigator.EventsRead(), c.atMost) << c.from << " -> " << c.number;
    }
    EventNavigator navigator(&server.Events(), 1, &server.Info());
    EXPECT_FALSE(navigator.FindByNumberNear(3000, 1).IsValid()) << "the view has 3,000 bytes";
    // The B numbers end at 2999, so 3000 has to be turned down without reading a single event.
    EXPECT_EQ(navigator.EventsRead(), 0u);
}

TEST_F(Record, FindsTheLastEventAtOrBeforeATimeTheNewestIncluded)
{
    struct Case {
        std::uint64_t ns;
        std::uint32_t event;
    };
    // The time search does not filter by view: although view 0 is passed, 150 gives the line state
    // at event 1 and 449 the B byte at event 5. A time before the record, such as 99, gives event
    // 0 rather than nothing.
    const Case cases[] = {{0, 0},   {99, 0},  {100, 0}, {149, 0}, {150, 1},
                          {449, 5}, {450, 6}, {499, 6}, {500, 7}, {1000000, 7}};
    for (const auto& c : cases) {
        EventNavigator navigator(&server.Events(), 0);
        const LogEvent e = navigator.FindByTime(c.ns, 0);
        EXPECT_EQ(e.Number(), c.event) << c.ns;
        EXPECT_EQ(navigator.Current().Number(), c.event);
    }
}

// A record read through a small window, as a view reads a long one: event n
// at 1000 + 10 * (n / 3) ns (three events a time); A data, but B bytes at
// every fifth event and 400 line states from 400 on (longer than a probe's
// first run of events).
struct WindowedRecord : ::testing::Test {
    static constexpr std::uint32_t kEvents = 1000;
    static constexpr std::uint32_t kWindow = 64;
    TestServer server;
    std::unique_ptr<EventNavigator::EventArray> reader;

    void SetUp() override
    {
        for (std::uint32_t n = 0; n < kEvents; ++n) {
            // Integer division gives three neighbours one time: events 0 to 2 get 1000 and 3 to 5
            // get 1010. Event 999 is alone at 4330.
            const std::uint64_t ns = 1000 + 10 * (n / 3);
            // This test comes first, so multiples of five from 400 to 799 become line states too,
            // and the B bytes pause between events 395 and 800.
            if (n >= 400 && n < 800)
                server.AppendLineState(0xFF, static_cast<std::uint8_t>(n), ns);
            else
                server.AppendData(n % 5 == 0 ? 1 : 0, static_cast<std::uint16_t>(n & 0xFF), ns);
        }
        // The reader is a copy with a window of its own. At 64 items, events 63 and 64 fall on
        // different sides of an edge, which the time cases below aim at.
        reader = std::make_unique<EventNavigator::EventArray>(server.Events());
        reader->SetWindowItems(kWindow);
        reader->Open();
    }
    // Puts the window around event n: where the view's page is.
    void PlaceWindowAt(std::uint32_t n)
    {
        // Reading an event brings the window over it. The bounds are noted so that a test can tell
        // later whether a search has moved it.
        reader->At(n);
        first = reader->WindowFirst();
        end = reader->WindowEnd();
    }
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

TEST_F(WindowedRecord, ATimeSearchFindsTheLastEventAtOrBeforeItAndMovesNoWindow)
{
    struct Case {
        std::uint64_t ns;
        std::uint32_t event;
    };
    // The times can be worked back to events: 1210 is 1000 + 10 * 21, shared by events 63 to 65,
    // so the answer is 65, while 1209 falls back to 62.
    const Case cases[] = {
        {0, 0},          {999, 0}, // before the first event
        {1000, 2},       {1005, 2},
        {1010, 5}, // equal times: the last of them
        {1200, 62},      {1209, 62},
        {1210, 65}, // 63 | 64 is a window edge
        {1419, 125},     {1420, 128}, // 127 | 128 too
        {3330, 701},     {4329, 998},
        {4330, 999}, // the newest event
        {1u << 31, 999}, {~std::uint64_t{0}, 999}, // after the last
    };
    for (std::uint32_t place : {0u, 500u, 999u}) {
        PlaceWindowAt(place);
        for (const Case& c : cases) {
            EventNavigator navigator(reader.get(), 2, &server.Info());
            const LogEvent found = navigator.FindByTime(c.ns, 2);
            EXPECT_EQ(found.Number(), c.event) << c.ns;
            EXPECT_EQ(navigator.Current().Number(), c.event) << c.ns;
            // A view reads its page through this same reader, so a search must leave the window
            // where it found it.
            EXPECT_EQ(reader->WindowFirst(), first) << c.ns << " from " << place;
            EXPECT_EQ(reader->WindowEnd(), end) << c.ns << " from " << place;
        }
    }
}

TEST_F(WindowedRecord, ABinaryNumberSearchFindsTheSameEventsThroughAnyWindow)
{
    struct Case {
        int view;
        std::uint32_t number;
        std::uint32_t event;
    };
    // B bytes at 0, 5, .. 395 (numbers 0..79), then 800, 805, .. 995 (80..119);
    // A bytes at the other events below 400 (0..319) and from 800 on (320..479).
    const Case cases[] = {
        {1, 0, 0},     {1, 1, 5},     {1, 79, 395}, {1, 80, 800},  {1, 119, 995}, {0, 0, 1},     {0, 319, 399},
        {0, 320, 801}, {0, 479, 999}, {2, 0, 0},    {2, 399, 399}, {2, 400, 800}, {2, 599, 999},
    };
    for (std::uint32_t place : {0u, 600u, 999u}) {
        for (const Case& c : cases) {
            // The window is placed anew for each case, because this test does not require a number
            // search to leave it in place.
            PlaceWindowAt(place);
            EventNavigator navigator(reader.get(), 2, &server.Info());
            const LogEvent found = navigator.FindByNumberBinary(c.number, c.view);
            EXPECT_EQ(found.Number(), c.event) << c.view << "/" << c.number << " from " << place;
            EventNavigator near(reader.get(), 2, &server.Info());
            EXPECT_EQ(near.FindByNumberNear(c.number, c.view).Number(), c.event) << c.view << "/" << c.number;
        }
    }
    // A number past the last in the view: the binary search ends at a neighbour,
    // the near search finds none.
    EventNavigator navigator(reader.get(), 2, &server.Info());
    // B numbers end at 119, which is event 995, the neighbour the search stops at.
    EXPECT_EQ(navigator.FindByNumberBinary(120, 1).Number(), 995u);
    EXPECT_FALSE(navigator.FindByNumberNear(120, 1).IsValid());
}

TEST(EventNavigator, EmptyAndOneEventRecords)
{
    TestServer server;
    // The navigator is built on an empty record and used again after the append, so it must not
    // hold on to the event count from its construction.
    EventNavigator navigator(&server.Events(), 2, &server.Info());
    EXPECT_FALSE(navigator.FindByTime(5, 2).IsValid());
    EXPECT_FALSE(navigator.FindNext().IsValid());
    EXPECT_FALSE(navigator.FindByNumberBinary(0, 2).IsValid());
    EXPECT_FALSE(navigator.FindByNumber(0, 2).IsValid());
    server.AppendData(1, 'x', 50);
    EXPECT_EQ(navigator.FindByTime(10, 2).Number(), 0u);
    EXPECT_EQ(navigator.FindByTime(50, 2).Number(), 0u);
    // A lone B byte is number 0 among the B bytes and also among A and B together.
    EXPECT_TRUE(navigator.FindByNumberBinary(0, 1).IsValid());
    EXPECT_TRUE(navigator.FindByNumberBinary(0, 2).IsValid());
}

TEST(FindEventAtTime, GivesTheLastEventAtOrBeforeTheTimeTheNewestIncluded)
{
    TestServer server;
    // An empty record gives an event of type EventNone, which tells it apart from a real event 0.
    EXPECT_EQ(FindEventAtTime(server.Events(), 5).Type(), qvx::common::EventNone);
    server.AppendData(0, 'a', 10);
    server.AppendLineState(0x01, 0x01, 20);
    server.AppendData(1, 'b', 20);
    server.AppendData(1, 'c', 30);
    // Events 1 and 2 share the time 20 and the later one wins. The time 5 lies before the first
    // event and still gives event 0.
    const std::pair<std::uint64_t, std::uint32_t> cases[] = {{25, 2}, {20, 2}, {30, 3}, {5, 0}, {1000, 3}};
    for (const auto& [ns, event] : cases)
        EXPECT_EQ(FindEventAtTime(server.Events(), ns).Number(), event) << ns;
}
