#pragma once
// The telegrams cut so far: one entry of two event positions per telegram, in the order
// the telegrams were opened (8 bytes a telegram), and for each input the entry its
// engine is still building. The entries lie in blocks (a deque): a list of many millions
// grows without ever copying itself, which in one update cycle would stall the view.

#include <cstdint>
#include <deque>

namespace qvx::protocol {

struct Sequence {
    std::int32_t first = -1;
    std::int32_t last = -1;
    friend bool operator==(const Sequence&, const Sequence&) = default;
};

using SequenceEntries = std::deque<Sequence>;

struct SequenceList {
    SequenceEntries entries;
    // Per input (0 A, 1 B): index of the entry its engine still builds, -1 when none.
    std::int32_t open[2] = {-1, -1};
    // Raised whenever entries are removed (a clear included), so an index over the
    // list knows that it must be built again; appended entries leave it.
    std::uint64_t removals = 0;

    bool IsOpen(std::size_t index, int input) const
    {
        return input >= 0 && input <= 1 && open[input] >= 0 && static_cast<std::size_t>(open[input]) == index;
    }
    void Clear()
    {
        entries.clear();
        open[0] = open[1] = -1;
        ++removals;
    }
};

} // namespace qvx::protocol
