#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/frame/core/EventNavigator.h"

#include <functional>
#include <string>

namespace qvx::app::dataview {

// How the walk over a job's range ended.
enum class WalkEnd {
    Done, // past the range's end
    Stopped, // a stop was requested
    RecordGone, // the record ended (or was reset) before the range's end
};

// Walks the events of the navigator's view from `start` (included) to the
// last event whose time is not after `end`'s, calling `visit` for each (the
// start included); `stop` is asked before every further event.
template <class Visit, class Stop>
WalkEnd WalkRange(EventNavigator& navigator, const qvx::common::LogEvent& start, const qvx::common::LogEvent& end,
                  Visit&& visit, Stop&& stop)
{
    navigator.SetCurrent(start);
    visit(start);
    const std::uint64_t endTime = end.Timestamp();
    std::uint32_t lastNumber = start.Number();
    for (;;) {
        if (stop())
            return WalkEnd::Stopped;
        const qvx::common::LogEvent event = navigator.FindNext();
        if (!event.IsValid())
            // The navigator's range errors and the array's end look alike:
            // only an end at or past the range's last event is a full walk.
            return lastNumber >= end.Number() ? WalkEnd::Done : WalkEnd::RecordGone;
        if (event.Timestamp() > endTime)
            return WalkEnd::Done;
        lastNumber = event.Number();
        visit(event);
    }
}

// "The record ended before the end of the selection: <file> was not written".
std::string RecordGoneText(const std::string& fileName);
// "Cannot open the record for <file>: <reason>".
std::string RecordNotOpenText(const std::string& fileName, const std::string& reason);

} // namespace qvx::app::dataview
