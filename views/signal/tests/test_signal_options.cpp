// The view's options (start-up entries and what the frame reads back), the
// status and line-settings texts, the frame ruler's edits and the redraw
// throttle, on an injected clock.
#include "views/signal/core/FrameRuler.h"
#include "views/signal/core/RedrawThrottle.h"
#include "views/signal/core/SignalOptions.h"
#include "views/signal/core/StatusTexts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvx::app::signal;
using qvx::app::ArgumentMap;

namespace {

ArgumentMap StartUp(std::vector<wxString> arguments)
{
    arguments.insert(arguments.begin(), "qvx_signal");
    std::vector<const char*> argv;
    std::vector<std::string> texts;
    for (const wxString& a : arguments)
        texts.push_back(a.utf8_string());
    for (const std::string& t : texts)
        argv.push_back(t.c_str());
    wxCmdLineParser parser(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    parser.AddOption("s", "sync", "synchronize, lock:0, auto:1, sync:2", wxCMD_LINE_VAL_NUMBER);
    AddSignalOptions(parser);
    parser.Parse(false);
    ArgumentMap map;
    StoreSignalOptions(parser, map);
    return map;
}

} // namespace

TEST(SignalOptions, StartUpEntriesHaveTheirDefaultsAndRangeChecks)
{
    EXPECT_EQ(StartUp({}).ToString(), " --cursor1=0 --cursor2=0 -S1:2:3:4:5:6:7:8 -o0 -s1");
    struct Case {
        std::vector<wxString> arguments;
        const char* key;
        const char* value; // nullptr: no entry
    };
    const Case cases[] = {
        {{"-y", "5"}, "-y", "100"},
        {{"-y", "200"}, "-y", "100"},
        {{"-y", "10"}, "-y", "10"},
        {{"--opacity-region=101"}, "--opacity-region=", nullptr},
        {{"--opacity-region=0"}, "--opacity-region=", "0"},
        {{"--cursor-linked=7"}, "--cursor-linked=", "1"},
        {{"--cursor-linked=-3"}, "--cursor-linked=", "0"},
        {{"-b", "3"}, "-b", "3"},
    };
    for (const Case& c : cases) {
        const ArgumentMap map = StartUp(c.arguments);
        if (c.value == nullptr)
            EXPECT_FALSE(map.Has(c.key)) << c.key;
        else
            EXPECT_EQ(map.Get(c.key), c.value) << c.key;
    }
}

TEST(SignalOptions, TheFrameReadsEachTextByItsRuleAndChecksTheSyncMode)
{
    ArgumentMap map;
    map.Set("-s", "2x");
    map.Set("--cursor1=", "12x");
    map.Set("--cursor2=", "-5");
    map.Set("-o", "9000000000");
    map.Set("-y", "55abc");
    map.Set("--cursor-linked=", "1");
    const SignalViewOptions o = ReadSignalOptions(map);
    EXPECT_EQ(o.syncMode, 2) << "the leading number";
    EXPECT_FALSE(o.cursor[0]) << "not a whole number";
    EXPECT_EQ(o.cursor[1], -5);
    EXPECT_EQ(o.offset, 9000000000);
    EXPECT_EQ(o.yScale, 55);
    EXPECT_EQ(o.cursorLinked, 1) << "read with the rest, so a restart keeps it";
    for (long mode : {-1L, 3L, 7L})
        EXPECT_EQ(CheckedSyncMode(mode), 1) << mode;
    for (long mode : {0L, 1L, 2L})
        EXPECT_EQ(CheckedSyncMode(mode), mode);

    // What the frame writes reads back the same.
    SignalLine rows[kRowCount];
    DisplaySettings settings(rows);
    SignalStateOptions state;
    state.syncMode = 2;
    state.cursor[0] = 123456789012;
    state.cursorLinked = true;
    state.timeBase = 5000;
    ArgumentMap written;
    WriteSignalOptions(state, settings, written);
    const SignalViewOptions back = ReadSignalOptions(written);
    EXPECT_EQ(back.cursor[0], 123456789012);
    EXPECT_EQ(back.cursorLinked, 1);
    EXPECT_EQ(back.timeBase, 5000);
    EXPECT_EQ(back.syncMode, 2);
}

TEST(StatusTexts, CursorDifferenceAsTimeOrAsBitRate)
{
    EXPECT_EQ(MakeStatusFields(0, 100, 5, 5, true, " bps").text[4], "?");
    EXPECT_EQ(MakeStatusFields(0, 100, 0, 104167, true, " bps").text[4], "9599.97 bps");
    const StatusFields f = MakeStatusFields(1500, 100, 3000, 1000, false, " bps");
    EXPECT_EQ(f.text[0], "t0: " + DurationText(1500));
    EXPECT_EQ(f.text[1], "dt: " + DurationText(1000)) << "ten columns";
    EXPECT_EQ(f.text[4], "c2-c1: -2us");
    EXPECT_EQ(MakeStatusFields(0, 1, 1000, 3000, false, "").text[4], "c2-c1: 2us");
}

// The difference around zero: no minus on equal cursors (also both at 0, as
// on a fresh record), and none of the smallest differences shows as zero.
TEST(StatusTexts, CursorDifferenceNearZeroHasASignOnlyWhenNegative)
{
    struct Case {
        std::int64_t cursor1;
        std::int64_t cursor2;
        const char* shown;
    };
    const Case cases[] = {
        {0, 0, "c2-c1: 0ns"},
        {5000, 5000, "c2-c1: 0ns"},
        {1000000000, 1000000000, "c2-c1: 0ns"},
        {1, 0, "c2-c1: -1ns"},
        {0, 1, "c2-c1: 1ns"},
        {1000001, 1000000, "c2-c1: -1ns"},
        {1000000000, 999999999, "c2-c1: -1ns"},
        {1999, 1000, "c2-c1: -999ns"},
        {2000001, 1, "c2-c1: -2ms"},
        {1000000001, 0, "c2-c1: -1.000000001s"},
        {1500000, 0, "c2-c1: -1.5ms"},
        {0, 1500000, "c2-c1: 1.5ms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeStatusFields(0, 1, c.cursor1, c.cursor2, false, "").text[4], c.shown)
            << c.cursor1 << " " << c.cursor2;
    EXPECT_EQ(DurationText(0), "0ns");
    EXPECT_EQ(DurationText(-1), "-1ns");
}

TEST(FrameRuler, LimitsEditsAndTheLineSettingsText)
{
    const FrameRulerSettings record = RecordRulerSettings(0, 115200, 8, 2, 0);
    EXPECT_EQ(record.bitRateMax, 1000000);
    EXPECT_EQ(RecordRulerSettings(0, 1, 8, 0, 3).bitRateMax, 20000000);
    const FrameRulerSettings manchester = RecordRulerSettings(2, 1, 8, 0, 3);
    EXPECT_EQ(manchester.bitRateMax, 4000000);
    EXPECT_FALSE(DataBitsEditable(manchester));

    FrameRulerSettings live = record;
    RulerToMinimum(live, record);
    EXPECT_EQ(live.bitRate, 111744);
    RulerToMaximum(live, record);
    RulerToMaximum(live, record);
    EXPECT_EQ(live.bitRate, 118656) << "+3 % of the record's rate, however often";
    RulerDataBits(live, record, 9);
    EXPECT_EQ(live.parity, 0);
    EXPECT_FALSE(ParityEditable(live));
    RulerDataBits(live, record, 7);
    EXPECT_EQ(live.parity, 2) << "the record's parity comes back";
    EXPECT_NEAR(BitWidth(115200, 100), 86.8, 0.05);
    EXPECT_EQ(BitWidth(0, 100), 1.0);

    EXPECT_EQ(LineSettingsText(0, 115200, 8, 0), "115200 8N1");
    EXPECT_EQ(LineSettingsText(0, 9600, 7, 2), "9600 7E1");
    EXPECT_EQ(LineSettingsText(0, 9600, 7, 7), "9600 7X1");
    EXPECT_EQ(LineSettingsText(1, 2000000, 16, 0), "2000000 Bps, 16 Bits");
}

TEST(RedrawThrottle, AtMostFiftyRedrawsASecondAndTheLastChangeIsDrawn)
{
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    RedrawThrottle throttle([&] { return now; });
    EXPECT_FALSE(throttle.TakeDue()) << "nothing changed";
    throttle.Request();
    EXPECT_TRUE(throttle.TakeDue()) << "the first change is drawn at once";
    int drawn = 0;
    // A change on every 5 ms tick for one second.
    for (int tick = 0; tick < 200; ++tick) {
        now += std::chrono::milliseconds(5);
        throttle.Request();
        drawn += throttle.TakeDue() ? 1 : 0;
    }
    EXPECT_LE(drawn, 50);
    EXPECT_GE(drawn, 45);
    // The last change waits for its turn, then is drawn.
    throttle.Request();
    EXPECT_FALSE(throttle.TakeDue());
    now += RedrawThrottle::kInterval;
    EXPECT_TRUE(throttle.TakeDue());
    EXPECT_FALSE(throttle.IsPending());
}

// The view's update cycles as the frame runs them: each cycle takes a burst of
// changes, then redraws when due, else sets its wake-up to the time Wait()
// names (a cycle runs then, besides those that other events bring). Over one
// second a burst in every cycle leads to at most one redraw a cycle and one an
// interval, and the last change is on the screen within an interval.
TEST(RedrawThrottle, ABurstOfChangesInEveryCycleLeadsToOneRedrawAnInterval)
{
    using std::chrono::milliseconds;
    using Pace = RedrawThrottle::Pace;
    struct Case {
        const char* what;
        Pace pace;
        milliseconds cycle; // between the cycles other events bring
        int changesPerCycle;
        int most, least; // redraws in the second
    };
    const Case cases[] = {
        {"new events, a cycle every millisecond", Pace::NewEvents, milliseconds(1), 1000, 20, 19},
        {"new events on the framework's ticker", Pace::NewEvents, milliseconds(50), 3500, 20, 19},
        {"new events on the view's 5 ms ticker", Pace::NewEvents, milliseconds(5), 20, 20, 19},
        {"what the user does, a cycle every millisecond", Pace::Interaction, milliseconds(1), 10, 50, 49},
    };
    for (const Case& k : cases) {
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        RedrawThrottle throttle([&] { return now; });
        const auto end = now + std::chrono::seconds(1);
        auto wake = std::chrono::steady_clock::time_point::max();
        auto nextCycle = now;
        int redraws = 0;
        int cycles = 0;
        auto lastChange = now;
        auto lastRedraw = now;
        while (true) {
            // The next cycle: another event's, or the wake-up the last one set.
            now = std::min(nextCycle, wake);
            if (now >= end)
                break;
            if (now == nextCycle)
                nextCycle += k.cycle;
            wake = std::chrono::steady_clock::time_point::max();
            ++cycles;
            for (int i = 0; i < k.changesPerCycle; ++i)
                throttle.Request(k.pace);
            lastChange = now;
            int inThisCycle = 0;
            if (throttle.TakeDue()) {
                ++inThisCycle;
                lastRedraw = now;
            }
            EXPECT_FALSE(throttle.TakeDue()) << k.what << ": a second redraw in one cycle";
            redraws += inThisCycle;
            if (throttle.IsPending())
                wake = now + throttle.Wait();
        }
        EXPECT_LE(redraws, k.most) << k.what;
        EXPECT_GE(redraws, k.least) << k.what;
        EXPECT_LE(lastChange - lastRedraw, k.pace == Pace::NewEvents ? RedrawThrottle::kNewEventsInterval
                                                                      : RedrawThrottle::kInterval)
            << k.what;
        EXPECT_GT(cycles, 0);
    }

    // A change of the user's while new events wait is drawn at the user's pace.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    RedrawThrottle throttle([&] { return now; });
    throttle.Request(Pace::NewEvents);
    EXPECT_TRUE(throttle.TakeDue());
    throttle.Request(Pace::NewEvents);
    now += RedrawThrottle::kInterval;
    EXPECT_FALSE(throttle.TakeDue()) << "new events wait 50 ms";
    EXPECT_GT(throttle.Wait(), std::chrono::steady_clock::duration{});
    throttle.Request(Pace::Interaction);
    EXPECT_EQ(throttle.Wait(), std::chrono::steady_clock::duration{});
    EXPECT_TRUE(throttle.TakeDue());
    EXPECT_FALSE(throttle.IsPending());
}
