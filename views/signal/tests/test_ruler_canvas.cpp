// The time ruler's marks, the marker bar's handles, the canvas's rows, label
// items, regions and frame ruler cells, in pixels.
#include "views/signal/core/CanvasLayout.h"
#include "views/signal/core/RulerScale.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvx::app::signal;

TEST(RulerScale, LabelledTicksStartAfterTheWindowStartEveryHundredPixels)
{
    // At 10 ns a pixel, 100 pixels span 1000 ns, so the labels fall on multiples of 1000 ns. A
    // tick's x is (time - start) / 10 + 1: 2000 gives 101 and 5000 gives 401, while 6000 would
    // give 501, beyond the width of 450.
    const RulerMarks exact = RulerScale::Marks(1000, 100000, 10, 450);
    ASSERT_EQ(exact.ticks.size(), 4u);
    EXPECT_EQ(exact.ticks[0], (RulerTick{101, 2000})) << "a start on a step puts the first tick one step on";
    EXPECT_EQ(exact.ticks[3], (RulerTick{401, 5000}));
    EXPECT_EQ(exact.firstSmallTick, 1);

    // From 1250 the next multiple of 1000 is 2000, 75 pixels on, hence x 76. The small ticks fit a
    // 100 ns step: 1300 lies 5 pixels on, hence 6. Unlike a labelled tick, a small one may sit on
    // the window start itself, as the 1 above shows.
    const RulerMarks between = RulerScale::Marks(1250, 100000, 10, 300);
    ASSERT_EQ(between.ticks.size(), 3u);
    EXPECT_EQ(between.ticks[0], (RulerTick{76, 2000}));
    EXPECT_EQ(between.firstSmallTick, 6);
}

TEST(RulerScale, TheShadeBeginsWhereTheDataEnds)
{
    struct Case {
        std::int64_t start, end, nsPerPixel;
        std::int32_t width, shadeFrom;
    };
    // The last case guards the narrowing to 32 bits: 2^45 has zeros in its low 32 bits, so a plain
    // cast would give 0 and shade the whole window. The quotient has to be limited while it is
    // still 64 bits wide.
    const Case cases[] = {
        {0, 5000, 10, 1000, 500}, // (end - start) / ns per pixel, not ten times it
        {10000, 5000, 10, 1000, -500}, // an end before the start shades everything
        {0, 1000000, 10, 1000, 1000 + kPixelBand}, // an end beyond the window shades nothing
        {0, INT64_C(1) << 45, 1, 1000, 1000 + kPixelBand},
    };
    for (const auto& c : cases) {
        const RulerMarks marks = RulerScale::Marks(c.start, c.end, c.nsPerPixel, c.width);
        // The table holds the plain quotient, such as -500, and the lower limit is applied here,
        // so the cases need not know how large kPixelBand is.
        EXPECT_EQ(marks.shadeFrom, std::max(c.shadeFrom, -kPixelBand)) << c.end;
    }
}

TEST(MarkerBar, HandlesAreHeldToTheBarAndAPressGrabsTheFirstNearOne)
{
    // With false as the last argument the position is held to 0..width, and 299, one pixel short
    // of the end, snaps to 300 while 298 stays. With true it comes back unchanged, even when
    // negative.
    EXPECT_EQ(MarkerPosition(-5, 300, false), 0);
    EXPECT_EQ(MarkerPosition(299, 300, false), 300);
    EXPECT_EQ(MarkerPosition(298, 300, false), 298);
    EXPECT_EQ(MarkerPosition(-5, 300, true), -5);
    const std::int32_t same[2] = {100, 100};
    EXPECT_EQ(MarkerHandleAt(104, same, 300), 0) << "cursor 1 first";
    const std::int32_t apart[2] = {100, 200};
    // The reach is 6 pixels, inclusive: 206 still grabs the handle at 200, 207 grabs nothing and
    // returns -1.
    EXPECT_EQ(MarkerHandleAt(206, apart, 300), 1);
    EXPECT_EQ(MarkerHandleAt(207, apart, 300), -1);
    EXPECT_EQ(MarkerHandleAt(150, apart, 300), -1);
    const std::int32_t edge[2] = {2, 299};
    EXPECT_EQ(MarkerHandleAt(0, edge, 300), 0);
    EXPECT_TRUE(MarkerDragReaches(0, 300));
    EXPECT_TRUE(MarkerDragReaches(297, 300));
    EXPECT_FALSE(MarkerDragReaches(298, 300));
    EXPECT_FALSE(MarkerDragReaches(-1, 300));
}

TEST(CanvasLayout, RowsShareTheHeightButNeverGetLowerThanFortyPixels)
{
    struct Case {
        std::int32_t height;
        int visible, rowHeight, laidOut;
    };
    // The height is divided by the visible rows, with 40 as the floor: 300 / 8 is 37, so rows
    // become 40 high and 300 / 40 leaves room for 7. No visible rows must not divide by zero; the
    // row height is then the full height.
    const Case cases[] = {{480, 8, 60, 8}, {300, 8, 40, 7}, {100, 8, 40, 2}, {100, 0, 100, 0}, {0, 3, 40, 0}};
    for (const auto& c : cases) {
        const RowLayout layout = LayoutRows(c.height, c.visible);
        EXPECT_EQ(layout.rowHeight, c.rowHeight) << c.height << "/" << c.visible;
        EXPECT_EQ(layout.rowsLaidOut, c.laidOut) << c.height << "/" << c.visible;
    }
    // Seven rows of 40 end at y 279. The 20 pixels left over belong to no row.
    const RowLayout layout = LayoutRows(300, 8);
    EXPECT_EQ(layout.RowAt(279), 6);
    EXPECT_EQ(layout.RowAt(280), -1) << "a row that does not fit is not hit";
    EXPECT_EQ(layout.Row(2, 500), (PixelRect{0, 80, 500, 40}));
}

// Rows that do not fit are scrolled to, never lost: the first shown row runs
// up to the one that shows the last row at the bottom.
TEST(CanvasLayout, RowsThatDoNotFitAreReachedByScrolling)
{
    struct Case {
        std::int32_t height;
        int visible, first;
        int laidOut, hidden, shownFirst;
    };
    // The first row is held to 0..hidden whenever rows fit at all: at 260 pixels 6 of 8 rows fit,
    // 2 are hidden, so a request for 5 gives 2 and -4 gives 0.
    const Case cases[] = {
        {480, 8, 0, 8, 0, 0},   {480, 8, 3, 8, 0, 0},  {260, 8, 0, 6, 2, 0},   {260, 8, 1, 6, 2, 1},
        {260, 8, 2, 6, 2, 2},   {260, 8, 5, 6, 2, 2},  {260, 8, -4, 6, 2, 0},  {100, 8, 9, 2, 6, 6},
        {0, 3, 1, 0, 3, 1},     {100, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const RowLayout layout = LayoutRows(c.height, c.visible, c.first);
        const std::string what = std::to_string(c.height) + "/" + std::to_string(c.visible) + " from " +
            std::to_string(c.first);
        EXPECT_EQ(layout.rowsLaidOut, c.laidOut) << what;
        EXPECT_EQ(layout.rowsHidden, c.hidden) << what;
        EXPECT_EQ(layout.firstRow, c.shownFirst) << what;
        // The rows laid out must not run past the last visible one, or the bottom of the canvas
        // would show empty places.
        EXPECT_EQ(layout.firstRow + layout.rowsLaidOut <= c.visible || c.visible == 0, true) << what;
    }
}

TEST(CanvasLayout, ALowRowHasNoCheckBoxesAndItsColourBarOpensTheControlDialog)
{
    // The cell starts at y 100, and ItemAt takes canvas coordinates, so y 125 below means 25
    // pixels into the row. Its 80 pixels exceed 56 + 12 = 68, so it is not compact.
    const LabelCell high(PixelRect{0, 100, 600, 80});
    EXPECT_FALSE(high.IsCompact(12));
    struct Case {
        std::int32_t x, y;
        LabelItem item;
    };
    const Case cases[] = {
        {55, 105, LabelItem::Hide},  {10, 125, LabelItem::Colour}, {5, 140, LabelItem::DataA},
        {21, 140, LabelItem::DataA}, {25, 140, LabelItem::DataB},  {50, 150, LabelItem::Invert},
        {44, 140, LabelItem::None},  {10, 170, LabelItem::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(high.ItemAt(c.x, c.y, false), c.item) << c.x << "," << c.y;

    const LabelCell low(PixelRect{0, 0, 600, 60});
    EXPECT_TRUE(low.IsCompact(12)) << "56 + 12 reaches below 60";
    // The same spot inside the high row, (5, 140), hits DataA. The last argument tells ItemAt that
    // the row is compact.
    EXPECT_EQ(low.ItemAt(5, 40, true), LabelItem::None) << "no check box in a compact row";
    EXPECT_EQ(low.ItemAt(10, 25, true), LabelItem::Colour);
}

TEST(CanvasLayout, ARowMovesToItsTargetAndTheOthersCloseUp)
{
    // The lists below count on signal numbers 0 to 7 in row order before the first move.
    SignalLine rows[kRowCount];
    DisplaySettings settings(rows);
    auto numbers = [&] {
        std::vector<int> n;
        for (const SignalLine& row : rows)
            n.push_back(row.signalNumber);
        return n;
    };
    // The target is the index the row has after the move: row 1 ends at index 5, and the rows from
    // 2 to 5 each go up by one. The next move runs the other way and pushes rows down.
    ASSERT_TRUE(MoveRow(rows, 1, 5));
    EXPECT_EQ(numbers(), (std::vector<int>{0, 2, 3, 4, 5, 1, 6, 7}));
    ASSERT_TRUE(MoveRow(rows, 6, 0));
    EXPECT_EQ(numbers(), (std::vector<int>{6, 0, 2, 3, 4, 5, 1, 7}));
    EXPECT_FALSE(MoveRow(rows, 3, 3)) << "onto itself: nothing";
    // Index 8 is one past the last row. A refused move returns false and must leave the order
    // untouched, which the repeated list checks.
    EXPECT_FALSE(MoveRow(rows, 3, 8));
    EXPECT_EQ(numbers(), (std::vector<int>{6, 0, 2, 3, 4, 5, 1, 7}));
}

TEST(CanvasLayout, RegionsAreCutToTheWindowAndAReversedOneContainsNoTime)
{
    const TimeWindow window{1000, 10, 100}; // 1000 .. 2000 ns
    struct Case {
        std::int64_t start, end;
        bool defined, visible;
        bool shown;
        std::int32_t first, last;
    };
    // Pixels are (time - 1000) / 10, so 1100..1500 becomes 10..50. An end past the window is cut
    // to 99, the last pixel, and a region starting at 2000 would begin at pixel 100, just outside.
    const Case cases[] = {
        {1100, 1500, true, true, true, 10, 50},
        {0, 1500, true, true, true, 0, 50},
        {1500, 90000, true, true, true, 50, 99},
        {0, 900, true, true, false, 0, 0},
        {2000, 3000, true, true, false, 0, 0},
        {1100, 1500, true, false, false, 0, 0},
        {1100, 1500, false, true, false, 0, 0},
        {1500, 1100, true, true, false, 0, 0}, // reversed: as Region::Contains says, no time
        {1900, 500, true, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        qvx::common::Region region;
        region.Clear();
        region.Set(c.start, c.end, c.visible ? 1 : 0);
        // Written after Clear and Set, so the case's own value is the one that stands.
        region.SetDefined(c.defined ? 1 : 0);
        region.SetName("Frame");
        const CanvasRegion shown = RegionInWindow(region, window);
        EXPECT_EQ(shown.visible, c.shown) << c.start << ".." << c.end;
        // Pixels and name are compared for shown regions alone; the zeros in the other cases carry
        // no expectation.
        if (c.shown) {
            EXPECT_EQ(shown.first, c.first) << c.start;
            EXPECT_EQ(shown.last, c.last) << c.start;
            EXPECT_EQ(shown.name, "Frame");
        }
    }
}

TEST(CanvasLayout, FrameRulerCellsFollowTheTransmission)
{
    auto kinds = [](const std::vector<RulerCell>& cells) {
        std::vector<RulerCell::Kind> k;
        for (const RulerCell& c : cells)
            k.push_back(c.kind);
        return k;
    };
    using K = RulerCell::Kind;
    FrameRulerSettings async;
    async.transmission = 0;
    async.dataBits = 3;
    async.parity = 2;
    // Transmission 0 frames the data: a start cell, three data cells alternating from even, a
    // parity cell because parity is not 0, and a stop cell.
    const auto cells = FrameRulerCells(async, 10, 86.8, 2000);
    EXPECT_EQ(kinds(cells), (std::vector<K>{K::Start, K::DataEven, K::DataOdd, K::DataEven, K::Parity, K::Stop}));
    EXPECT_EQ(cells[1].x, 96);
    // The exact position is 10 + 86.8 = 96.8, cut to 96 for drawing. The next is 10 + 173.6 =
    // 183.6, so 183; adding the cut width of 86 twice would give 182 and drift further with each
    // bit.
    EXPECT_EQ(cells[2].x, 183) << "x advances untruncated";
    EXPECT_EQ(cells[0].width, 86);
    async.parity = 0;
    EXPECT_EQ(FrameRulerCells(async, 10, 5, 2000).size(), 5u) << "no parity cell";
    // Copied after parity was set to 0, so neither this ruler nor the manchester one asks for a
    // parity cell. Both get data cells alone, one for each data bit.
    FrameRulerSettings sync = async;
    sync.transmission = 1;
    EXPECT_EQ(kinds(FrameRulerCells(sync, 10, 5, 2000)), (std::vector<K>{K::DataEven, K::DataOdd, K::DataEven}));
    FrameRulerSettings manchester = async;
    manchester.transmission = 2;
    manchester.dataBits = 8;
    EXPECT_EQ(FrameRulerCells(manchester, 10, 5, 2000).size(), 8u);
    // A bit wider than the window (a slow line at a fine time base).
    const auto wide = FrameRulerCells(sync, 10, 1e9, 2000);
    // The second bit would start far beyond the window, so the cells stop after the first, and its
    // width is limited to keep the pixel value within range.
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].x, 10);
    EXPECT_EQ(wide[0].width, 2000 + kPixelBand);
}
