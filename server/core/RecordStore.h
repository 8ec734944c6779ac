#pragma once

#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogEvent.h"
#include "server/core/TapeLoopStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qvx::common {
class LogInfo;
}
namespace qvx::ipc {
template <class T>
class SharedArray;
}

namespace qvx::server {

// The shared record as the server fills it: every stored event is numbered and
// counted (EventCounter, as the viewers' test server does) and goes into the
// event array, or into the tape-loop store while a tape loop runs. Also what a
// new record clears: counters, index, array, gap figure, the decoder's carry.
class RecordStore {
public:
    using Events = qvx::ipc::SharedArray<common::LogEvent>;
    // Called with 0..50 while a tape loop is copied into the array; false aborts.
    using NormalizeProgress = std::function<bool(int percent)>;

    RecordStore(common::LogInfo& info, Events& events);

    common::LogInfo& Info() { return info_; }
    Events& Array() { return events_; }
    TapeLoopStore& TapeLoop() { return tapeLoop_; }
    const TapeLoopStore& TapeLoop() const { return tapeLoop_; }

    // Numbers and counts the event as the next item of the array.
    void CountEvent(common::LogEvent& event);
    // CountEvent, then the tape loop when it is active, else the array; false
    // when the event could not be kept (the record file is full). A record
    // file that was cut short is counted again, so the counters and the index
    // show what is left of it.
    bool StoreEvent(common::LogEvent& event);

    // StoreEvent for `n` events in a row, each numbered and counted as the
    // next item: they go into the array in runs, one room check and one
    // counting pass a run. Returns how many were kept: less than `n` when
    // the record file took no more (what StoreEvent reports with false).
    std::size_t StoreEvents(common::LogEvent* events, std::size_t n);

    // A record file shown where it lies (the array OpenInPlace): the event
    // the file holds at the count's place is taken, counted as StoreEvent
    // counts it, when it is just what StoreEvent would have stored; false,
    // nothing counted, when it differs (or the file holds no more).
    bool AdoptEvent(const common::LogEvent& event);
    // True once when the file shown in place has become shorter: the record
    // then ends with the events left (the array's count came down to them)
    // and the counters and the index are counted again over those.
    bool InPlaceFileShrank();

    // A new record: counters, last event time and data index to 0 (record-reset
    // counter + 1), the array empty, gap figure and carry 0, nothing unsaved.
    void ClearRecord();
    // The eight regions of the record information, zero-filled.
    void ClearRegions();

    // The end of a tape loop: the kept events are numbered and counted again
    // and copied into the (cleared) array, oldest first; the copy stops when
    // the array is full or the progress says abort. False when the shared
    // layer failed. The store is emptied by the caller.
    bool Normalize(const NormalizeProgress& progress);
    // True while Normalize copies: the pump stays out meanwhile.
    bool IsNormalizing() const { return normalizing_; }

    // A run of stored events (the pump's run): the counters and the array's
    // count are kept here meanwhile and published together by PublishCounts,
    // the counters first, so that a view that sees an event sees its counts.
    void HoldCounts();
    void PublishCounts();

    // The decoder's carry of 8192-tick periods, owned by the record.
    std::uint64_t& Carry() { return carry_; }
    std::int64_t GapFigure() const { return counter_.GapFigure(); }

    // What the record files call saved: the array count at the last save or load.
    std::uint32_t SavedCount() const { return savedCount_; }
    void SetSavedCount(std::uint32_t count) { savedCount_ = count; }
    bool HasUnsavedEvents() const;
    // The record was read from a file (also when only a part of it fitted or
    // the load was stopped): its events are in that file, not recorded here.
    // A new record (ClearRecord) is one of this server's own again.
    void MarkLoadedFromFile() { loadedFromFile_ = true; }
    bool IsLoadedFromFile() const { return loadedFromFile_; }
    // Events recorded here that no save holds: what a stop must not lose.
    bool HasUnsavedRecording() const { return !loadedFromFile_ && HasUnsavedEvents(); }

private:
    void RecountAfterShrink();

    common::LogInfo& info_;
    Events& events_;
    common::EventCounter counter_;
    TapeLoopStore tapeLoop_;
    std::uint64_t carry_ = 0;
    std::uint32_t savedCount_ = 0;
    bool normalizing_ = false;
    bool shrinkReported_ = false;
    bool recounted_ = false; // the cut-short record was counted again
    bool loadedFromFile_ = false;
};

// Holds the store's counts for as long as it lives (RecordStore::HoldCounts).
class HeldCounts {
public:
    explicit HeldCounts(RecordStore& store) : store_(store) { store_.HoldCounts(); }
    ~HeldCounts() { store_.PublishCounts(); }
    HeldCounts(const HeldCounts&) = delete;
    HeldCounts& operator=(const HeldCounts&) = delete;

    // What was counted so far goes out now; Hold takes the counts in again.
    void Publish() { store_.PublishCounts(); }
    void Hold() { store_.HoldCounts(); }

private:
    RecordStore& store_;
};

} // namespace qvx::server
