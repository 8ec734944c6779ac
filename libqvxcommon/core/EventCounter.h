#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstdint>

namespace qvx::common {

class LogInfo;

// Numbers and counts every event the server stores, and keeps the record
// information that follows from it: the per-kind counters and newest event
// numbers, the last event time and the data index table of LogInfo. The
// server's data pump and its record-file loading run each stored event through
// CountEvent; the test server that plays the server for the viewers does the
// same, so both write exactly what the viewers read.
//
// A writer that counts many events in a row (the pump's run) may hold the
// counts here meanwhile and publish them once at the end (Hold, Publish):
// every event then costs plain stores to memory of its own, instead of atomic
// updates of the shared block that the viewers' processes read.
class EventCounter {
public:
    explicit EventCounter(LogInfo& info) : info_(info) {}

    // Called for one event about to be appended as item `stored` of the event
    // array (the array's count before the append):
    // - a gap event (type 6) adds 8 x its data value to the gap figure;
    // - the event number := stored;
    // - data on A / B: own-input count := counter A / B, all-data count :=
    //   counter A+B, both counters + 1, newest numbers of the input and of A+B;
    //   line states (types 2 and 3): own count := line-state counter, + 1,
    //   newest line-state number; other types are not counted;
    // - the last event time := the event's time;
    // - the data index (LogInfo::IndexDataEvent).
    void CountEvent(LogEvent& event, std::uint32_t stored)
    {
        Stamp(event, stored);
        Tally(event);
    }
    // CountEvent for `n` events about to be appended one after another as
    // items `first`, `first` + 1, ...: the same numbers, counts and index
    // entries, in one pass (while held, the counters stay in registers).
    void CountRun(LogEvent* events, std::size_t n, std::uint32_t first);
    // The two halves: the number and counts the event gets (nothing else
    // changes), and the counting of a stamped event. A record file shown
    // where it lies is taken event by event as long as its events are
    // stamped as they would be.
    void Stamp(LogEvent& event, std::uint32_t stored) const;
    void Tally(const LogEvent& event);

    // From now on the counters, newest numbers and last event time are kept
    // here and LogInfo keeps what it had, until Publish writes them there.
    // The data index is written at once (an entry every 100,000 characters).
    void Hold();
    // Writes what was held into LogInfo and counts there again.
    void Publish();
    bool IsHeld() const { return held_; }

    // Eight times the data values of the gap events of this record.
    std::int64_t GapFigure() const { return gapFigure_; }
    // A new record (after LogInfo::ResetRecordInfo or ClearRecordCounts): the
    // gap figure starts again, and held counts start from what LogInfo has now.
    void Reset();

private:
    static constexpr int kKinds = 4;

    std::int32_t Counter(int kind) const;
    void LoadHeld();

    LogInfo& info_;
    std::int64_t gapFigure_ = 0;
    bool held_ = false;
    bool changed_ = false; // something was counted while held
    std::int32_t counters_[kKinds] = {};
    std::uint32_t latest_[kKinds] = {};
    std::int64_t lastTime_ = 0;
};

} // namespace qvx::common
