/*
 * Compares the status texts for the cursor time, a selection and a marker offset with fixed
 * strings. The events come from MakeEvent; its second argument is the time in nanoseconds and its
 * sixth the event number, from which the counts follow.
 */
#include "libqvxcommon/testing/EventMaker.h"
#include "views/event/core/StatusTexts.h"

#include <gtest/gtest.h>

using namespace qvx::app::eventview;
using qvx::testsupport::MakeEvent;

// The tests run with TZ=UTC and LC_ALL=C.
TEST(StatusTexts, CursorTimeIsTheWallClockPlusTheNanosecondsOfItsSecond)
{
    struct Case {
        std::uint32_t start;
        std::int32_t offset;
        std::uint64_t ns;
        const char* text;
    };
    // In the third case the offset of 3600 s turns 22:13:20 into 23:13:20, two whole seconds of
    // the event time make it 23:13:22, and 0.5 s remains.
    const Case cases[] = {
        {1700000000, 0, 0, "Tue Nov 14 22:13:20 2023 +0."},
        {1700000000, 0, 166, "Tue Nov 14 22:13:20 2023 +0.000000166s"},
        {1700000000, 3600, 2500000000, "Tue Nov 14 23:13:22 2023 +0.5s"},
        {0, 0, 65000, "Thu Jan  1 00:00:00 1970 +0.000065s"},
        // An unsigned start time after 2038 stays a date after 2038.
        {4000000000u, 0, 1, "Tue Oct  2 07:06:40 2096 +0.000000001s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorTimeText(c.start, c.offset, MakeEvent(0, c.ns)), c.text) << c.ns;
}

TEST(StatusTexts, SelectionAndMarkerOffset)
{
    const LogEvent a = MakeEvent(0, 1000, 'a', 0, 0, 10);
    const LogEvent b = MakeEvent(1, 2500000, 'b', 0, 0, 14);
    // Both ends count: 14 - 10 + 1 = 5.
    EXPECT_EQ(SelectionText(a, b), "Selected: 1us...2.5ms, Events: 5");
    EXPECT_EQ(SelectionText(b, a), "Selected: 1us...2.5ms, Events: 5") << "rows in either order";
    EXPECT_EQ(SelectionText(a, a), "Selected: 1us, Events: 1");
    EXPECT_EQ(MarkerOffsetText(a, b), "Marker offset: 2.499ms, Events: 5");
    EXPECT_EQ(MarkerOffsetText(b, a), "Marker offset: -2.499ms, Events: 5");
    EXPECT_EQ(MarkerOffsetText(a, a), "Marker offset: 0ns, Events: 1");
    // The largest 32-bit number: the count 4294967295 - 0 + 1 would wrap to 0 in 32 bits.
    const LogEvent far = MakeEvent(0, 0, 0, 0, 0, 4294967295u);
    EXPECT_EQ(MarkerOffsetText(MakeEvent(0, 0), far), "Marker offset: 0ns, Events: 4294967296");
}
