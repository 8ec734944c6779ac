// What new events make the telegram window draw: at most one repaint per tick of the
// ticker however often the update cycle runs, nothing lost at the end of a burst, and
// per repaint only the rows whose telegram or highlight changed (the picture moves
// when the view follows the end); the template renders only telegrams that changed.

#include "views/protocol/view/RepaintPacer.h"
#include "views/protocol/view/ScreenRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::protocol;
using namespace std::chrono_literals;

namespace {

TEST(RepaintPacer, ABurstOfNewEventsRepaintsAtMostOnceATick)
{
    struct Case {
        const char* name;
        std::chrono::microseconds cycle; // how often the update cycle runs with new events
        std::uint64_t most; // repaints in the second of the burst
    };
    // One second of cycles, each with new events; the pacer's interval is 40 ms.
    const Case cases[] = {
        {"a cycle every idle event (0.1 ms)", 100us, 25},
        {"a cycle every 5 ms", 5ms, 25},
        {"a cycle every tick (50 ms)", 50ms, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepaintPacer pacer(40ms);
        RepaintPacer::Clock::time_point now{};
        const RepaintPacer::Clock::time_point end = now + 1s;
        std::uint64_t repaints = 0;
        for (; now < end; now += c.cycle) {
            pacer.Changed();
            if (pacer.Due(now))
                ++repaints;
        }
        EXPECT_LE(repaints, c.most);
        EXPECT_GE(repaints, c.most * 3 / 4) << "the view still follows";
        EXPECT_EQ(pacer.Repaints(), repaints);
        // The burst ends with its last events not yet shown: the next tick shows them.
        if (pacer.Pending()) {
            EXPECT_TRUE(pacer.Due(now + 40ms));
        }
        EXPECT_FALSE(pacer.Pending());
        // A cycle that finds nothing new repaints nothing.
        EXPECT_FALSE(pacer.Due(now + 1s));
    }
}

TEST(RepaintPacer, AReSplitIsShownAtOnce)
{
    RepaintPacer pacer(40ms);
    const RepaintPacer::Clock::time_point t0{};
    pacer.Changed();
    ASSERT_TRUE(pacer.Due(t0));
    pacer.Changed();
    EXPECT_FALSE(pacer.Due(t0 + 1ms));
    pacer.Changed(true);
    EXPECT_TRUE(pacer.Due(t0 + 2ms));
    pacer.Changed();
    EXPECT_FALSE(pacer.Due(t0 + 3ms)) << "the interval counts from the last repaint";
}

// The looks of the window's slots for a list of telegrams of one byte each (entry k
// is event k), showing the rows from first on; the last entry may still be open.
std::vector<RowLook> Looks(int slots, int first, int count, int current, bool lastOpen, int lastLength = 1)
{
    std::vector<RowLook> looks(static_cast<std::size_t>(slots));
    for (int s = 0; s < slots && first + s < count; ++s) {
        RowLook& look = looks[static_cast<std::size_t>(s)];
        const int row = first + s;
        look.row = row;
        look.entry = {row * 100, row * 100 + (row == count - 1 ? lastLength : 1)};
        if (row > 0)
            look.before = {(row - 1) * 100, (row - 1) * 100 + 1};
        look.open = lastOpen && row == count - 1;
        look.current = row == current;
        look.selected = row == current;
    }
    return looks;
}

std::string Describe(const ScreenRows::Plan& plan)
{
    std::string text = "shift " + std::to_string(plan.shift) + ":";
    for (const ScreenRows::Draw& d : plan.draws)
        text += " " + std::to_string(d.slot) + (d.boxesFrom < 0 ? "r" : "k" + std::to_string(d.boxesFrom));
    return text;
}

TEST(ScreenRows, OnlyWhatChangedIsDrawnAndOnlyChangedTelegramsRendered)
{
    // Slots of a window of 10 rows, the last cut by the bottom; "r": the template
    // renders the telegram, "kN": the boxes rendered for it in old slot N hold.
    struct Step {
        const char* name;
        std::vector<RowLook> looks;
        std::string plan;
    };
    const Step steps[] = {
        {"the first picture", Looks(10, 0, 3, 2, true), "shift 0: 0r 1r 2r 3r 4r 5r 6r 7r 8r 9r"},
        {"nothing new", Looks(10, 0, 3, 2, true), "shift 0:"},
        {"the open telegram grew", Looks(10, 0, 3, 2, true, 5), "shift 0: 2r"},
        {"a new telegram below, followed", Looks(10, 0, 4, 3, true), "shift 0: 2r 3r"},
        {"the user moved the current row up", Looks(10, 0, 4, 2, true), "shift 0: 2k2 3k3"},
        // Row 2 loses its highlight (drawn from its boxes), row 3 was open: rendered
        // again, rows 4.. are new.
        {"the list passed the window: following, the picture moves",
         Looks(10, 1, 11, 10, true),
         "shift 1: 1k2 2r 3r 4r 5r 6r 7r 8r 9r"},
        // The new row, and the one before it (no longer open, and it was cut by the bottom).
        {"one new telegram more", Looks(10, 2, 12, 11, true), "shift 1: 8r 9r"},
        {"scrolled back by the wheel", Looks(10, 0, 12, 11, true), "shift -2: 0r 1r"},
        {"scrolled far: nothing to keep", Looks(10, 40, 60, 59, true), "shift 0: 0r 1r 2r 3r 4r 5r 6r 7r 8r 9r"},
    };
    ScreenRows screen;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Describe(screen.Next(step.looks, true)), step.plan);
    }
    // Another font, size or template: every row again.
    screen.Forget();
    EXPECT_EQ(Describe(screen.Next(Looks(10, 40, 60, 59, true), true)), "shift 0: 0r 1r 2r 3r 4r 5r 6r 7r 8r 9r");
    // A failed render leaves its slot and those below to the next plan.
    screen.FailedFrom(7);
    EXPECT_EQ(Describe(screen.Next(Looks(10, 40, 60, 59, true), true)), "shift 0: 7r 8r 9r");
}

} // namespace
