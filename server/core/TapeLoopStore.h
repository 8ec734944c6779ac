#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace qvx::server {

// The events of a tape-loop recording: while it runs only the newest events
// are kept in memory, by count or by record time; when it stops they go into
// the shared record (RecordStore::Normalize).
class TapeLoopStore {
public:
    TapeLoopStore() = default;

    // The limits: a time in nanoseconds, a number of events, and which applies.
    void Setup(std::uint64_t timeLimitNs, int eventLimit, bool byEvents);
    // The store never holds more than the record file can take.
    void SetCapacity(std::size_t events) { capacity_ = events; }

    std::uint64_t TimeLimit() const { return timeLimit_; }
    int EventLimit() const { return eventLimit_; }
    bool ByEvents() const { return byEvents_; }
    std::size_t Capacity() const { return capacity_; }

    bool IsActive() const { return active_; }
    void SetActive(bool on) { active_ = on; }

    // Keeps the event at the back and drops from the front what the limits no
    // longer cover: by events, more than the event limit; by time, every event
    // older than the limit before the newest one (an event whose time lies
    // before the oldest kept one drops nothing). False only when memory runs out.
    bool Store(const common::LogEvent& event);
    // True when the queue holds more than the limits allow.
    bool Overflows() const;

    const std::deque<common::LogEvent>& Events() const { return events_; }
    std::size_t Size() const { return events_.size(); }
    bool IsEmpty() const { return events_.empty(); }
    void Clear() { events_.clear(); }

private:
    std::uint64_t timeLimit_ = 3600000000000ull;
    int eventLimit_ = 1000000;
    bool byEvents_ = true;
    bool active_ = false;
    std::size_t capacity_ = static_cast<std::size_t>(-1);
    std::deque<common::LogEvent> events_;
};

} // namespace qvx::server
