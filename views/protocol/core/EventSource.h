#pragma once
// Where the protocol view reads the record's events: the view's shared event array, or
// a record file that the driver read. Telegrams are never stored; they are rebuilt from
// here between two event positions.

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <vector>

namespace qvx::ipc {
template <class T>
class SharedArray;
}

namespace qvx::protocol {

class EventSource {
public:
    virtual ~EventSource() = default;
    virtual std::uint32_t Count() = 0;
    // Event i; false at or beyond the end (the source never throws).
    virtual bool Read(std::uint32_t i, qvx::common::LogEvent& event) = 0;
    // Up to n events from first on into out; how many were copied (0 at or beyond the
    // end). For readers that go through the record in order: one call for many events.
    virtual std::uint32_t ReadSpan(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out);
    // ReadSpan for a reader that jumps about the record a telegram at a time: event by
    // event through Read unless the source holds its events at hand (a read of the
    // record file would cost a call into the system for a few events).
    virtual std::uint32_t ReadFew(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out);
};

// Over a mapped shared event array (the view's, or an export's own view of its file).
class SharedArrayEventSource : public EventSource {
public:
    explicit SharedArrayEventSource(qvx::ipc::SharedArray<qvx::common::LogEvent>& array) : array_(array) {}
    std::uint32_t Count() override;
    bool Read(std::uint32_t i, qvx::common::LogEvent& event) override;
    std::uint32_t ReadSpan(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out) override;

private:
    qvx::ipc::SharedArray<qvx::common::LogEvent>& array_;
};

// Over events held in memory (tests, the driver).
class VectorEventSource : public EventSource {
public:
    VectorEventSource() = default;
    explicit VectorEventSource(std::vector<qvx::common::LogEvent> events) : events_(std::move(events)) {}
    std::uint32_t Count() override { return static_cast<std::uint32_t>(events_.size()); }
    bool Read(std::uint32_t i, qvx::common::LogEvent& event) override
    {
        if (i >= events_.size())
            return false;
        event = events_[i];
        return true;
    }
    std::uint32_t ReadSpan(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out) override;
    std::uint32_t ReadFew(std::uint32_t first, std::uint32_t n, qvx::common::LogEvent* out) override
    {
        return ReadSpan(first, n, out);
    }
    std::vector<qvx::common::LogEvent>& Events() { return events_; }

private:
    std::vector<qvx::common::LogEvent> events_;
};

} // namespace qvx::protocol
