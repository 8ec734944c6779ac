// A burst of new events refills the dump at most once a period, and the
// newest events still reach the screen one period after the burst.
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/DumpCells.h"
#include "views/data/core/DumpPage.h"
#include "views/data/core/RefillPace.h"
#include "views/data/core/Selection.h"
#include "views/data/core/ViewBytes.h"

#include <gtest/gtest.h>

using namespace qvx::app::dataview;
using qvx::testing::TestServer;
using namespace std::chrono_literals;

// Time is a plain variable moved on by each cycle, so the test neither sleeps nor depends on the
// speed of the machine.
TEST(RefillPace, ABurstOfNewEventsRepaintsOncePerPeriod)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds cycleGap; // between two update cycles
        int cycles;
        int maxRepaints;
    };
    // The limits allow one refill per 40 ms and one more for the first. 400 cycles of 1 ms last
    // 400 ms and give 11; 100 cycles of 10 ms give 26. Cycles 50 ms apart are slower than the
    // period, so each of the 40 may refill.
    const Case cases[] = {
        {"a busy loop of cycles, 1 ms apart", 1ms, 400, 400 / 40 + 1},
        {"the ticker's cycles, 50 ms apart", 50ms, 40, 40},
        {"cycles every 10 ms", 10ms, 100, 1000 / 40 + 1},
    };
    for (const Case& c : cases) {
        TestServer server;
        DumpPage page(server.Events(), server.Info());
        page.SetGrid(16, 16);
        page.SetView(2);
        DumpOptions options;
        DumpContent content;
        DumpContent shown;
        RefillPace pace;
        RefillPace::Clock::time_point now{};
        int repaints = 0;
        std::uint64_t ns = 1000;
        const auto cycle = [&](bool newEvents) {
            now += c.cycleGap;
            // A request only notes that there is something new; TakeDue decides whether this cycle
            // may act on it.
            if (newEvents)
                pace.Request();
            if (!pace.TakeDue(now))
                return;
            page.FollowEnd();
            FillDumpContent(page, options, Selection(), nullptr, content);
            // Only a refill that changes the content counts as a repaint, which is why the last
            // content is kept in shown.
            if (!CompareDumpContent(shown, content).Empty())
                ++repaints;
            shown = content;
        };
        for (int i = 0; i < c.cycles; ++i) {
            for (int k = 0; k < 3; ++k)
                server.AppendData(k & 1, static_cast<std::uint16_t>(i & 0xFF), ns += 1000);
            cycle(true);
        }
        EXPECT_LE(repaints, c.maxRepaints) << c.name;
        // Half the limit is the least allowed, so a pace that held back nearly all refills would
        // fail as well.
        EXPECT_GE(repaints, c.maxRepaints / 2) << c.name << ": it follows";
        // No new events: the cycles within the next period bring the newest byte.
        for (auto waited = 0ms; waited < RefillPace::kPeriod; waited += c.cycleGap)
            cycle(false);
        const auto& events = page.Shown();
        ASSERT_FALSE(events.empty()) << c.name;
        std::uint32_t newest = 0;
        for (const auto& event : events)
            newest = std::max(newest, ViewBytesBefore(event, 2) + 1);
        EXPECT_EQ(newest, page.ViewCount()) << c.name << ": the newest byte is shown";
        EXPECT_FALSE(pace.Pending()) << c.name;
    }
}
