#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>

namespace qvx::common {
class LogInfo;
}

namespace qvx::app::dataview {

// Byte addresses of a view: in view A (0) and B (1) a data byte's number among
// the bytes of its input, in view A+B (2) its number among all data bytes.
// Every data event carries both counts, so the address of any data event in
// any view follows from the event alone: the bytes of the view before it.

// A data byte (type 0 or 1) that the view shows.
bool IsViewByte(const qvx::common::LogEvent& event, int view);
// A data event of either input (gap markers and line states are not).
inline bool IsDataEvent(const qvx::common::LogEvent& event)
{
    return event.Type() == qvx::common::EventDataA || event.Type() == qvx::common::EventDataB;
}

// The number of the view's bytes before a data event: its address when it is
// a byte of the view, else the address of the view's next byte. 0 for an
// event that is no data event.
std::uint32_t ViewBytesBefore(const qvx::common::LogEvent& event, int view);

// The bytes of the view from the data event `first` to the data event `last`
// (record order), both included when they are bytes of the view; 0 when none.
std::uint64_t ViewBytesBetween(const qvx::common::LogEvent& first, const qvx::common::LogEvent& last, int view);

// The bytes of the view in the record: the server's count, less the byte it
// counted but has not yet appended (it counts an event before it stores it).
std::uint32_t ViewByteCount(const qvx::common::LogInfo& info, std::uint32_t storedEvents, int view);

} // namespace qvx::app::dataview
