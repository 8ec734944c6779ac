#include "server/core/RecordStore.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedException.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qvx::server {

RecordStore::RecordStore(common::LogInfo& info, Events& events) : info_(info), events_(events), counter_(info) {}

void RecordStore::CountEvent(common::LogEvent& event)
{
    counter_.CountEvent(event, events_.Count());
}

bool RecordStore::StoreEvent(common::LogEvent& event)
{
    if (tapeLoop_.IsActive()) {
        CountEvent(event);
        return tapeLoop_.Store(event);
    }
    // Counted only when it will be stored, so the counters never count an
    // event that a full file refused.
    if (!events_.CanAppend()) {
        PublishCounts();
        RecountAfterShrink();
        return false;
    }
    // Numbered by the items appended: while the counts are held the shared
    // count stays behind.
    counter_.CountEvent(event, events_.Appended());
    try {
        events_.Append(event);
    } catch (const std::out_of_range&) {
        PublishCounts();
        RecountAfterShrink();
        return false;
    }
    return true;
}

std::size_t RecordStore::StoreEvents(common::LogEvent* events, std::size_t n)
{
    if (tapeLoop_.IsActive()) {
        for (std::size_t i = 0; i < n; ++i)
            if (!StoreEvent(events[i]))
                return i;
        return n;
    }
    std::size_t done = 0;
    while (done < n) {
        // As StoreEvent: counted only what the file takes.
        if (!events_.CanAppend()) {
            PublishCounts();
            RecountAfterShrink();
            return done;
        }
        const std::size_t run = std::min<std::size_t>(events_.AppendRoom(), n - done);
        if (run == 0) {
            // A faulted window that the check let through: one event as StoreEvent stores it.
            if (!StoreEvent(events[done]))
                return done;
            ++done;
            continue;
        }
        counter_.CountRun(events + done, run, events_.Appended());
        events_.AppendRun(events + done, static_cast<std::uint32_t>(run));
        done += run;
        // The file was cut short under the run: only the events still in it are kept.
        if (events_.WriteFaulted() && !events_.CanAppend()) {
            PublishCounts();
            RecountAfterShrink();
            const std::uint32_t left = events_.Capacity();
            const std::uint32_t first = events[0].Number();
            return left > first ? std::min<std::size_t>(done, left - first) : 0;
        }
    }
    return done;
}

void RecordStore::HoldCounts()
{
    counter_.Hold();
    events_.HoldCount();
}

void RecordStore::PublishCounts()
{
    counter_.Publish();
    events_.PublishCount();
}

bool RecordStore::AdoptEvent(const common::LogEvent& event)
{
    const std::uint32_t stored = events_.Count();
    if (!events_.IsInPlace() || stored >= events_.Capacity())
        return false;
    common::LogEvent stamped = event;
    counter_.Stamp(stamped, stored);
    if (std::memcmp(&stamped, &event, sizeof event) != 0)
        return false;
    counter_.Tally(stamped);
    events_.SetCount(stored + 1);
    return true;
}

bool RecordStore::InPlaceFileShrank()
{
    if (!events_.IsInPlace() || shrinkReported_ || !events_.CheckShrink())
        return false;
    shrinkReported_ = true;
    // The counters counted the whole file when it was loaded: from now on
    // they count what is left, as the array's count does.
    RecountAfterShrink();
    return true;
}

void RecordStore::RecountAfterShrink()
{
    if (recounted_ || !events_.HasShrunk())
        return;
    recounted_ = true;
    // Without a record reset: the views keep what is left of the record.
    info_.ClearRecordCounts();
    counter_.Reset();
    const std::uint32_t left = events_.Count();
    for (std::uint32_t i = 0; i < left; ++i) {
        common::LogEvent event;
        try {
            event = *events_.At(i);
        } catch (const std::out_of_range&) {
            break; // the file went shorter still
        }
        counter_.CountEvent(event, i);
    }
}

void RecordStore::ClearRecord()
{
    shrinkReported_ = false;
    info_.ResetRecordInfo();
    events_.Clear();
    counter_.Reset();
    carry_ = 0;
    savedCount_ = 0;
    recounted_ = false;
    loadedFromFile_ = false;
}

void RecordStore::ClearRegions()
{
    for (int i = 0; i < common::LogInfo::RegionCount; ++i)
        info_.Region(i).Clear();
}

bool RecordStore::HasUnsavedEvents() const
{
    return events_.Count() != savedCount_;
}

bool RecordStore::Normalize(const NormalizeProgress& progress)
{
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(normalizing_);

    const auto& kept = tapeLoop_.Events();
    const std::size_t total = kept.size();
    int shown = -1;
    bool ok = true;
    for (std::size_t i = 0; i < total; ++i) {
        common::LogEvent event = kept[i];
        try {
            if (!events_.CanAppend())
                break; // the array is full: the rest is dropped
            CountEvent(event);
            events_.Append(event);
        } catch (const std::out_of_range&) {
            break; // the array is full: the rest is dropped
        } catch (const qvx::ipc::SharedException&) {
            ok = false;
            break;
        }
        const int percent = static_cast<int>(i * 50 / total);
        if (percent != shown) {
            shown = percent;
            if (progress && !progress(percent))
                break;
        }
    }
    return ok;
}

} // namespace qvx::server
