/*
 * Keeps found events in the order they were added, with an index to the current one that the step
 * methods move without changing the list. The index stays below the size while there are matches
 * and is 0 when there are none.
 */
#include "views/event/core/FindHistory.h"

namespace qvx::app::eventview {

void FindHistory::Clear()
{
    matches_.clear();
    current_ = 0;
}

void FindHistory::Add(const LogEvent& match)
{
    matches_.push_back(match);
    current_ = matches_.size() - 1;
}

bool FindHistory::StepBack()
{
    if (!HasPrevious())
        return false;
    --current_;
    return true;
}

bool FindHistory::StepOn()
{
    if (!HasNext())
        return false;
    ++current_;
    return true;
}

bool FindHistory::Current(LogEvent& out) const
{
    if (matches_.empty())
        return false;
    // The emptiness check must come first, as index 0 is no valid element of an empty list.
    out = matches_[current_];
    return true;
}

bool FindHistory::Last(LogEvent& out) const
{
    if (matches_.empty())
        return false;
    out = matches_.back();
    return true;
}

FindHistory::Buttons FindHistory::Enabling(bool searching, bool fromCursor) const
{
    if (searching)
        return {.abort = true};
    // Next is offered at the last match too, where StepOn returns false.
    return {.start = true,
            .prev = HasPrevious() && !fromCursor,
            .next = !matches_.empty() && !fromCursor,
            .abort = false,
            .close = true};
}

} // namespace qvx::app::eventview
