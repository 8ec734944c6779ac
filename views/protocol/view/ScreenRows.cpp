/*
 * Compares the looks wanted now with those drawn last and plans the least drawing that leads from
 * one to the other. Next first works out how far the old picture can move, then which slots still
 * differ after that move, and finally where boxes rendered earlier can be reused. It records the
 * wanted looks at once, so a caller whose drawing stops early must call FailedFrom before the next
 * plan.
 */
#include "views/protocol/view/ScreenRows.h"

#include <cstdlib>

namespace qvx::protocol {

ScreenRows::Plan ScreenRows::Next(const std::vector<RowLook>& wanted, bool lastCut)
{
    Plan plan;
    const int slots = static_cast<int>(wanted.size());
    // Keeping needs the same, non-zero number of slots; that also makes front() and the indexes
    // into valid_ below valid.
    const bool keep = !shown_.empty() && static_cast<int>(shown_.size()) == slots;
    // What each slot shows after the move, and whether it was drawn whole.
    std::vector<RowLook> moved(wanted.size());
    std::vector<bool> movedValid(wanted.size(), false);
    if (keep) {
        if (shown_.front().row >= 0 && wanted.front().row >= 0) {
            const std::int64_t d = wanted.front().row - shown_.front().row;
            // With 10 slots, going from top row 10 to 13 gives a shift of 3: slot 0 takes old slot
            // 3, and slots 7 to 9 have no source. A jump of 10 or more shares no row, so the shift
            // stays 0.
            if (std::llabs(d) < slots)
                plan.shift = static_cast<int>(d);
        }
        for (int s = 0; s < slots; ++s) {
            const int from = s + plan.shift;
            if (from < 0 || from >= slots || !valid_[static_cast<std::size_t>(from)])
                continue;
            // A slot cut by the bottom moved up shows only its top.
            if (plan.shift > 0 && lastCut_ && from == slots - 1)
                continue;
            moved[static_cast<std::size_t>(s)] = shown_[static_cast<std::size_t>(from)];
            movedValid[static_cast<std::size_t>(s)] = true;
        }
    }
    for (int s = 0; s < slots; ++s) {
        const RowLook& w = wanted[static_cast<std::size_t>(s)];
        // A full comparison, highlight included, so a changed selection redraws the slot even if
        // its boxes still hold.
        if (movedValid[static_cast<std::size_t>(s)] && moved[static_cast<std::size_t>(s)] == w)
            continue;
        Draw draw{s, -1};
        if (keep && w.row >= 0) {
            for (int k = 0; k < slots; ++k) {
                // Searches the old looks by their slots before the move. A slot cut by the bottom
                // counts here, since its rendered boxes are whole even if its pixels were not.
                if (valid_[static_cast<std::size_t>(k)] && shown_[static_cast<std::size_t>(k)].SameTelegram(w)) {
                    draw.boxesFrom = k;
                    break;
                }
            }
        }
        plan.draws.push_back(draw);
    }
    shown_ = wanted;
    valid_.assign(wanted.size(), true);
    lastCut_ = lastCut;
    return plan;
}

void ScreenRows::FailedFrom(int slot)
{
    // A negative slot invalidates the whole picture.
    for (std::size_t s = slot < 0 ? 0 : static_cast<std::size_t>(slot); s < valid_.size(); ++s)
        valid_[s] = false;
}

} // namespace qvx::protocol
