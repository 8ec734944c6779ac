/*
 * Turns a run's colour tags into marks on dump cells and discards them all at the first place that
 * differs from the run's.
 */
#include "views/data/script/ScriptMarks.h"

namespace qvx::app::dataview {

void ScriptMarks::Set(const Place& place, const ColourTags& tags, int shownCells)
{
    place_ = place;
    marks_.clear();
    for (const auto& [offset, colour] : tags) {
        const long long cell = static_cast<long long>(place.cursorCell) + offset;
        if (cell < 0 || cell >= shownCells)
            continue;
        // The mask keeps the low 24 bits, so -1 becomes 0xFFFFFF.
        marks_.push_back({static_cast<int>(cell), static_cast<std::uint32_t>(colour) & 0xFFFFFFu});
    }
}

bool ScriptMarks::Follow(const Place& now)
{
    if (now == place_ || marks_.empty())
        return false;
    marks_.clear();
    return true;
}

} // namespace qvx::app::dataview
