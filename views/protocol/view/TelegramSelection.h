#pragma once
// The telegram window's selection as the commands use it. The window keeps an
// anchor and an end row that may lie past the list (a click below the last row,
// the start on an empty list, a list that shrank in a re-split); every use clamps
// them to the list first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace qvx::protocol {

class EventSource;
struct SequenceList;

struct SelectedRows {
    std::size_t first = 0; // 0-based, first <= last < the telegram count
    std::size_t last = 0;
};

// The rows between anchor and end (either order), both clamped into 0..count-1;
// none when the list is empty or nothing is selected (both -1).
std::optional<SelectedRows> ClampSelection(int anchor, int end, std::size_t count);

// The region of the selected telegrams in nanoseconds: from the first event of
// the first one, less one character time when the line has one, to the last
// event of the last one.
std::optional<std::pair<std::int64_t, std::int64_t>> SelectionRegion(EventSource& events, const SequenceList& list,
                                                                     int anchor, int end, double characterTime);

} // namespace qvx::protocol
