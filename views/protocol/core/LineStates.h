#pragma once
// What a template's split returns for each data event, and the per-line change
// counters that the table linestates reads.

#include "libqvxcommon/core/LogEvent.h"

#include <array>
#include <cstdint>

namespace qvx::protocol {

enum LineStateBits : int {
    kUnchanged = 0,
    kStarted = 1,
    kModified = 2,
    kCompleted = 4,
    kRemoved = 8,
    kMarked = 16,
    // The split call failed.
    kSplitFailed = 0x8000,
};

// How many times each of the eight lines changed its level or valid state since the
// splitting last restarted. One set per process, used on the feeding thread only.
struct LineChangeCounts {
    std::array<double, 8> counts{};
};
LineChangeCounts& ProcessLineChangeCounts();
void ResetLineChangeCounts();
// Raises the counter of every line whose logic or valid bit differs between the two.
void CountLineChanges(const qvx::common::LogEvent& previous, const qvx::common::LogEvent& next);

} // namespace qvx::protocol
