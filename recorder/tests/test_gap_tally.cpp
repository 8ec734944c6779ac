/*
 * Feeds made-up event sequences to GapTally and checks the number of gaps, the time they cover and
 * the texts built from them. Take gets the events in time order and returns true when one ends a
 * gap, after which Last() describes that gap. A gap without an end is counted up to the latest
 * event.
 */
#include "recorder/GapTally.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <vector>

using qvx::app::GapTally;
using qvx::testsupport::MakeEvent;

namespace {

constexpr std::uint8_t A = qvx::common::EventDataA;
constexpr std::uint8_t G = qvx::common::EventGap;
// Event times are in nanoseconds.
constexpr std::uint64_t ms = 1000000;

TEST(GapTally, CountAndCoveredTime)
{
    struct Case {
        const char* what;
        std::vector<qvx::common::LogEvent> events;
        std::uint64_t count;
        std::uint64_t covered;
        int ended; // gaps reported as they end
    };
    // A gap event with value 0 opens a gap and one with another value closes it. In 'two' the gaps
    // run from 2 to 3 ms and from 10 to 20 ms: 1 + 10 = 11 ms.
    const Case cases[] = {
        {"none", {MakeEvent(A, 1 * ms), MakeEvent(A, 2 * ms)}, 0, 0, 0},
        {"one",
         {MakeEvent(A, 1 * ms), MakeEvent(G, 2 * ms, 0), MakeEvent(G, 7 * ms, 3), MakeEvent(A, 8 * ms)},
         1,
         5 * ms,
         1},
        {"two",
         {MakeEvent(G, 2 * ms, 0), MakeEvent(G, 3 * ms, 1), MakeEvent(A, 4 * ms), MakeEvent(G, 10 * ms, 0),
          MakeEvent(G, 20 * ms, 2)},
         2,
         11 * ms,
         2},
        {"open to the last event", {MakeEvent(G, 2 * ms, 0), MakeEvent(A, 9 * ms)}, 1, 7 * ms, 0},
        {"a second start belongs to the open gap",
         {MakeEvent(G, 2 * ms, 0), MakeEvent(G, 4 * ms, 0), MakeEvent(G, 6 * ms, 1)},
         1,
         4 * ms,
         1},
        {"an end without its start runs from the event before",
         {MakeEvent(A, 1 * ms), MakeEvent(G, 3 * ms, 5)},
         1,
         2 * ms,
         1},
    };
    for (const Case& c : cases) {
        GapTally tally;
        int ended = 0;
        for (const auto& event : c.events) {
            ended += tally.Take(event) ? 1 : 0;
        }
        EXPECT_EQ(tally.Count(), c.count) << c.what;
        EXPECT_EQ(tally.CoveredNs(), c.covered) << c.what;
        EXPECT_EQ(ended, c.ended) << c.what;
        // The summary is empty exactly when there was no gap.
        EXPECT_EQ(tally.SummaryText().empty(), c.count == 0) << c.what;
    }
}

TEST(GapTally, Texts)
{
    GapTally tally;
    tally.Take(MakeEvent(G, 1250 * ms, 0));
    ASSERT_TRUE(tally.Take(MakeEvent(G, 1500 * ms, 30)));
    EXPECT_EQ(GapTally::GapText(tally.Last()), "gap at 1.25s: 250ms without data");
    EXPECT_EQ(tally.SummaryText(), "The analyzer lost data: 1 gap covers 250ms of the recording");
    // Opens a second gap that never ends. The data event at 4000 ms extends it to 1000 ms, and
    // with the first 250 ms that makes 1.25s.
    tally.Take(MakeEvent(G, 3000 * ms, 0));
    tally.Take(MakeEvent(A, 4000 * ms));
    EXPECT_EQ(tally.SummaryText(), "The analyzer lost data: 2 gaps cover 1.25s of the recording");
}

} // namespace
