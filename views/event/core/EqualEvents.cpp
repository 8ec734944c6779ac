/*
 * Scans the record one event at a time, up or down from the number of a given event, and returns a
 * copy of the first event with the same type.
 */
#include "views/event/core/EqualEvents.h"

#include <stdexcept>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

namespace {

LogEvent None()
{
    LogEvent none;
    none.SetType(qvx::common::EventNone);
    return none;
}

} // namespace

LogEvent FindNextEqualEvent(EventArray& events, const LogEvent& from)
{
    // A record that shrank below the index makes At throw; the search then ends like one without a
    // match.
    try {
        // The count is read again for every event: the record grows meanwhile.
        for (std::uint64_t i = std::uint64_t{from.Number()} + 1; i < events.Count(); ++i) {
            const LogEvent& e = *events.At(static_cast<std::uint32_t>(i));
            if (e.Type() == from.Type())
                return e;
        }
    } catch (const std::out_of_range&) {
    }
    return None();
}

LogEvent FindPreviousEqualEvent(EventArray& events, const LogEvent& from)
{
    try {
        // The test comes before the decrement: from number 5 the loop visits 4 down to 0, from
        // number 0 nothing.
        for (std::uint32_t i = from.Number(); i-- > 0;) {
            const LogEvent& e = *events.At(i);
            if (e.Type() == from.Type())
                return e;
        }
    } catch (const std::out_of_range&) {
    }
    return None();
}

} // namespace qvx::app::eventview
