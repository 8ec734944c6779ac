/*
 * Tests events against a rule of lines and terms, remembering between events which line is due.
 * Each term answers 1, 0 or -1, and SearchRule::Match turns that into the next term, the next
 * line, waiting or a restart. The watch time is shared by the terms of one rule.
 */
#include "views/event/core/SearchRule.h"

#include <utility>

namespace qvx::app::eventview {

namespace {

bool IsDataOf(const LogEvent& event, int channel)
{
    return event.Type() <= 1 && event.Type() == channel;
}

} // namespace

int MatchObject_Data::Match(const LogEvent& event, WatchStartTime&) const
{
    if (!IsDataOf(event, channel_))
        return 0;
    const unsigned data = event.Data();
    // With the mask, zeros in the value are ignored: 5 accepts 7 but not 4, and 0 accepts any
    // data.
    return (mask_ ? (data & value_) == value_ : data == value_) ? 1 : 0;
}

int MatchObject_DataAll::Match(const LogEvent& event, WatchStartTime&) const
{
    return IsDataOf(event, channel_) ? 1 : 0;
}

int MatchObject_Error::Match(const LogEvent& event, WatchStartTime&) const
{
    return event.Type() == channel_ && event.Error() == code_ ? 1 : 0;
}

int MatchObject_LevelValid::Match(const LogEvent& event, WatchStartTime&) const
{
    return (event.ValidState() & mask_) && (event.LogicState() & mask_) == expected_ ? 1 : 0;
}

int MatchObject_LevelInvalid::Match(const LogEvent& event, WatchStartTime&) const
{
    return (event.ValidState() & mask_) == 0 ? 1 : 0;
}

int MatchObject_WatchStart::Match(const LogEvent& event, WatchStartTime& watch) const
{
    watch.nanoseconds = event.Timestamp();
    return 1;
}

int MatchObject_WatchLesser::Match(const LogEvent& event, WatchStartTime& watch) const
{
    // Elapsed time equal to the limit fulfils neither this term nor the greater one.
    return Elapsed(event, watch) < limit_ ? 1 : -1;
}

int MatchObject_WatchGreater::Match(const LogEvent& event, WatchStartTime& watch) const
{
    return Elapsed(event, watch) > limit_ ? 1 : -1;
}

bool SearchRule::Match(const LogEvent& event)
{
    // After a complete match line_ equals the line count, so further events give false until a
    // reset.
    if (lines_.empty() || line_ >= lines_.size())
        return false;
    for (;;) {
        const Line& line = lines_[line_];
        if (term_ >= line.size())
            return false; // a line without terms is never fulfilled
        const MatchObject& term = *line[term_];
        const int r = term.Match(event, watch_);
        if (r < 0) {
            // The event that broke the time limit is not tried again on the first line.
            Reset();
            return false;
        }
        if (r > 0) {
            if (!term.isAnd || term.isLast) {
                term_ = 0;
                if (++line_ == lines_.size())
                    return true;
                continue; // the next line, with the same event
            }
            ++term_;
            continue;
        }
        if (term.isAnd || term.isLast) {
            // The line stays due, but the next event is tested from its first term, since an AND
            // line must hold for one event.
            term_ = 0;
            return false;
        }
        ++term_; // the next term of an OR line
    }
}

void SearchRule::Reset()
{
    line_ = term_ = 0;
}

void SearchRule::Restart()
{
    Reset();
    watch_ = {};
}

void SearchRule::AddLine(Line terms)
{
    lines_.push_back(std::move(terms));
    // On a completed rule, line_ would otherwise point at the new line and skip the earlier ones.
    Reset();
}

void SearchRule::Clear()
{
    lines_.clear();
    Restart();
}

} // namespace qvx::app::eventview
