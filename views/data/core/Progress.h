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

} // namespace qvx::app::dataview
