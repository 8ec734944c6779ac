/*
 * Turns sizes, times and settings into pixel positions for the canvas, and pixel positions back
 * into rows and label items. LayoutRows sets the row height that RowAt and the row rectangles
 * share, and a LabelCell is built from such a rectangle. Nothing is kept between calls, so a
 * layout holds only for the height and row count it was made from.
 */
#include "views/signal/core/CanvasLayout.h"

#include <algorithm>
#include <cmath>

namespace qvx::app::signal {

// The result counts from the top of the canvas; firstRow is not added. Negative y needs its own
// test because -5 / 40 is 0 in C++ and would hit row 0.
int RowLayout::RowAt(std::int32_t y) const
{
    if (y < 0 || rowHeight <= 0)
        return -1;
    const int row = y / rowHeight;
    return row < rowsLaidOut ? row : -1;
}

RowLayout LayoutRows(std::int32_t clientHeight, int visibleRows, int firstRow)
{
    // At least 1 only for the division; the counts below still use the real number, so no rows
    // give an empty layout.
    const int v = std::max(visibleRows, 1);
    const std::int32_t height = std::max(clientHeight, 0);
    RowLayout layout;
    layout.rowHeight = height / v;
    if (layout.rowHeight >= kMinimumRowHeight) {
        layout.rowsLaidOut = std::max(visibleRows, 0);
    } else {
        layout.rowHeight = kMinimumRowHeight;
        // For 20 rows in 500 pixels, 25 is below the minimum, so 12 rows of 40 are laid out, 8 are
        // hidden and firstRow is held in 0 to 8.
        layout.rowsLaidOut = std::min(std::max(visibleRows, 0), height / kMinimumRowHeight);
    }
    layout.rowsHidden = std::max(visibleRows, 0) - layout.rowsLaidOut;
    layout.firstRow = std::clamp(firstRow, 0, layout.rowsHidden);
    return layout;
}

LabelCell::LabelCell(const PixelRect& row)
    : cell{0, row.y, kLabelWidth, row.height}, hide{52, row.y + 2, 16, 16}, colourBar{2, row.y + 20, 66, 16},
      checkA{2, row.y + 36, 20, 20}, checkB{20, row.y + 36, 20, 20}, checkInvert{48, row.y + 36, 20, 20}
{
}

bool LabelCell::IsCompact(std::int32_t textHeight) const
{
    // With a text height of 12, a row of 67 pixels is compact and one of 68 is not.
    return cell.y + cell.height < checkA.y + 20 + textHeight;
}

LabelItem LabelCell::ItemAt(std::int32_t x, std::int32_t y, bool compact) const
{
    if (hide.Contains(x, y))
        return LabelItem::Hide;
    if (!compact) {
        // The boxes of A and B overlap by two columns (x 20 and 21), where this order lets A win.
        if (checkA.Contains(x, y))
            return LabelItem::DataA;
        if (checkB.Contains(x, y))
            return LabelItem::DataB;
        if (checkInvert.Contains(x, y))
            return LabelItem::Invert;
    }
    if (colourBar.Contains(x, y))
        return LabelItem::Colour;
    return LabelItem::None;
}

bool MoveRow(SignalLine* rows, int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= kRowCount || to >= kRowCount)
        return false;
    // The shift overwrites rows[from], so it is saved first. Moving 1 to 3 turns A B C D into A C
    // D B.
    SignalLine moved = rows[from];
    // Source and target overlap, so rows that shift up in index must be moved last one first.
    if (to < from)
        std::move_backward(rows + to, rows + from, rows + from + 1);
    else
        std::move(rows + from + 1, rows + to + 1, rows + from);
    rows[to] = moved;
    return true;
}

CanvasRegion RegionInWindow(const qvx::common::Region& region, const TimeWindow& window)
{
    CanvasRegion shown;
    shown.name = region.NameWx();
    if (!region.IsDefined() || !region.IsVisible() || region.Start() > region.End() || !window.HasDrawingWidth())
        return shown;
    shown.first = window.ToPixel(region.Start());
    shown.last = window.ToPixel(region.End());
    // Tested before the cut, which would otherwise leave a region right of the window with first
    // after last. On this return first and last stay uncut, so they count only when visible is
    // set.
    if (shown.first >= window.width || shown.last < 0)
        return shown;
    shown.first = std::max(shown.first, 0);
    shown.last = std::min(shown.last, window.width - 1);
    shown.visible = true;
    return shown;
}

std::vector<RulerCell> FrameRulerCells(const FrameRulerSettings& settings, double anchor, double bitWidth,
                                       std::int32_t rightEdge)
{
    std::vector<RulerCell> kinds;
    const bool async = settings.transmission == 0;
    if (async)
        kinds.push_back(RulerCell{RulerCell::Start});
    for (std::int32_t k = 0; k < std::min(settings.dataBits, 64); ++k)
        kinds.push_back(RulerCell{k % 2 == 0 ? RulerCell::DataEven : RulerCell::DataOdd});
    if (async && settings.parity > 0)
        kinds.push_back(RulerCell{RulerCell::Parity});
    if (async)
        kinds.push_back(RulerCell{RulerCell::Stop});

    std::vector<RulerCell> cells;
    // The width is truncated once, but x below adds the full bitWidth, so rounding does not build
    // up. Anchor 10 and width 7.5 truncate to starts 10, 17, 25 and 32, each 7 wide.
    const std::int32_t width = ClampToBand(std::trunc(bitWidth), rightEdge);
    double x = anchor;
    for (RulerCell cell : kinds) {
        if (x > rightEdge)
            break;
        cell.x = ClampToBand(std::trunc(x), rightEdge);
        cell.width = width;
        cells.push_back(cell);
        x += bitWidth;
    }
    return cells;
}

} // namespace qvx::app::signal
