#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string>

#include <wx/translation.h>

namespace qvx::app::dataview {

class Selection;

// Field 0 of the status bar for the cell under the cursor: "Pos: ", the
// cell's address in the address format and " Time: " with the event's time;
// for an empty cell "Invalid". The words of both fields are translated.
std::string PositionStatusText(const qvx::common::LogEvent& event, std::uint32_t address, int addressFormat);
// Field 1: for a complete selection "Selected time: ", the time from start to
// end, ", Count: " and the view's bytes in it; empty otherwise.
std::string SelectionStatusText(const Selection& selection, int view);

inline constexpr const char* kInvalidPosition = wxTRANSLATE("Invalid");

} // namespace qvx::app::dataview
