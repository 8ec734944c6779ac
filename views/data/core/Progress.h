#pragma once

#include <cstdint>

namespace qvx::app::dataview {

// The percent of `done` out of `total`, in 64-bit arithmetic and clamped to
// 0..100 (a gauge asserts above its range); 100 when there is nothing to do.
inline int ProgressPercent(std::uint64_t done, std::uint64_t total)
{
    if (total == 0 || done >= total)
        return 100;
    // done < total: done * 100 fits unless done is above 2^57; divide first then.
    if (done > (std::uint64_t{1} << 57))
        return static_cast<int>(done / (total / 100 + 1));
    return static_cast<int>(done * 100 / total);
}

// The least `done` whose ProgressPercent is above `percent` (0..99): a job
// computes the next percent only when it gets there.
inline std::uint64_t FirstDoneOfNextPercent(int percent, std::uint64_t total)
{
    return ((static_cast<std::uint64_t>(percent) + 1) * total + 99) / 100;
}

} // namespace qvx::app::dataview
