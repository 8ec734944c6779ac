#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <cstdint>

namespace qvx::app {

// The last event whose time is at or before `ns`, the newest event included;
// event 0 when `ns` lies before every event; an event of type 255 when the
// array is empty. The event, signal and protocol views go to a time with it;
// it is the navigator's time search, whatever the view filter.
qvx::common::LogEvent FindEventAtTime(qvx::ipc::SharedArray<qvx::common::LogEvent>& events, std::uint64_t ns);

} // namespace qvx::app
