#pragma once
// What the signal canvas's wave area shows besides the rows' own settings,
// and which of its columns differ between two renders, so that a render draws
// again only the columns that change on the screen:
//
//   WaveContent drawn;                    // what the last render drew
//   WaveContent next = ...;               // what this render would draw
//   const WaveDamage damage = CompareWaves(drawn, next, reach);
//   damage.RowSpan(row) -> the columns of that row to draw again
//
// Columns are wave-area pixels (column c is drawn at client x 70 + c). A
// trace column, a marker or a region edge changes only its own columns; a box
// changes its columns plus the reach of its label and of its rounded corners.

#include "views/signal/core/CanvasLayout.h"
#include "views/signal/core/SignalPicture.h"
#include "views/signal/core/SignalRows.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qvx::app::signal {

// Columns [first, end).
struct ColumnSpan {
    std::int32_t first = 0;
    std::int32_t end = 0;

    bool IsEmpty() const { return end <= first; }
    void Add(std::int32_t from, std::int32_t to);
    void Add(const ColumnSpan& span) { Add(span.first, span.end); }
    ColumnSpan Within(std::int32_t from, std::int32_t to) const;
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

struct WaveBoxes {
    std::vector<DataFrameBox> boxes;
    float opacity = 0;
    std::int32_t characterWidth = 0;

    void Take(const DataFrameBoxes* list);
    friend bool operator==(const WaveBoxes&, const WaveBoxes&) = default;
};

struct WaveContent {
    SignalPicture picture;
    std::array<WaveBoxes, 2> boxes; // channel A, channel B
    std::array<std::int32_t, 4> markers{}; // cursor 1, cursor 2, sync position, data end
    bool syncShown = false;
    std::array<CanvasRegion, 8> regions{};
};

// How far drawing of one thing reaches beyond its own columns.
struct WaveReach {
    std::int32_t label = 0; // a box label, from the box's left edge
    std::int32_t corner = 0; // a box's rounded corner, inwards from its edges
};

struct WaveDamage {
    std::array<ColumnSpan, SignalPicture::kLines> traces; // per recorded line
    std::array<ColumnSpan, 2> boxes; // per channel
    ColumnSpan everyRow; // markers and regions
    bool cursor1Moved = false; // the frame ruler cells stand on it

    // The columns of a row showing `line` (and the boxes it shows) to draw again.
    ColumnSpan RowSpan(int line, bool boxesA, bool boxesB) const;
};

// The columns in [0, columns) that differ between what was drawn and what is next.
WaveDamage CompareWaves(const WaveContent& drawn, const WaveContent& next, std::int32_t columns,
                        const WaveReach& reach);

} // namespace qvx::app::signal
