#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <cstdint>
#include <limits>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app {

// Finds events in the shared event array by per-view data number, by time and
// step by step, through a view filter:
//   0 (A): types 0 and 6    1 (B): 1 and 6    2 (A+B): 0, 1 and 6
//   3 (line states): 2 and 3    any other view: every event.
// Every result is an event; "none" is an event of type 255. No search throws:
// the array's range errors become none. Searches cover the whole array, its
// first and its newest event included.
//
// With a LogInfo, searches by number start from its data index table (at most
// 100,000 data events before the wanted one) and are bounded by its newest
// event numbers. Each thread uses a navigator of its own on an array of its own.
class EventNavigator {
public:
    using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;

    EventNavigator(EventArray* events, int view, const qvx::common::LogInfo* info = nullptr);

    void SetView(int view);
    int View() const { return view_; }

    // The current event, where relative searches start. An event of type 255
    // means there is none: the next FindNext starts at the first event.
    void SetCurrent(const qvx::common::LogEvent& event);
    void StoreCurrent(const qvx::common::LogEvent& event);
    const qvx::common::LogEvent& Current() const { return current_; }
    bool HasCurrent() const { return hasCurrent_; }

    // The first data event from the current one on (from the index table's
    // start with a LogInfo) whose data number in `view` (0, 1, 2) is `number`;
    // it becomes current. Views above 2: none.
    qvx::common::LogEvent FindByNumber(std::uint32_t number, int view);
    // Binary search over the array for data number `number`; an exact hit, or
    // a neighbour when the number lies between two data numbers. Current is
    // not changed.
    qvx::common::LogEvent FindByNumberBinary(std::uint32_t number, int view);
    // As FindByNumber, but backwards from the current event.
    qvx::common::LogEvent FindBackward(std::uint32_t number, int view);
    // For searches that move a little from where the last one ended (a view's
    // refill after a line or a page, the neighbours of a byte): the data byte
    // with number `number` in `view`, scanned for from the nearer of the
    // current event (forwards or backwards) and the index table's entry. A
    // scan that has not found it within kNearScanEvents events gives way to a
    // binary search, so no search reads more than a bounded number of events
    // however long the record and however sparse the view. It becomes current.
    // With a LogInfo, a number at or beyond the view's count is none at once.
    qvx::common::LogEvent FindByNumberNear(std::uint32_t number, int view);
    static constexpr std::uint32_t kNearScanEvents = 1u << 16;
    // The last event whose time is not after `ns` (event 0 when `ns` lies
    // before every event; callers that need "at or before" compare the time).
    // The filter is not applied. It becomes current.
    qvx::common::LogEvent FindByTime(std::uint64_t ns, int view);
    // The next / previous event that passes the filter; it becomes current.
    qvx::common::LogEvent FindNext();
    qvx::common::LogEvent FindPrevious();

    static qvx::common::LogEvent None();

    // The events this navigator has read so far: what a search costs, for
    // tests and benchmarks that check the work stays bounded.
    std::uint64_t EventsRead() const { return eventsRead_; }

private:
    bool Passes(const qvx::common::LogEvent& event) const;
    // Passes the filter and carries a data number (data on A or B).
    bool IsNumbered(const qvx::common::LogEvent& event) const;
    bool Matches(const qvx::common::LogEvent& event, std::uint32_t number, int view) const;
    std::uint32_t NumberInView(const qvx::common::LogEvent& event) const;
    qvx::common::LogEvent Read(std::uint32_t index)
    {
        ++eventsRead_;
        return *events_->At(index);
    }
    // A probe of a binary search: event `index` copied out of the array, so
    // probes far apart move no window (the view's reads after the search move
    // it once).
    qvx::common::LogEvent Probe(std::uint32_t index);
    // The first numbered event at `i` or after it, at most `limit`; false when
    // there is none. A probe's first run of events is copied out; a longer
    // walk goes through the window.
    bool ProbeNumbered(std::uint32_t& i, std::uint32_t limit, qvx::common::LogEvent& event);
    qvx::common::LogEvent MakeCurrent(const qvx::common::LogEvent& event);
    // Scans at most `limit` events; none when the number was not met.
    qvx::common::LogEvent ScanForward(std::uint32_t from, std::uint32_t number, int view,
                                      std::uint32_t limit = std::numeric_limits<std::uint32_t>::max());
    qvx::common::LogEvent ScanBackward(std::uint32_t from, std::uint32_t number, int view,
                                       std::uint32_t limit = std::numeric_limits<std::uint32_t>::max());

    int view_ = 2;
    EventArray* events_;
    const qvx::common::LogInfo* info_;
    qvx::common::LogEvent current_;
    bool hasCurrent_ = false;
    std::uint64_t eventsRead_ = 0;
};

} // namespace qvx::app
