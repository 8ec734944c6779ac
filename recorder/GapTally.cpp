#include "recorder/GapTally.h"

#include "libqvxcommon/core/TimeSpan.h"

namespace qvx::app {

namespace {

std::string SpanText(std::uint64_t ns)
{
    common::TimeSpanNs span;
    span.SetNanoseconds(ns);
    return span.ToText();
}

} // namespace

bool GapTally::Take(const common::LogEvent& event)
{
    const std::uint64_t now = event.Timestamp();
    const std::uint64_t previous = lastNs_;
    lastNs_ = now;
    if (event.Type() != common::EventGap) {
        return false;
    }
    if (event.Data() == 0) {
        if (!open_) { // a second start belongs to the gap already open
            open_ = true;
            openSinceNs_ = now;
            ++count_;
        }
        return false;
    }
    // An end without its start (the recording began inside the gap) runs
    // from the event before it.
    if (!open_) {
        ++count_;
        openSinceNs_ = previous;
    }
    open_ = false;
    last_.startNs = openSinceNs_;
    last_.lengthNs = now > openSinceNs_ ? now - openSinceNs_ : 0;
    closedNs_ += last_.lengthNs;
    return true;
}

std::uint64_t GapTally::CoveredNs() const
{
    return closedNs_ + (open_ && lastNs_ > openSinceNs_ ? lastNs_ - openSinceNs_ : 0);
}

std::string GapTally::GapText(const Gap& gap)
{
    return "gap at " + SpanText(gap.startNs) + ": " + SpanText(gap.lengthNs) + " without data";
}

std::string GapTally::SummaryText() const
{
    if (count_ == 0) {
        return {};
    }
    return "The analyzer lost data: " + std::to_string(count_) + (count_ == 1 ? " gap covers " : " gaps cover ") +
        SpanText(CoveredNs()) + " of the recording";
}

} // namespace qvx::app
