#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <vector>

namespace qvx::app::eventview {

using qvx::common::LogEvent;

// The matches of one search series of the "Level Finder" dialog (cleared by
// Start, kept while the dialog is hidden) and which of its buttons may be used.
class FindHistory {
public:
    struct Buttons {
        bool start = false;
        bool prev = false;
        bool next = false;
        bool abort = false;
        bool close = false;
        bool operator==(const Buttons&) const = default;
    };

    void Clear();
    // A new match becomes the current one.
    void Add(const LogEvent& match);
    bool Empty() const { return matches_.empty(); }
    std::size_t Size() const { return matches_.size(); }
    std::size_t CurrentIndex() const { return current_; }

    bool HasPrevious() const { return !matches_.empty() && current_ > 0; }
    bool HasNext() const { return !matches_.empty() && current_ + 1 < matches_.size(); }
    // Steps within the history; false (nothing moved) at its ends.
    bool StepBack();
    bool StepOn();

    bool Current(LogEvent& out) const;
    bool Last(LogEvent& out) const;

    // While a search runs only Abort; else Start and Close, and Prev and Next
    // over the history unless the search starts from the cursor.
    Buttons Enabling(bool searching, bool fromCursor) const;

private:
    std::vector<LogEvent> matches_;
    std::size_t current_ = 0;
};

} // namespace qvx::app::eventview
