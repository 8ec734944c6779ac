/*
 * Keeps the newest events of a running recording in a queue: Store appends at the back and drops
 * from the front until Overflows is false.
 */
#include "server/core/TapeLoopStore.h"

#include <new>
#include <stdexcept>

namespace qvx::server {

// A negative event limit becomes 0, since the cast to an unsigned size would turn it into a huge
// one.
void TapeLoopStore::Setup(std::uint64_t timeLimitNs, int eventLimit, bool byEvents)
{
    timeLimit_ = timeLimitNs;
    eventLimit_ = eventLimit < 0 ? 0 : eventLimit;
    byEvents_ = byEvents;
}

bool TapeLoopStore::Overflows() const
{
    // The capacity applies in both modes, before the chosen limit.
    if (events_.size() > capacity_)
        return true;
    if (byEvents_)
        return events_.size() > static_cast<std::size_t>(eventLimit_);
    if (events_.size() < 2)
        return false;
    // Compared without a difference, so a newest time below the oldest one
    // never reads as a huge span.
    const std::uint64_t oldest = events_.front().Timestamp();
    const std::uint64_t newest = events_.back().Timestamp();
    // With a limit of 100, times 50 and 160 overflow (110), while 60 and 160 do not.
    return newest > oldest && newest - oldest > timeLimit_;
}

bool TapeLoopStore::Store(const common::LogEvent& event)
{
    try {
        events_.push_back(event);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    while (Overflows())
        events_.pop_front();
    return true;
}

} // namespace qvx::server
