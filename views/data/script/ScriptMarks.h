#pragma once

#include "views/data/script/DataModule.h"

#include <cstdint>
#include <vector>

namespace qvx::app::dataview {

// The marks a script run asks for (data.cursorcolours: offsets from the cursor cell)
// as cells of the dump. They stand for the bytes that run saw, so they hold only while
// the dump shows the same bytes with the cursor on the same cell: a refill that leaves
// the offset alone (new events, a painted selection) keeps them, and they go once the
// dump shows other bytes or the cursor sits elsewhere, since a goto, a found match, a
// page or line move and a new grid run no script.
class ScriptMarks {
public:
    // What the dump shows: its first address, the cursor cell, the grid and the view.
    struct Place {
        std::uint32_t offset = 0;
        int cursorCell = 0;
        int columns = 0;
        int view = 0;
        bool operator==(const Place& other) const
        {
            return offset == other.offset && cursorCell == other.cursorCell && columns == other.columns &&
                view == other.view;
        }
        bool operator!=(const Place& other) const { return !(*this == other); }
    };
    struct Mark {
        int cell = 0;
        std::uint32_t rgb = 0; // 0xRRGGBB
        bool operator==(const Mark& other) const { return cell == other.cell && rgb == other.rgb; }
    };

    // The marks of a run at `place`: the tags that land on one of the `shownCells`.
    void Set(const Place& place, const ColourTags& tags, int shownCells);
    // Drops the marks unless they were set for `now`; true when some were dropped
    // (the dump's highlights have to go then).
    bool Follow(const Place& now);
    const std::vector<Mark>& Marks() const { return marks_; }

private:
    Place place_;
    std::vector<Mark> marks_;
};

} // namespace qvx::app::dataview
