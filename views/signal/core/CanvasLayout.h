#pragma once
// The signal canvas's geometry without a window: the rows' rectangles, the
// items of a row's label cell and which one a press hits, moving a row by
// dragging, the regions and the frame ruler cells in wave-area pixels.

#include "libqvxcommon/core/Region.h"
#include "views/signal/core/FrameRuler.h"
#include "views/signal/core/SignalRows.h"
#include "views/signal/core/TimeAxis.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace qvx::app::signal {

struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool Contains(std::int32_t px, std::int32_t py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline constexpr std::int32_t kLabelWidth = 70;
inline constexpr std::int32_t kMinimumRowHeight = 40;

struct RowLayout {
    std::int32_t rowHeight = kMinimumRowHeight;
    int rowsLaidOut = 0;
    // The first shown row (a visible row's place among the visible rows) and
    // how many do not fit: the vertical scroll bar's position and range.
    int firstRow = 0;
    int rowsHidden = 0;

    // Row rectangle i of a client width.
    PixelRect Row(int i, std::int32_t clientWidth) const { return {0, i * rowHeight, clientWidth, rowHeight}; }
    // The laid-out row under y, or -1.
    int RowAt(std::int32_t y) const;
};

// Rows share the height; below 40 pixels a row, 40-pixel rows and only as
// many as fit, from `firstRow` on (held so that the last rows fill the
// height: every row can be scrolled to).
RowLayout LayoutRows(std::int32_t clientHeight, int visibleRows, int firstRow = 0);

enum class LabelItem { None, Hide, DataA, DataB, Invert, Colour };

// The items of the label cell of a row.
struct LabelCell {
    PixelRect cell, hide, colourBar, checkA, checkB, checkInvert;

    explicit LabelCell(const PixelRect& row);
    // Too low for the check boxes: the row's bottom is above the check box
    // "A" plus its caption (text height without descent).
    bool IsCompact(std::int32_t textHeight) const;
    // The first item that holds the point; check boxes count only when the
    // row is not compact.
    LabelItem ItemAt(std::int32_t x, std::int32_t y, bool compact) const;
};

// Moves row `from` to array position `to`, the rows between moving up or
// down one place; false (and nothing) when they are equal or out of range.
bool MoveRow(SignalLine* rows, int from, int to);

// A region in wave-area pixels, ascending.
struct CanvasRegion {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool visible = false;
    wxString name;
};

// Region of the record as the canvas shows it: a defined and visible region
// that meets the window, cut to it; every other region, a reversed one (start
// after end, which contains no time) included, hidden.
CanvasRegion RegionInWindow(const qvx::common::Region& region, const TimeWindow& window);

// One cell of the frame ruler.
struct RulerCell {
    enum Kind { Start, DataEven, DataOdd, Parity, Stop };
    Kind kind = Start;
    std::int32_t x = 0;
    std::int32_t width = 0;
};

// The cells of a character frame from anchor x, each `bitWidth` pixels: a
// start bit (asynchronous), the data bits, a parity bit (asynchronous with a
// parity), a stop bit (asynchronous). Cells beyond `rightEdge` are left out.
std::vector<RulerCell> FrameRulerCells(const FrameRulerSettings& settings, double anchor, double bitWidth,
                                       std::int32_t rightEdge);

} // namespace qvx::app::signal
