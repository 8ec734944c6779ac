/*
 * Copies events out of a record by position, one at a time or as a run whose length is returned.
 * The base class builds a run from single reads; the shared array and the in-memory list replace
 * that with one bulk copy. A standard exception from the shared array ends here as false or 0.
 */
#include "views/protocol/core/EventSource.h"

#include "libqvxcommon/ipc/SharedArray.h"

#include <algorithm>
#include <stdexcept>

namespace qvx::protocol {

std::uint32_t EventSource::ReadSpan(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out)
{
    std::uint32_t k = 0;
    // The middle test ends the run when the 32-bit position wraps: from 4294967295, k = 1 would
    // give position 0.
    while (k < n && first + k >= first && Read(first + k, out[k]))
        ++k;
    return k;
}

std::uint32_t EventSource::ReadFew(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out)
{
    // The qualified call bypasses an overriding ReadSpan.
    return EventSource::ReadSpan(first, n, out);
}

std::uint32_t SharedArrayEventSource::Count()
{
    return array_.Count();
}

bool SharedArrayEventSource::Read(std::uint32_t i, qvx::common::LogEvent& event)
{
    try {
        event = *array_.At(i);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::uint32_t SharedArrayEventSource::ReadSpan(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out)
{
    if (n == 0)
        return 0;
    try {
        // Read from the file, not through the window: the feed passes over the record
        // once, and mapping its pages would cost many times the read.
        return array_.ReadOut(first, n, out);
    } catch (const std::exception&) {
        return 0;
    }
}

std::uint32_t VectorEventSource::ReadSpan(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out)
{
    if (first >= events_.size())
        return 0;
    // The return above keeps this subtraction from wrapping. With 10 events, first 8 and n 5 give
    // 2.
    const auto k = static_cast<std::uint32_t>(std::min<std::size_t>(n, events_.size() - first));
    std::copy_n(events_.begin() + first, k, out);
    return k;
}

} // namespace qvx::protocol
