#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"

namespace qvx::app::eventview {

using EventArray = qvx::ipc::SharedArray<qvx::common::LogEvent>;

// The nearest later / earlier event of the same type as `from` (the list's
// "Next equal event" and "Previous equal event"); an event of type 255 when
// there is none or the record shrank meanwhile.
qvx::common::LogEvent FindNextEqualEvent(EventArray& events, const qvx::common::LogEvent& from);
qvx::common::LogEvent FindPreviousEqualEvent(EventArray& events, const qvx::common::LogEvent& from);

} // namespace qvx::app::eventview
