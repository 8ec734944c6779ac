#pragma once
// Which rows of the telegram window must be drawn again. The window keeps its
// picture (one slot of one row height per visible row, the last one may be cut by
// the window's bottom) and, per slot, what it drew there. For the rows it should
// show now the plan says how far to move the picture (the view followed the end,
// the user scrolled), which slots to draw again because what they show changed,
// and for each of those whether the template must render the telegram again or
// the boxes rendered for it before (in another slot) still hold: a telegram whose
// range, predecessor and open state stayed is never rendered again, a row whose
// highlight changed is only drawn again.

#include "views/protocol/core/SequenceList.h"

#include <cstdint>
#include <vector>

namespace qvx::protocol {

// What a slot shows, as far as its pixels depend on it.
struct RowLook {
    std::int64_t row = -1; // list index; -1: no telegram (background only)
    Sequence entry; // its range
    Sequence before; // the range of the telegram before it (out and the distance read it)
    // Without a character time the telegram's extent on the line reads up to 50 events
    // past it: how far the record reached then (0 with a character time).
    std::int64_t reach = 0;
    bool open = false; // its input still builds it
    bool selected = false;
    bool current = false;

    // The same telegram, rendered alike (its highlight aside).
    bool SameTelegram(const RowLook& o) const
    {
        return row == o.row && entry == o.entry && before == o.before && reach == o.reach && open == o.open;
    }
    friend bool operator==(const RowLook&, const RowLook&) = default;
};

class ScreenRows {
public:
    struct Draw {
        int slot = 0;
        // The slot (before the move) whose rendered boxes hold for it; -1: render.
        int boxesFrom = -1;
    };
    struct Plan {
        int shift = 0; // move the picture up by this many slots (down when negative)
        std::vector<Draw> draws; // top to bottom
    };

    // The picture is gone (new size, font, settings, template...): the next plan draws
    // every slot and renders every telegram.
    void Forget() { shown_.clear(); }
    // The plan for the wanted looks (one a slot); lastCut: the last slot is cut by the
    // window's bottom. Afterwards the picture counts as showing them (Drawn and
    // Failed take back what did not get drawn).
    Plan Next(const std::vector<RowLook>& wanted, bool lastCut);
    // Drawing stopped at slot (a failed render): it and the slots below show nothing
    // that a later plan may keep.
    void FailedFrom(int slot);
    const std::vector<RowLook>& Shown() const { return shown_; }

private:
    std::vector<RowLook> shown_; // empty: nothing that can be kept
    std::vector<bool> valid_;
    bool lastCut_ = false;
};

} // namespace qvx::protocol
