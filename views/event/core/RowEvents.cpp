/*
 * Fetches the events a row needs and holds them for one render, so that going down the list costs
 * one array read per row after the first. Row fills a window of rows starting at first_, and Read
 * turns a missing row into an event of type EventNone.
 */
#include "views/event/core/RowEvents.h"

#include <stdexcept>

namespace qvx::app::eventview {

namespace {

// A render covers one page; a row far from the ones already held starts the
// rows afresh rather than growing the table.
constexpr int kMaxRows = 1024;

} // namespace

LogEvent RowEventCache::Read(int row)
{
    LogEvent event;
    if (row < 0) {
        event.SetType(qvx::common::EventNone);
        return event;
    }
    ++reads_;
    try {
        event = *events_.At(static_cast<std::uint32_t>(row));
    } catch (const std::out_of_range&) {
        event = LogEvent();
        event.SetType(qvx::common::EventNone);
    }
    return event;
}

const RowEvents& RowEventCache::Row(int row)
{
    // Forget empties only rows_; this branch also drops the flags in known_ before they could
    // vouch for new rows.
    if (rows_.empty() || row < first_ || row - first_ >= kMaxRows) {
        rows_.clear();
        known_.clear();
        first_ = row;
    }
    const std::size_t index = static_cast<std::size_t>(row - first_);
    if (index >= rows_.size()) {
        // Growing may move the rows, so a reference returned earlier must not be used after
        // another call.
        rows_.resize(index + 1);
        known_.resize(index + 1, false);
    }
    if (known_[index])
        return rows_[index];
    RowEvents& pair = rows_[index];
    pair.current = Read(row);
    if (row <= 0) {
        pair.previous = LogEvent();
        if (info_) {
            const qvx::common::LineState initial = info_->GetInitialLineState();
            pair.previous.SetValidState(initial.valid);
            pair.previous.SetLogicState(initial.logic);
        }
    } else if (index > 0 && known_[index - 1]) {
        pair.previous = rows_[index - 1].current;
    } else {
        pair.previous = Read(row - 1);
    }
    known_[index] = true;
    return pair;
}

} // namespace qvx::app::eventview
