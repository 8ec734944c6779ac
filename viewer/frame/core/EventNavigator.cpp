/*
 * Searches the shared event array by data number, by time or one step at a time, seen through a
 * view filter. Searches by number either scan event by event or halve the range; FindByNumberNear
 * combines both, scanning a bounded stretch first and falling back to the binary search. Scans and
 * steps read through the array's window, while binary probes copy events out. The view and the
 * current event are shared by the methods: a search by number or time changes the view for later
 * steps, and a hit usually becomes the start of the next relative search.
 */
#include "viewer/frame/core/EventNavigator.h"

#include "libqvxcommon/core/LogInfo.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qvx::app {

using qvx::common::EventDataA;
using qvx::common::EventDataB;
using qvx::common::EventGap;
using qvx::common::EventLineState;
using qvx::common::EventNone;
using qvx::common::LogEvent;

namespace {

constexpr std::uint8_t kCountedLineStateType = 3;
constexpr int kViewAll = 2;
// Events a probe copies out at a time: a page of the file, enough to pass the
// gaps of a sparse view (one B byte in a hundred events) in one read.
constexpr std::uint32_t kProbeRun = 170;

} // namespace

// Neither pointer is owned, so both objects must outlive the navigator. `info` may be null, which
// the searches check; `events` is used unchecked.
EventNavigator::EventNavigator(EventArray* events, int view, const qvx::common::LogInfo* info)
    : events_(events), info_(info)
{
    SetView(view);
}

LogEvent EventNavigator::None()
{
    LogEvent none;
    none.SetType(EventNone);
    return none;
}

void EventNavigator::SetView(int view)
{
    view_ = view;
}

bool EventNavigator::Passes(const LogEvent& event) const
{
    const std::uint8_t type = event.Type();
    switch (view_) {
        case 0: return type == EventDataA || type == EventGap;
        case 1: return type == EventDataB || type == EventGap;
        case 2: return type == EventDataA || type == EventDataB || type == EventGap;
        case 3: return type == EventLineState || type == kCountedLineStateType;
        default: return true;
    }
}

// Only data events carry data numbers; a gap marker passes the data filters
// but never matches a number.
bool EventNavigator::Matches(const LogEvent& event, std::uint32_t number, int view) const
{
    const std::uint8_t type = event.Type();
    if (!Passes(event) || (type != EventDataA && type != EventDataB))
        return false;
    if (view == kViewAll)
        return event.ViewIndex(false) == number;
    // The view number doubles as the event type here, 0 for data on A and 1 for data on B, so this
    // comparison works only for those two views.
    return event.ViewIndex(true) == number && type == view;
}

bool EventNavigator::IsNumbered(const LogEvent& event) const
{
    return Passes(event) && (event.Type() == EventDataA || event.Type() == EventDataB);
}

std::uint32_t EventNavigator::NumberInView(const LogEvent& event) const
{
    // Must choose the same numbering as Matches; otherwise the binary search would steer by other
    // numbers than the ones its result is checked against.
    return event.ViewIndex(view_ != kViewAll);
}

void EventNavigator::SetCurrent(const LogEvent& event)
{
    if (event.IsValid()) {
        current_ = event;
        hasCurrent_ = true;
    } else {
        current_ = LogEvent();
        hasCurrent_ = false;
    }
}

void EventNavigator::StoreCurrent(const LogEvent& event)
{
    // The event is taken unchecked, where SetCurrent would clear the current one for an invalid
    // event.
    current_ = event;
    hasCurrent_ = true;
}

LogEvent EventNavigator::MakeCurrent(const LogEvent& event)
{
    current_ = event;
    hasCurrent_ = true;
    return event;
}

LogEvent EventNavigator::Probe(std::uint32_t index)
{
    ++eventsRead_;
    LogEvent event;
    events_->CopyOut(index, 1, &event);
    return event;
}

bool EventNavigator::ProbeNumbered(std::uint32_t& i, std::uint32_t limit, LogEvent& event)
{
    // Also keeps limit - i + 1 below from wrapping round.
    if (i > limit)
        return false;
    LogEvent run[kProbeRun];
    const std::uint32_t got = events_->CopyOut(i, std::min(kProbeRun, limit - i + 1), run);
    // `i` moves along with `k`, so on success it is the index of the event handed back, and the
    // caller can go on behind it.
    for (std::uint32_t k = 0; k < got; ++k, ++i) {
        ++eventsRead_;
        event = run[k];
        if (IsNumbered(event))
            return true;
    }
    // Goes on where the copied events ended, also when CopyOut delivered fewer than asked for.
    while (i <= limit) {
        event = Read(i);
        if (IsNumbered(event))
            return true;
        ++i;
    }
    return false;
}

LogEvent EventNavigator::FindByNumber(std::uint32_t number, int view)
{
    if (view < 0 || view > kViewAll)
        return None();
    SetView(view);
    std::uint32_t start = current_.Number();
    if (info_ != nullptr)
        start = info_->DataIndexEntry(number, view);
    return ScanForward(start, number, view);
}

LogEvent EventNavigator::FindByNumberBinary(std::uint32_t number, int view)
{
    if (view < 0 || view > kViewAll)
        return None();
    SetView(view);
    try {
        const std::uint32_t count = events_->Count();
        if (count == 0)
            return None();
        std::uint32_t limit = count - 1;
        if (info_ != nullptr)
            limit = std::min(limit, info_->GetViewLastEvent(view));
        // Positions lo..hi (both included) may still hold the number.
        std::uint32_t lo = 0;
        std::uint32_t hi = limit;
        bool haveRead = false;
        LogEvent last;
        while (lo <= hi) {
            // The event at mid may carry no number, so the probe walks right to the first one that
            // does. With limit 9 and numbered events only at 2 (number 0) and 8 (number 1), a
            // search for 0 probes mid 4, lands on 8, and sets hi to 3; mid 1 then lands on 2, the
            // hit.
            const std::uint32_t mid = lo + (hi - lo) / 2;
            std::uint32_t i = mid;
            if (!ProbeNumbered(i, limit, last)) {
                // Nothing from mid on passes: only the left part is left.
                if (mid == 0)
                    break;
                hi = mid - 1;
                continue;
            }
            haveRead = true;
            const std::uint32_t n = NumberInView(last);
            if (n == number)
                return last;
            if (n >= number) {
                // The positions are unsigned: mid - 1 at 0 would wrap to the largest value and the
                // loop would go on.
                if (mid == 0)
                    break;
                hi = mid - 1;
            } else {
                // Everything from mid up to i is ruled out: the events before i carry no number in
                // this view, and the one at i is too low.
                lo = i + 1;
            }
        }
        return haveRead ? last : None();
    } catch (const std::out_of_range&) {
        return None();
    }
}

LogEvent EventNavigator::FindBackward(std::uint32_t number, int view)
{
    // With an index table there is no need to walk back: the forward search from the table's entry
    // finds the number wherever the current event stands.
    if (info_ != nullptr)
        return FindByNumber(number, view);
    if (view < 0 || view > kViewAll)
        return None();
    SetView(view);
    return ScanBackward(current_.Number(), number, view);
}

LogEvent EventNavigator::ScanForward(std::uint32_t from, std::uint32_t number, int view, std::uint32_t limit)
{
    try {
        // The count is asked for at each step, so growth that the array reports during the scan is
        // covered. `limit` counts events read, not matches.
        for (std::uint32_t i = from; i < events_->Count() && limit > 0; ++i, --limit) {
            const LogEvent event = Read(i);
            if (Matches(event, number, view))
                return MakeCurrent(event);
        }
    } catch (const std::out_of_range&) {
    }
    return None();
}

LogEvent EventNavigator::ScanBackward(std::uint32_t from, std::uint32_t number, int view, std::uint32_t limit)
{
    try {
        const std::uint32_t count = events_->Count();
        if (count == 0)
            return None();
        // `i` starts one past the first event to read and is lowered before use, so index 0 is
        // read without an unsigned wrap. With 5 events and from 9, the scan reads 4, 3, 2, 1, 0.
        for (std::uint32_t i = std::min(from, count - 1) + 1; i-- > 0 && limit > 0; --limit) {
            const LogEvent event = Read(i);
            if (Matches(event, number, view))
                return MakeCurrent(event);
        }
    } catch (const std::out_of_range&) {
    }
    return None();
}

LogEvent EventNavigator::FindByNumberNear(std::uint32_t number, int view)
{
    if (view < 0 || view > kViewAll)
        return None();
    SetView(view);
    if (info_ != nullptr && number >= info_->GetViewDataCount(view))
        return None();

    // Distances in data numbers of the view: the nearer start reads the fewest events.
    const bool currentUsable = hasCurrent_ && IsNumbered(current_);
    // The current event may come from another view; if it carries no number under the filter just
    // set, it cannot serve as a starting point.
    const std::uint32_t currentNumber = currentUsable ? NumberInView(current_) : 0;
    if (currentUsable && currentNumber == number)
        return current_;
    const std::uint32_t currentDistance = !currentUsable ? std::numeric_limits<std::uint32_t>::max()
        : currentNumber > number                         ? currentNumber - number
                                                         : number - currentNumber;
    // The distance from the table's entry to the number. With a step of 100,000, number 250010
    // lies 50010 behind its entry, so a current event numbered 250300, only 290 away, wins and is
    // scanned from backwards. Without a table the scan would start at event 0, hence the number
    // itself.
    const std::uint32_t indexDistance = info_ != nullptr ? number % qvx::common::LogInfo::DataIndexStep : number;

    LogEvent found = None();
    if (currentUsable && currentDistance <= indexDistance) {
        // The current event was compared above, so both scans start beside it.
        found = currentNumber < number ? ScanForward(current_.Number() + 1, number, view, kNearScanEvents)
                                       : ScanBackward(current_.Number() - 1, number, view, kNearScanEvents);
    } else {
        const std::uint32_t start = info_ != nullptr ? info_->DataIndexEntry(number, view) : 0;
        found = ScanForward(start, number, view, kNearScanEvents);
    }
    if (found.IsValid())
        return found;
    found = FindByNumberBinary(number, view);
    // The binary search may return a neighbour of a missing number, so only an exact match is
    // accepted. It also leaves the current event alone, which is why a hit is stored here.
    if (!found.IsValid() || !Matches(found, number, view))
        return None();
    return MakeCurrent(found);
}

LogEvent EventNavigator::FindByTime(std::uint64_t ns, int view)
{
    SetView(view);
    try {
        const std::uint32_t count = events_->Count();
        if (count == 0)
            return None();
        // The newest event is part of the range: a time at or after it finds it.
        std::uint32_t lo = 0;
        std::uint32_t hi = count;
        // The event at lo is not after `ns`, unless lo is still 0, and hi is the count or an event
        // after `ns`. This relies on times that never decrease along the array. For times 10, 20,
        // 30 and ns 25, mid 1 moves lo to 1 and mid 2 moves hi to 2, giving event 1; among equal
        // times the last one is found.
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (ns < Probe(mid).Timestamp())
                hi = mid;
            else
                lo = mid;
        }
        return MakeCurrent(Probe(lo));
    } catch (const std::out_of_range&) {
        return None();
    }
}

LogEvent EventNavigator::FindNext()
{
    try {
        const std::uint32_t count = events_->Count();
        // Counted in 64 bits so that the step past the highest 32-bit event number cannot wrap to
        // 0 and start over. When nothing passes, the current event stays as it was.
        for (std::uint64_t i = hasCurrent_ ? std::uint64_t{current_.Number()} + 1 : 0; i < count; ++i) {
            const LogEvent event = Read(static_cast<std::uint32_t>(i));
            if (Passes(event))
                return MakeCurrent(event);
        }
    } catch (const std::out_of_range&) {
    }
    return None();
}

LogEvent EventNavigator::FindPrevious()
{
    // Without a current event there is nothing to step back from, whereas FindNext begins at the
    // first event.
    if (!hasCurrent_)
        return None();
    try {
        const std::uint32_t count = events_->Count();
        // The first event read is the one before the current; at event 0 the loop does not run and
        // the result is none.
        for (std::uint32_t i = std::min(current_.Number(), count); i-- > 0;) {
            const LogEvent event = Read(i);
            if (Passes(event))
                return MakeCurrent(event);
        }
    } catch (const std::out_of_range&) {
    }
    return None();
}

} // namespace qvx::app
