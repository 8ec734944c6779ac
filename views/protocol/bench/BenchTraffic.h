#pragma once
// The traffic of the protocol benchmarks: a request of 8 bytes on A, 1 ms later an
// answer of 12 bytes on B, 1.04 ms a byte, a round every 40 ms.

#include "libqvxcommon/core/LogEvent.h"

#include <sys/resource.h>

namespace qvx::protocol::bench {

inline qvx::common::LogEvent Traffic(std::uint32_t n)
{
    const std::uint32_t cycle = n % 20;
    const std::uint64_t round = n / 20;
    qvx::common::LogEvent e;
    e.SetNumber(n);
    e.SetType(cycle < 8 ? qvx::common::EventDataA : qvx::common::EventDataB);
    e.SetData(static_cast<std::uint16_t>(n & 0xFF));
    e.SetTimestamp(round * 40000000ULL + cycle * 1040000ULL + (cycle >= 8 ? 1000000ULL : 0));
    return e;
}

inline long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace qvx::protocol::bench
