/*
 * Keeps one process-wide set of eight counters and raises a line's counter when its level or valid
 * bit differs between two events.
 */
#include "views/protocol/core/LineStates.h"

namespace qvx::protocol {

LineChangeCounts& ProcessLineChangeCounts()
{
    static LineChangeCounts counts;
    return counts;
}

void ResetLineChangeCounts()
{
    ProcessLineChangeCounts().counts.fill(0);
}

void CountLineChanges(const qvx::common::LogEvent& previous, const qvx::common::LogEvent& next)
{
    // A line whose level and valid bits both flip sets one bit here, so it counts once.
    const unsigned changed = static_cast<unsigned>((previous.LogicState() ^ next.LogicState()) |
                                                   (previous.ValidState() ^ next.ValidState()));
    auto& counts = ProcessLineChangeCounts().counts;
    for (int i = 0; i < 8; ++i) {
        if ((changed >> i) & 1U) {
            counts[i] += 1;
        }
    }
}

} // namespace qvx::protocol
