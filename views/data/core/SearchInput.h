#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "views/data/core/DataFinder.h"

#include <string_view>

namespace qvx::app::dataview {

// The find dialog's delay page as the finder takes it: each text read as
// decimal seconds in whole nanoseconds; a minimum without a number is 0, a
// maximum without one 10^9 s. The order counts only in view A+B.
DelaySettings DelayFromTexts(std::string_view minimum, std::string_view maximum, bool both, int order, int view);

// Where a search begins.
//   Start: at the first event, or, with "from cursor", at the cursor's event
//   (an empty cell has none: the first event).
//   Next (search on after the last match; "from cursor" does not apply, the
//   cursor sits on that match): behind the match's first event, so the next
//   occurrence is found even where it overlaps; a delay search begins at the
//   match itself, the second event of its pair, so the pair it forms with
//   the event after it is looked at too.
qvx::common::LogEvent StartSearchAt(bool fromCursor, const qvx::common::LogEvent& cursor);
qvx::common::LogEvent SearchOnAfter(const qvx::common::LogEvent& lastMatch, QvxFinder::Search search);

} // namespace qvx::app::dataview
