#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <string>

#include <wx/translation.h>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app::dataview {

// What the data inspector shows of the event under the cursor. Texts are
// UTF-8; "no more" and the state texts are the untranslated forms, which the
// dialog passes through the catalogue.
struct InspectorTexts {
    std::string position; // own-input number + 1, " / ", "A" or "B"; empty for a gap marker
    std::string state; // "OK", "Frame Error!", "Parity Error!", "Break!", "Gap start!", "Gap end!"
    bool stateIsError = false; // shown in red
    std::string dateTime; // the locale's "%c" of the whole seconds, " +0.", the fraction digits and "s"
    std::string previous; // time since the view's previous byte, or "no more"
    std::string next; // time to the view's next byte, or "no more"
    std::string decimal;
    std::string hex;
    std::string ascii;
    std::string binary;
};

inline constexpr const char* kNoMore = wxTRANSLATE("no more");

// The view's bytes before and after an event (no-events where there are
// none), and the events read to find them.
struct Neighbours {
    qvx::common::LogEvent previous;
    qvx::common::LogEvent next;
    std::uint64_t eventsRead = 0;
};
Neighbours FindViewNeighbours(const qvx::common::LogEvent& event, int view,
                              qvx::ipc::SharedArray<qvx::common::LogEvent>& events, const qvx::common::LogInfo& info);

// The blank values of a gap marker or an empty cell.
void ClearInspectorValues(InspectorTexts& texts);

// Fills every text for a valid event (a byte of the view or a gap marker) of
// view 0, 1 or 2. The neighbours are the view's bytes before and after it;
// for a gap marker, the bytes on both sides of it. The absolute time is the
// record start time plus the start-time offset plus the event's time.
void ComputeInspectorTexts(const qvx::common::LogEvent& event, int view,
                           qvx::ipc::SharedArray<qvx::common::LogEvent>& events, const qvx::common::LogInfo& info,
                           InspectorTexts& texts);

} // namespace qvx::app::dataview
