#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

// The status bar's texts (UTF-8; the fixed words through the catalogue).

// The wall-clock date and time of an event in the locale's form, then " +0."
// and the nanoseconds within its second without trailing zeros and "s"
// (nothing after " +0." when they are 0). startSeconds is the record's start
// time (unsigned, good after 2038), offset the start-time offset.
std::string CursorTimeText(std::uint32_t startSeconds, std::int32_t offset, const LogEvent& event);

// "Selected: " with the time of the first row, "..." and that of the last
// (one time when both rows hold the same event), ", Events: " and the count.
// first and last in either order; events are those of the two rows.
std::string SelectionText(const LogEvent& firstEvent, const LogEvent& lastEvent);

// "Marker offset: " with the time from the marker to the cursor ("-" when the
// cursor lies before it), ", Events: " and the distance in events plus 1.
std::string MarkerOffsetText(const LogEvent& marker, const LogEvent& cursor);

} // namespace qvx::app::eventview
