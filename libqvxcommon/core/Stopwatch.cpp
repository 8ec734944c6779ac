#include "libqvxcommon/core/Stopwatch.h"

#include <ctime>

namespace qvx::common {

std::uint64_t Stopwatch::TickMilliseconds()
{
    timespec ts{};
    // Counts the time since boot, suspend included, as the tick count does.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

std::uint64_t Stopwatch::ElapsedSeconds()
{
    return TickMilliseconds() / 1000;
}

} // namespace qvx::common
