/*
 * Decides when the LEDs change and to which state. Ticks answer only in mode 1, published events
 * and times only in mode 2, and a new record in every mode. lastSeen_ serves the ticks alone: it
 * holds what was last taken from the record, so that an unchanged state is not shown again.
 */
#include "ledtest/LedFollower.h"

#include <stdexcept>

namespace qvx::ledtest {

using qvx::common::LineState;
using qvx::common::LogEvent;

void LedFollower::SetSyncMode(int mode)
{
    if (mode != syncMode_)
        lastSeen_.reset();
    syncMode_ = mode;
}

std::optional<LineState> LedFollower::OnTick(const LineState& current, bool recordEmpty)
{
    const LineState shown = recordEmpty ? LineState() : current;
    if (syncMode_ != 1 || (lastSeen_ && *lastSeen_ == shown))
        return std::nullopt;
    lastSeen_ = shown;
    return shown;
}

LineState LedFollower::OnNewRecord(const LineState& current, bool recordEmpty)
{
    lastSeen_ = recordEmpty ? LineState() : current;
    return *lastSeen_;
}

std::optional<LineState> LedFollower::StateAt(std::int64_t ns, qvx::app::EventNavigator::EventArray& events)
{
    // Tested before the cast, which would turn a negative time into a huge unsigned one.
    if (ns < 0)
        return std::nullopt;
    qvx::app::EventNavigator navigator(&events, 7);
    const LogEvent found = navigator.FindByTime(static_cast<std::uint64_t>(ns), 7);
    // An event later than the time asked for is refused: with the first event at 1000, a time of
    // 10 gives nothing.
    if (!found.IsValid() || found.Timestamp() > static_cast<std::uint64_t>(ns))
        return std::nullopt;
    return found.GetLineState();
}

std::optional<LineState> LedFollower::OnSyncSelection(const LogEvent& first,
                                                      qvx::app::EventNavigator::EventArray& events)
{
    if (syncMode_ != 2 || !first.IsValid())
        return std::nullopt;
    try {
        // The number alone could name a different event of this record, so the whole event is
        // compared; if it differs or is out of range, its time decides.
        if (first.Number() < events.Count() && *events.At(first.Number()) == first)
            return first.GetLineState();
    } catch (const std::out_of_range&) {
    }
    return StateAt(static_cast<std::int64_t>(first.Timestamp()), events);
}

std::optional<LineState> LedFollower::OnGotoTime(std::int64_t ns, qvx::app::EventNavigator::EventArray& events)
{
    if (syncMode_ != 2)
        return std::nullopt;
    return StateAt(ns, events);
}

} // namespace qvx::ledtest
