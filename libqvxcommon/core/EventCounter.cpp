/*
 * Numbers events as they are stored, stamps them with their position among their kind, and keeps
 * the counts, latest numbers and last time up to date. An event is stamped first and tallied
 * second. Normally the figures live in the record information; between Hold and Publish they are
 * kept in members and written back together. CountRun does the same work for a whole block of
 * events while held.
 */
#include "libqvxcommon/core/EventCounter.h"

#include "libqvxcommon/core/LogInfo.h"

namespace qvx::common {

namespace {

// Events with this type value are counted together with the line states.
constexpr std::uint8_t kCountedLineStateType = 3;

} // namespace

// Reads the counts from wherever they are current: while held, those in the record information may
// be behind.
std::int32_t EventCounter::Counter(int kind) const
{
    return held_ ? counters_[kind] : info_.GetTypeCounter(kind);
}

// The stamps are the counts before this event, so they start at 0 and must be set before Tally
// raises the counts. With 3 A and 2 B events stored, the next A gets 3 in view index 1 and 5 in
// view index 0. Types that are not counted get just their number.
void EventCounter::Stamp(LogEvent& event, std::uint32_t stored) const
{
    const std::uint8_t type = event.Type();
    event.SetNumber(stored);
    if (type == EventDataA || type == EventDataB) {
        const int own = type == EventDataA ? LogInfo::KindDataA : LogInfo::KindDataB;
        event.SetViewIndex(1, static_cast<std::uint32_t>(Counter(own)));
        event.SetViewIndex(0, static_cast<std::uint32_t>(Counter(LogInfo::KindDataAB)));
    } else if (type == EventLineState || type == kCountedLineStateType) {
        event.SetViewIndex(1, static_cast<std::uint32_t>(Counter(LogInfo::KindLineState)));
    }
}

void EventCounter::Tally(const LogEvent& event)
{
    const std::uint8_t type = event.Type();
    const std::uint32_t stored = event.Number();
    // Each unit of a gap's data adds 8, so data 3 adds 24. This sum is a member in both modes and
    // is not part of what Publish writes.
    if (type == EventGap && event.Data() != 0)
        gapFigure_ += 8 * static_cast<std::int64_t>(event.Data());
    if (held_) {
        if (type == EventDataA || type == EventDataB) {
            const int own = type == EventDataA ? LogInfo::KindDataA : LogInfo::KindDataB;
            ++counters_[own];
            ++counters_[LogInfo::KindDataAB];
            latest_[own] = stored;
            latest_[LogInfo::KindDataAB] = stored;
        } else if (type == EventLineState || type == kCountedLineStateType) {
            ++counters_[LogInfo::KindLineState];
            latest_[LogInfo::KindLineState] = stored;
        }
        // Taken from events of any type, gaps included.
        lastTime_ = static_cast<std::int64_t>(event.Timestamp());
        changed_ = true;
    } else {
        if (type == EventDataA || type == EventDataB) {
            const int own = type == EventDataA ? LogInfo::KindDataA : LogInfo::KindDataB;
            info_.IncrementTypeCounter(own);
            info_.IncrementTypeCounter(LogInfo::KindDataAB);
            info_.SetLatestEventNumber(own, stored);
            info_.SetLatestEventNumber(LogInfo::KindDataAB, stored);
        } else if (type == EventLineState || type == kCountedLineStateType) {
            info_.IncrementTypeCounter(LogInfo::KindLineState);
            info_.SetLatestEventNumber(LogInfo::KindLineState, stored);
        }
        info_.SetLastEventTime(static_cast<std::int64_t>(event.Timestamp()));
    }
    // A stamped character's counts rise one by one: only one at a step of
    // the index can enter it (the first at or past the step).
    if ((type == EventDataA || type == EventDataB) &&
        (event.ViewIndex(0) % LogInfo::DataIndexStep == 0 || event.ViewIndex(1) % LogInfo::DataIndexStep == 0))
        info_.IndexDataEvent(event);
}

// Leaves the same figures as counting the events one at a time, with `first` as the number of
// events[0] and the rest following on. The fast path needs held counts; otherwise the events go
// through CountEvent singly. The test for n == 0 also protects the access to events[n - 1] at the
// end.
void EventCounter::CountRun(LogEvent* events, std::size_t n, std::uint32_t first)
{
    if (!held_ || n == 0) {
        for (std::size_t i = 0; i < n; ++i)
            CountEvent(events[i], first + static_cast<std::uint32_t>(i));
        return;
    }
    // Locals, so that the compiler keeps them out of memory that the events' byte stores may alias.
    std::int32_t counters[kKinds];
    std::uint32_t latest[kKinds];
    for (int kind = 0; kind < kKinds; ++kind) {
        counters[kind] = counters_[kind];
        latest[kind] = latest_[kind];
    }
    std::int64_t gaps = 0;
    for (std::size_t i = 0; i < n; ++i) {
        LogEvent& event = events[i];
        const std::uint8_t type = event.Type();
        const std::uint32_t stored = first + static_cast<std::uint32_t>(i);
        event.SetNumber(stored);
        if (type == EventDataA || type == EventDataB) {
            // The event type serves directly as the index of the kind, so the type values of A and
            // B must equal their kind values.
            const std::uint32_t own = static_cast<std::uint32_t>(counters[type]);
            const std::uint32_t all = static_cast<std::uint32_t>(counters[LogInfo::KindDataAB]);
            event.SetViewIndex(1, own);
            event.SetViewIndex(0, all);
            ++counters[type];
            ++counters[LogInfo::KindDataAB];
            latest[type] = stored;
            latest[LogInfo::KindDataAB] = stored;
            // Tests the counts from before the increment, the same values as stamped. The index
            // entry goes to the record information at once, even while the counts are held.
            if (all % LogInfo::DataIndexStep == 0 || own % LogInfo::DataIndexStep == 0)
                info_.IndexDataEvent(event);
        } else if (type == EventLineState || type == kCountedLineStateType) {
            event.SetViewIndex(1, static_cast<std::uint32_t>(counters[LogInfo::KindLineState]));
            ++counters[LogInfo::KindLineState];
            latest[LogInfo::KindLineState] = stored;
        } else if (type == EventGap) {
            gaps += 8 * static_cast<std::int64_t>(event.Data());
        }
    }
    // Until here the members still hold the figures from before the run.
    for (int kind = 0; kind < kKinds; ++kind) {
        counters_[kind] = counters[kind];
        latest_[kind] = latest[kind];
    }
    gapFigure_ += gaps;
    lastTime_ = static_cast<std::int64_t>(events[n - 1].Timestamp());
    changed_ = true;
}

void EventCounter::LoadHeld()
{
    for (int kind = 0; kind < kKinds; ++kind) {
        counters_[kind] = info_.GetTypeCounter(kind);
        latest_[kind] = info_.GetLatestEventNumber(kind);
    }
    lastTime_ = info_.GetLastEventTime();
    // The copies now equal the record information, so there is nothing to publish until another
    // event is counted.
    changed_ = false;
}

void EventCounter::Hold()
{
    // A second Hold must not load again: it would overwrite counts that are not yet published.
    if (held_)
        return;
    LoadHeld();
    held_ = true;
}

void EventCounter::Publish()
{
    if (!held_)
        return;
    // Ends the hold even if nothing changed; from here on Counter reads the record information
    // again.
    held_ = false;
    if (!changed_)
        return;
    // The newest numbers and the time before the counters: a reader that
    // sees a count finds the event it names already published.
    for (int kind = 0; kind < kKinds; ++kind)
        info_.SetLatestEventNumber(kind, latest_[kind]);
    info_.SetLastEventTime(lastTime_);
    for (int kind = 0; kind < kKinds; ++kind)
        info_.SetTypeCounter(kind, counters_[kind]);
    changed_ = false;
}

void EventCounter::Reset()
{
    gapFigure_ = 0;
    // Drops unpublished counts in favour of what the record information holds now, so any change
    // to it must come before this call. When not held there is no copy to refresh.
    if (held_)
        LoadHeld();
}

} // namespace qvx::common
