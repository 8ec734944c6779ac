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
};

// The fill of the whole grid: rows x D data cells (row by row), the ASCII
// cell of each row and the label of each row.
struct DumpContent {
    std::vector<CellContent> cells;
    // Per row two characters per shown byte or gap marker: the input digit
    // ('0' A, '1' B) and the character (UTF-8).
    std::vector<std::string> ascii;
    std::vector<std::string> labels;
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
void FillDumpContent(const DumpPage& page, const DumpOptions& options, const Selection& selection,
                     const CellShading* shading, DumpContent& content);

} // namespace qvx::app::dataview
