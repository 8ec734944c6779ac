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

// One removal from the list: count entries from position on, the removals-th removal.
struct SequenceRemoval {
    std::uint64_t number = 0;
    std::uint32_t position = 0;
    std::uint32_t count = 0;
};

struct SequenceList {
    SequenceEntries entries;
    // Per input (0 A, 1 B): index of the entry its engine still builds, -1 when none.
    std::int32_t open[2] = {-1, -1};
    // Raised whenever entries are removed (a clear included), so an index over the
    // list knows that it must follow; appended entries leave it.
    std::uint64_t removals = 0;
    // The latest removals made by Erase, oldest first, so an index can move its
    // positions by what changed; one that missed some (a clear, more than the log
    // holds) builds itself again.
    std::deque<SequenceRemoval> removed;
    static constexpr std::size_t kRemovalLog = 1 << 16;

    bool IsOpen(std::size_t index, int input) const
    {
        return input >= 0 && input <= 1 && open[input] >= 0 && static_cast<std::size_t>(open[input]) == index;
    }
    // Removes count entries from position on (within the list) and logs it.
    void Erase(std::size_t position, std::size_t count)
    {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position),
                      entries.begin() + static_cast<std::ptrdiff_t>(position + count));
        if (removed.size() >= kRemovalLog)
            removed.pop_front();
        removed.push_back({++removals, static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(count)});
    }
    void Clear()
    {
        entries.clear();
        removed.clear();
        open[0] = open[1] = -1;
        ++removals;
    }
};

} // namespace qvx::protocol
