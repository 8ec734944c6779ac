// The zoom ladder and its history, the visible window and the cursors, and
// the time and pixel arithmetic under them.
#include "views/signal/core/SignalViewport.h"
#include "views/signal/core/TimeAxis.h"
#include "views/signal/core/ZoomSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvx::app::signal;

// The ladder repeats 1, 2, 5 in each decade, so index 3k holds 10^k: index 19 is 3 * 6 + 1 and
// holds 2 * 10^6. Fourteen decades of three steps plus the closing 10^14 give 43 entries, so a
// step added or dropped shifts the indices checked here.
TEST(ZoomSteps, TheLadderRunsFromOneToADayAColumnInStepsOfOneTwoFive)
{
    const auto& ladder = ZoomSteps::Ladder();
    ASSERT_EQ(ladder.size(), 43u);
    EXPECT_EQ(ladder.front(), 1);
    EXPECT_EQ(ladder[1], 2);
    EXPECT_EQ(ladder[2], 5);
    EXPECT_EQ(ladder[3], 10);
    EXPECT_EQ(ladder[19], 2000000);
    EXPECT_EQ(ladder[20], 5000000);
    EXPECT_EQ(ladder[21], 10000000);
    EXPECT_EQ(ladder[22], 20000000) << "on past 10 ms a column";
    EXPECT_EQ(ladder[23], 50000000);
    EXPECT_EQ(ladder.back(), 100'000'000'000'000);
    EXPECT_EQ(ladder.back(), ZoomSteps::kLargestStep);

    ZoomSteps steps;
    EXPECT_EQ(steps.Current(), ZoomSteps::kLargestStep) << "a new ladder stands at its largest step";
    EXPECT_FALSE(steps.Set(3)) << "3 is no step: the largest";
    EXPECT_TRUE(steps.Set(50));
    EXPECT_EQ(steps.Current(), 50);
    // 50 is a valid step, yet setting it again returns false: the result tells whether the step
    // changed, not whether the value was accepted.
    EXPECT_FALSE(steps.Set(50));
    EXPECT_EQ(steps.ZoomIn(), 20);
    EXPECT_EQ(steps.ZoomOut(), 100);
    // At either end of the ladder the zoom calls return the step they already stand on, so a
    // caller that needs to know whether anything moved has to compare.
    steps.Set(1);
    EXPECT_EQ(steps.ZoomIn(), 1);
    steps.Set(10000000);
    EXPECT_EQ(steps.ZoomOut(), 20000000);
    steps.Set(ZoomSteps::kLargestStep);
    EXPECT_EQ(steps.ZoomOut(), ZoomSteps::kLargestStep);
}

TEST(ZoomSteps, FitTakesTheSmallestStepThatHoldsTheDuration)
{
    struct Case {
        std::int64_t duration, width, step;
    };
    // The duration is divided over the columns and rounded up to a ladder step: 3,000,000,000 /
    // 1000 is 3,000,000, which goes up to 5,000,000. An exact fit stays, as 1000 over 1000 gives
    // 1, while one more nanosecond needs 2. In the 100000 column case the step times the width is
    // 10^19, more than a signed 64-bit integer holds, so comparing by that product would overflow.
    const Case cases[] = {
        {3000000000, 1000, 5000000}, // a record ending at 3 s over 1000 columns
        {1000, 1000, 1},
        {1001, 1000, 2},
        {20'000'000'000, 1000, 20000000}, // the 20 s example record
        {20'000'000'000, 500, 50000000},
        {INT64_C(1) << 50, 1000, 2'000'000'000'000}, // 13 days
        {0, 1000, ZoomSteps::kLargestStep},
        {std::numeric_limits<std::int64_t>::max(), 1000, ZoomSteps::kLargestStep}, // nothing holds it
        {std::numeric_limits<std::int64_t>::max(), 100000, 100'000'000'000'000},
        {1000, 0, ZoomSteps::kLargestStep}, // no drawing width
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomSteps::Fit(c.duration, c.width), c.step) << c.duration << " over " << c.width;
}

TEST(SignalViewport, ZoomButtonsWalkTheLadderAndSayWhenTheyChangedNothing)
{
    SignalViewport view;
    view.SetWidth(1000);
    view.SetTimeBase(10);
    view.SetStart(7000);
    std::vector<std::int64_t> seen;
    std::vector<bool> changed;
    for (int i = 0; i < 10; ++i) {
        changed.push_back(view.ZoomInStep());
        seen.push_back(view.TimeBase());
    }
    // From 10 the first three presses reach 5, 2 and 1; the other seven stay at 1 and must report
    // false.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{5, 2, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(changed, (std::vector<bool>{true, true, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(view.Start(), 7000) << "the left edge stays";
    view.SetTimeBase(ZoomSteps::kLargestStep);
    EXPECT_FALSE(view.ZoomOutStep());
}

TEST(SignalViewport, TheWheelZoomsAboutThePointer)
{
    SignalViewport view;
    view.SetWidth(1000);
    view.SetTimeBase(100);
    view.SetStart(1000000);
    // The time under the pointer is kept: 1,000,000 + 300 * 100 = 1,030,000, and at step 50 the
    // start becomes 1,030,000 - 300 * 50 = 1,015,000. Zooming out at the same pixel reverses this
    // exactly.
    ASSERT_TRUE(view.WheelZoom(300, +1));
    EXPECT_EQ(view.TimeBase(), 50);
    EXPECT_EQ(view.Start(), 1015000);
    ASSERT_TRUE(view.WheelZoom(300, -1));
    EXPECT_EQ(view.Start(), 1000000);
    view.SetStart(0);
    // Pixel 10 shows time 1000, and at step 200 the start would be 1000 - 2000 = -1000, so it is
    // held at 0. The time under the pointer then shifts.
    ASSERT_TRUE(view.WheelZoom(10, -1));
    EXPECT_EQ(view.Start(), 0) << "never before the record";
    view.SetTimeBase(1);
    EXPECT_FALSE(view.WheelZoom(10, +1));
}

TEST(SignalViewport, RectangleZoomsGoOntoTheHistoryAndComeBack)
{
    ZoomHistory history;
    SignalViewport view;
    view.SetWidth(1000);
    view.SetTimeBase(1);
    EXPECT_FALSE(view.ZoomToRectangle(10, 1, history)) << "1 pixel at step 1";
    // A refused zoom must not leave an entry, or the next undo would appear to do nothing.
    EXPECT_FALSE(history.CanUndo());

    view.SetTimeBase(100);
    view.SetStart(5000);
    // The band starts at 5000 + 200 * 100 = 25,000, and its 10,000 ns spread over 1000 columns
    // give step 10.
    ASSERT_TRUE(view.ZoomToRectangle(200, 100, history)); // 10,000 ns over 1000 columns
    const ZoomState band = view.State();
    EXPECT_EQ(band, (ZoomState{25000, 10}));
    ASSERT_TRUE(view.Undo(history));
    EXPECT_EQ(view.State(), (ZoomState{5000, 100}));
    EXPECT_TRUE(history.CanRedo());
    ASSERT_TRUE(view.Redo(history));
    EXPECT_EQ(view.State(), band);
    ASSERT_TRUE(view.Undo(history));
    ASSERT_TRUE(view.ZoomToRectangle(0, 500, history));
    EXPECT_FALSE(history.CanRedo()) << "a new zoom after an undo empties the redo stack";
    ASSERT_TRUE(view.Undo(history));
    EXPECT_FALSE(view.Undo(history)) << "an empty history changes nothing";
    EXPECT_EQ(view.State(), (ZoomState{5000, 100}));
    // A band dragged into the label column starts left of the wave area.
    ASSERT_TRUE(view.ZoomToRectangle(-100, 100, history));
    // The band's left edge is 5000 - 100 * 100 = -5000, which is held at the record's start.
    EXPECT_EQ(view.Start(), 0);
}

TEST(SignalViewport, ViewTotalFitsTheRecordFromItsStart)
{
    ZoomHistory history;
    SignalViewport view;
    view.SetWidth(1000);
    view.SetStart(777);
    ASSERT_TRUE(view.ViewTotal(3000000000));
    EXPECT_EQ(view.State(), (ZoomState{0, 5000000}));
    EXPECT_FALSE(history.CanUndo());
}

TEST(SignalViewport, FollowingTheRecordAndGoingToATimeReCentreOnWholeTenColumnSteps)
{
    SignalViewport view;
    view.SetWidth(1000);
    view.SetTimeBase(100); // 100,000 ns wide
    EXPECT_FALSE(view.FollowEnd(99999)) << "the end is inside";
    // The window is centred on the end and its start rounded down to ten columns, here 10 * 100 =
    // 1000 ns.
    ASSERT_TRUE(view.FollowEnd(1234567));
    // The largest multiple of 1000 not above 1,234,567 - 50,000.
    EXPECT_EQ(view.Start(), 1184000);
    EXPECT_FALSE(view.Show(1184001)) << "strictly inside";
    EXPECT_TRUE(view.Show(1184000)) << "at the window start is not inside";
    // Centring gives 1,184,000 - 50,000 = 1,134,000, already a multiple of 1000.
    EXPECT_EQ(view.Start(), 1134000);
    EXPECT_TRUE(view.Show(10));
    EXPECT_EQ(view.Start(), 0) << "never negative";
}

TEST(SignalViewport, ScrollingStopsAtTheRecordsEnds)
{
    SignalViewport view;
    view.SetWidth(100);
    view.SetTimeBase(10); // 1000 ns wide
    EXPECT_FALSE(view.ScrollLeft(10)) << "at 0";
    EXPECT_FALSE(view.ScrollRight(10, 1000)) << "the whole record fits";
    // The first argument counts columns, so 100 columns at step 10 move the start by 1000 ns.
    EXPECT_TRUE(view.ScrollRight(100, 5000));
    EXPECT_EQ(view.Start(), 1000);
    EXPECT_TRUE(view.ScrollRight(100, 5000));
    EXPECT_TRUE(view.ScrollRight(100, 5000));
    EXPECT_TRUE(view.ScrollRight(100, 5000));
    // Four moves have brought the start to 4000, and 4000 + 1000 reaches the record's end at 5000.
    EXPECT_FALSE(view.ScrollRight(100, 5000)) << "the end is in the window";
    EXPECT_TRUE(view.ScrollLeft(1000));
    EXPECT_EQ(view.Start(), 0) << "not beyond the start";
    // The content follows the hand: dragging 30 pixels left moves the start 30 * 10 = 300 ns
    // later.
    view.HandDrag(-30);
    EXPECT_EQ(view.Start(), 300);
    view.HandDrag(100);
    EXPECT_EQ(view.Start(), 0);
}

TEST(SignalViewport, TheScrollBarCoversTheRecordOrTheWindowWhicheverIsLonger)
{
    SignalViewport view;
    view.SetWidth(1000);
    view.SetTimeBase(100);
    view.SetStart(400000);
    // One scroll unit is 1000 ns here, so the start is at 400 and the window takes 100 of 1000
    // units.
    EXPECT_EQ(view.ScrollBar(1000000), (ScrollBarState{400, 100, 1000, 100}));
    // With an empty record the window's 100,000 ns set the scale, a unit is 100 ns, and the
    // position of 4000 is not cut to the range of 1000.
    EXPECT_EQ(view.ScrollBar(0), (ScrollBarState{4000, 1000, 1000, 1000}));
    view.FromScrollPosition(250, 1000000);
    EXPECT_EQ(view.Start(), 250000);
}

TEST(SignalViewport, WithoutADrawingWidthNothingThatDependsOnTheSpanMoves)
{
    // Negative widths must act like zero; a negative span would otherwise turn the window
    // comparisons and the centring around.
    for (std::int32_t width : {0, -1, -70}) {
        ZoomHistory history;
        SignalViewport view;
        view.SetWidth(width);
        view.SetTimeBase(100);
        view.SetStart(5000);
        EXPECT_EQ(view.Span(), 0) << width;
        EXPECT_FALSE(view.FollowEnd(1000000)) << width;
        EXPECT_FALSE(view.Show(100)) << width;
        EXPECT_FALSE(view.ScrollRight(10, 1000000)) << width;
        EXPECT_FALSE(view.ZoomToRectangle(0, 5, history)) << width;
        EXPECT_FALSE(view.ViewTotal(1000000)) << width;
        // This call returns nothing, so the state compared next is what shows that it left the
        // start alone.
        view.FromScrollPosition(3, 1000000);
        EXPECT_EQ(view.State(), (ZoomState{5000, 100})) << width;
        const ScrollBarState bar = view.ScrollBar(1000000);
        EXPECT_EQ(bar, ScrollBarState{}) << width;
        EXPECT_FALSE(history.CanUndo());
    }
}

TEST(SignalViewport, CursorsStayInTheRecordAndLinkedOnesKeepTheirDistance)
{
    SignalViewport view;
    view.SetCursor(0, -500, 10000);
    EXPECT_EQ(view.Cursor(0), 0) << "no negative time";
    view.SetCursor(1, 20000, 10000);
    EXPECT_EQ(view.Cursor(1), 10000) << "not beyond the record's end";
    view.SetCursor(0, 1000, 10000);
    view.SetCursor(1, 3000, 10000);
    view.SetLinked(true);
    EXPECT_EQ(view.Distance(), 2000);
    // Cursor indices count from 0, while the messages below count from 1. The partner follows at
    // the linked distance: 2500 - 2000 = 500.
    view.DragLinked(1, 2500, 10000);
    EXPECT_EQ(view.Cursor(0), 500);
    // 1500 - 2000 would be -500, so the partner stops at 0 and the two are now closer than when
    // they were linked.
    view.DragLinked(1, 1500, 10000);
    EXPECT_EQ(view.Cursor(0), 0) << "cursor 1 stops at 0";
    view.DragLinked(0, 9000, 10000);
    EXPECT_EQ(view.Cursor(1), 10000) << "cursor 2 stops at the end";

    // Cursors from the stored arguments are checked against the record.
    view.LoadCursor(0, -7);
    view.LoadCursor(1, 20000);
    view.SetStart(30000);
    // Loading takes no record length, so the check comes afterwards. Unlike SetCursor, which holds
    // 20000 at the end, Validate sends a cursor beyond the record back to 0, and a start beyond it
    // too.
    view.Validate(10000);
    EXPECT_EQ(view.Cursor(0), 0);
    EXPECT_EQ(view.Cursor(1), 0);
    EXPECT_EQ(view.Start(), 0);
}

TEST(TimeAxis, PositionsFarOutsideTheWindowStayOutsideItWhenTheyNarrow)
{
    const TimeWindow window{1000, 1, 800};
    struct Case {
        std::int64_t time;
        std::int32_t pixel;
    };
    // Pixels are limited to kPixelBand beyond either edge, before the 64-bit value becomes 32
    // bits; 2^32 + 5 would otherwise land on visible pixel 5. For the smallest 64-bit time even
    // subtracting the window start of 1000 would overflow.
    const Case cases[] = {
        {1000, 0},
        {1799, 799},
        {999, -1},
        {INT64_C(1) << 40, 800 + kPixelBand}, // narrowed plainly this is pixel 0
        {(INT64_C(1) << 32) + 1000 + 5, 800 + kPixelBand}, // ... and this pixel 5
        {-(INT64_C(1) << 40), -kPixelBand},
        {std::numeric_limits<std::int64_t>::min(), -kPixelBand},
        {std::numeric_limits<std::int64_t>::max(), 800 + kPixelBand},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window.ToPixel(c.time), c.pixel) << c.time;
    EXPECT_EQ(window.FromPixel(5), 1005);
    // -150 / 100 gives -1 here, where rounding down would give -2.
    EXPECT_EQ((TimeWindow{0, 100, 1000}.ToPixel(-150)), -1) << "truncates toward zero";

    // Character widths: a slow line at a fine time base is wider than any picture.
    std::int32_t width = 0;
    ASSERT_TRUE(BoxCharacterWidth(TimeWindow{0, 1, 800}.CharacterWidth(65.0), width));
    EXPECT_EQ(width, kPictureColumns + kPixelBand);
    // Rounding half to even would give 2 here.
    ASSERT_TRUE(BoxCharacterWidth(2.5, width));
    EXPECT_EQ(width, 3) << "half away from zero";
    // Infinity is refused, not limited like a huge finite width, so callers must check the result
    // before they use the width.
    EXPECT_FALSE(BoxCharacterWidth(std::numeric_limits<double>::infinity(), width)) << "per-column mode";
    EXPECT_EQ((TimeWindow{0, 1, 800}.DurationToPixels(INT64_C(1) << 50)), kPictureColumns + kPixelBand);
    // A second's 10^9 ns divided by bits per second and ns per column gives about 86.8 pixels a
    // bit.
    EXPECT_EQ((TimeWindow{0, 100, 800}.PixelsPerBit(115200)), 1e9 / (115200.0 * 100));
    // A rate of 0 yields infinity, so it needs no separate error value.
    EXPECT_TRUE(std::isinf(TimeWindow{0, 100, 800}.PixelsPerBit(0)));
}
