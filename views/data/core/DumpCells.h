#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "views/data/core/ColourRule.h"
#include "views/data/core/DumpOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace qvx::app::dataview {

class DumpPage;
class Selection;

// What one cell of the dump shows.
struct CellContent {
    std::string text; // UTF-8
    Rgb foreground;
    Rgb background;
    std::optional<Rgb> marker; // the colour rule's bar along the bottom
    int error = 0; // 0 none, 1 framing "F", 2 parity "P", 3 break "B"

    friend bool operator==(const CellContent&, const CellContent&) = default;
};

// The fill of the whole grid: rows x D data cells (row by row), the ASCII
// cell of each row and the label of each row.
struct DumpContent {
    std::vector<CellContent> cells;
    // Per row two characters per shown byte or gap marker: the input digit
    // ('0' A, '1' B) and the character (UTF-8).
    std::vector<std::string> ascii;
    std::vector<std::string> labels;

    // What the texts were made of: a refill makes the text of a cell again
    // only when its event or the options changed.
    std::vector<qvx::common::LogEvent> events;
    DumpOptions options;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
};

// The parts of the grid that look different after a refill: all a repaint
// has to draw. Indexes of data cells (row by row), of rows whose ASCII cell
// changed and of rows whose label changed.
struct DumpChanges {
    std::vector<std::uint32_t> cells;
    std::vector<std::uint32_t> asciiRows;
    std::vector<std::uint32_t> labelRows;
    // The grids differ in size: everything is to be drawn.
    bool whole = false;

    bool Empty() const { return !whole && cells.empty() && asciiRows.empty() && labelRows.empty(); }
};

// The background of a shown event from the record's visible regions and the
// selection (the view's region shader); none keeps the row colour.
class CellShading {
public:
    virtual ~CellShading() = default;
    virtual std::optional<Rgb> ColourForEvent(const qvx::common::LogEvent& event, bool selected) const = 0;
};

namespace cellcolours {
inline constexpr Rgb kInputA{255, 0, 0};
inline constexpr Rgb kInputB{0, 0, 255};
inline constexpr Rgb kEvenRow{255, 255, 255};
inline constexpr Rgb kOddRow{255, 251, 207};
inline constexpr Rgb kEmptyText{192, 192, 192};
inline constexpr Rgb kGap{255, 255, 0};
} // namespace cellcolours

// Fills every cell from the shown events of the page: bytes with their text
// in the data format, colour by input, error letter and rule marker; gap
// markers as "Gap>" (the start, value 0) and "<Gap" (the end) on yellow;
// cells after the shown events as "XX". Rows are labelled with the address of
// their first cell. `shading` may be null.
//
// The texts of a cell whose event and options are those of the previous fill
// of `content` are kept, not made again; the colours are always.
void FillDumpContent(const DumpPage& page, const DumpOptions& options, const Selection& selection,
                     const CellShading* shading, DumpContent& content);

// What differs between the grid as it is shown and its next fill.
DumpChanges CompareDumpContent(const DumpContent& shown, const DumpContent& next);

} // namespace qvx::app::dataview
