/*
 * Drives PumpPace with made-up times, so no test has to wait. AfterRun is told whether a recording
 * or data kept the line busy and when the run ended, and returns the interval to the next run: the
 * idle period at first, the refresh period once the quiet has lasted that long. Wake and changed
 * periods bring back the quick pace.
 */
#include "server/core/PumpPace.h"

#include <gtest/gtest.h>

#include <vector>

using qvx::server::PumpPace;

namespace {

using Ms = std::chrono::milliseconds;

struct Step {
    int atMs; // when the run ends
    bool recording;
    bool data;
    int interval; // the interval after this run
};

} // namespace

TEST(PumpPace, QuickWhileRecordingOrSendingSlowOnceTheLineWasQuietForARefreshPeriod)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Quiet is measured in time, not in runs. In the last case it starts at 10 ms, so 90 ms have
    // passed at 100, which is still quick, and the full 100 ms at 110, which is slow.
    const Case cases[] = {
        {"a recording keeps the quick pace", {{1, true, false, 1}, {500, true, false, 1}, {900, true, true, 1}}},
        {"data while stopped keeps it too", {{1, false, true, 1}, {300, false, true, 1}}},
        {"quiet for less than a refresh period stays quick, however many runs",
         {{1, false, false, 1}, {1, false, false, 1}, {1, false, false, 1}, {99, false, false, 1}}},
        {"a refresh period of quiet makes it slow; data makes it quick at once",
         {{100, false, false, 100}, {200, false, false, 100}, {300, false, true, 1}, {301, false, false, 1}}},
        {"a recording that starts ends the slow pace", {{150, false, false, 100}, {250, true, false, 1}}},
        {"after a recording, quiet counts from its last run",
         {{10, true, false, 1}, {100, false, false, 1}, {110, false, false, 100}}},
    };
    for (const Case& c : cases) {
        const PumpPace::Clock::time_point start{};
        PumpPace pace(1, 100);
        pace.Wake(start);
        int n = 0;
        for (const Step& step : c.steps) {
            EXPECT_EQ(pace.AfterRun(step.recording, step.data, start + Ms(step.atMs)), step.interval)
                << c.what << ", run " << n;
            EXPECT_EQ(pace.Interval(), step.interval) << c.what << ", run " << n;
            ++n;
        }
    }
}

TEST(PumpPace, ASlowRunCountsTheIdlePeriodsItSpansAndACommandWakesIt)
{
    const PumpPace::Clock::time_point start{};
    PumpPace pace(10, 100);
    pace.Wake(start);
    // 120 ms of quiet exceed the refresh period of 100; the slow interval spans 100 / 10 = 10 idle
    // periods.
    EXPECT_EQ(pace.AfterRun(false, false, start + Ms(120)), 100);
    EXPECT_TRUE(pace.IsSlow());
    EXPECT_EQ(pace.Periods(), 10) << "a slow run stands for a whole refresh period";

    pace.Wake(start + Ms(130));
    EXPECT_EQ(pace.Interval(), 10) << "a command's answer is taken at the quick pace";
    EXPECT_EQ(pace.Periods(), 1);
    // Counted from the wake at 130 ms, 200 is 70 ms of quiet and 230 is the full 100.
    EXPECT_EQ(pace.AfterRun(false, false, start + Ms(200)), 10) << "and the quiet counts from the command on";
    EXPECT_EQ(pace.AfterRun(false, false, start + Ms(230)), 100);

    // A refresh period that is not a whole number of idle periods is cut to one.
    PumpPace odd(3, 10);
    odd.Wake(start);
    EXPECT_EQ(odd.AfterRun(false, false, start + Ms(9)), 9);
    EXPECT_EQ(odd.Periods(), 3);
    // The same periods again leave the pace alone; new ones start quick.
    odd.SetPeriods(3, 10, start + Ms(10));
    EXPECT_EQ(odd.Interval(), 9);
    odd.SetPeriods(2, 10, start + Ms(10));
    EXPECT_EQ(odd.Interval(), 2);
}
