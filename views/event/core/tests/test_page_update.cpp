// What a grown record redraws of the list's page, and how often new events
// may repaint it.
#include "views/event/core/PageUpdate.h"
#include "views/event/core/RepaintPacer.h"

#include <gtest/gtest.h>

using namespace qvx::app::eventview;
using namespace std::chrono_literals;

TEST(PageUpdate, OnlyTheNewRowsAndThoseScrolledInAreDrawnAgain)
{
    struct Case {
        const char* what;
        int drawnTop, drawnCount, top, count;
        bool whole;
        int shift, firstRow;
        int pageRows = 10;
    };
    // Mostly a page of 10 rows (9 whole ones and the one cut off at its foot).
    const Case cases[] = {
        {"nothing new", 100, 200, 100, 200, false, 0, 10},
        {"lock: new rows below the page", 100, 200, 100, 300, false, 0, 10},
        {"lock: the page was not full, two rows come in", 0, 5, 0, 7, false, 0, 5},
        {"lock: the page fills up and more", 0, 5, 0, 50, false, 0, 5},
        {"auto: one new row", 91, 100, 92, 101, false, 1, 8},
        {"auto: three new rows", 91, 100, 94, 103, false, 3, 6},
        {"auto: nine new rows, one row stays", 91, 100, 100, 109, false, 9, 0},
        {"auto: a page of new rows", 91, 100, 101, 110, true, 0, 0},
        {"auto: many pages of new rows", 91, 100, 5000, 5009, true, 0, 0},
        {"auto: the first rows of a record", 0, 0, 0, 4, false, 0, 0},
        {"a shrinking record", 90, 100, 0, 3, true, 0, 0},
        {"the top row went up", 50, 100, 40, 100, true, 0, 0},
        {"the page scrolled down without new rows", 50, 100, 52, 100, false, 2, 8},
        {"no page", 0, 10, 0, 20, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PageUpdate update = PlanPageUpdate(c.drawnTop, c.drawnCount, c.top, c.count, c.pageRows);
        EXPECT_EQ(update.whole, c.whole) << c.what;
        if (update.whole)
            continue;
        EXPECT_EQ(update.shift, c.shift) << c.what;
        EXPECT_EQ(update.firstRow, c.firstRow) << c.what;
    }
}

TEST(RepaintPacer, ABurstOfNewEventsRepaintsOnceAPeriod)
{
    using Clock = RepaintPacer::Clock;
    RepaintPacer pacer(50ms);
    const Clock::time_point start{};
    EXPECT_TRUE(pacer.Request(start + 1s)) << "the first events after a quiet time show at once";
    // Update cycles on every idle event, each with new events, for a second:
    // one repaint every 50 ms, each held request answered once its period ends.
    int repaints = 1;
    int held = 0;
    for (auto t = 1s + 1ms; t < 2s; t += 1ms) {
        if (pacer.Request(start + t))
            ++repaints;
        else
            ++held;
    }
    EXPECT_EQ(repaints, 20);
    EXPECT_EQ(pacer.Repaints(), 20u);
    EXPECT_GT(held, 900);

    // A held request says how long it waits; nothing held, no wait.
    RepaintPacer quiet(50ms);
    EXPECT_EQ(quiet.Delay(start), Clock::duration::zero());
    ASSERT_TRUE(quiet.Request(start));
    EXPECT_FALSE(quiet.Request(start + 20ms));
    EXPECT_TRUE(quiet.IsHolding());
    EXPECT_EQ(quiet.Delay(start + 20ms), 30ms);
    EXPECT_EQ(quiet.Delay(start + 60ms), Clock::duration::zero());
    EXPECT_TRUE(quiet.Request(start + 50ms));
    EXPECT_FALSE(quiet.IsHolding());

    // A repaint of its own (a new record) starts a period as well.
    quiet.Repainted(start + 200ms);
    EXPECT_FALSE(quiet.Request(start + 210ms));
    EXPECT_TRUE(quiet.Request(start + 250ms));
}
