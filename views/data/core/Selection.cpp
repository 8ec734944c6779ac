/*
 * Keeps the marked range ordered by event number while its ends are set, and counts the view's
 * bytes in it. SetStart comes first, because SetEnd compares with the start it left.
 */
#include "views/data/core/Selection.h"

#include "views/data/core/ViewBytes.h"

namespace qvx::app::dataview {

using qvx::common::EventNone;
using qvx::common::LogEvent;

void Selection::Clear()
{
    start_.SetType(EventNone);
    end_.SetType(EventNone);
}

void Selection::SetStart(const LogEvent& event)
{
    start_ = event;
    end_ = event;
}

void Selection::SetEnd(const LogEvent& event)
{
    // The old end is dropped: with 10..20 marked, an event numbered 5 gives 5..10, not 5..20.
    if (event.Number() < start_.Number()) {
        end_ = start_;
        start_ = event;
    } else {
        end_ = event;
    }
}

bool Selection::Contains(const LogEvent& event) const
{
    return event.IsValid() && IsComplete() && start_.Number() <= event.Number() && event.Number() <= end_.Number();
}

std::uint64_t SelectedCount(const Selection& selection, int view)
{
    if (!selection.IsComplete())
        return 0;
    return ViewBytesBetween(selection.Start(), selection.End(), view);
}

} // namespace qvx::app::dataview
