/*
 * Shares an allowance of events and time per cycle between the summary and the picture, and keeps
 * a finished scene on show while another is built. NewCycle has to run before the Advance of each
 * later cycle, as it refills budget_ and restarts the time. Advance updates the summary first,
 * then either extends the shown scene or works on the other one, and swaps the two when that is
 * whole.
 */
#include "views/signal/core/PictureCycle.h"

#include <algorithm>
#include <utility>

namespace qvx::app::signal {

// At least 2 events, so that the half UpdateSummary may use is not 0.
PictureCycle::PictureCycle(std::uint64_t eventsPerCycle, std::chrono::nanoseconds timePerCycle, Clock clock)
    : eventsPerCycle_(std::max<std::uint64_t>(eventsPerCycle, 2)), budget_(eventsPerCycle_),
      timePerCycle_(timePerCycle), clock_(std::move(clock)), cycleStart_(clock_())
{
}

void PictureCycle::NewCycle()
{
    budget_ = eventsPerCycle_;
    cycleStart_ = clock_();
}

void PictureCycle::UpdateSummary(PictureBuilder::EventArray& events)
{
    std::uint64_t allowed = budget_ / 2;
    const auto until = cycleStart_ + timePerCycle_ / 2;
    do {
        const std::uint64_t before = summary_.Summarised();
        const bool done = summary_.Update(events, std::min(allowed, kSliceEvents));
        const std::uint64_t now = summary_.Summarised();
        // A new record starts the summary again: then all it holds is new.
        const std::uint64_t read = now >= before ? now - before : now;
        allowed -= std::min(allowed, read);
        budget_ -= std::min(budget_, read);
        if (done || read == 0)
            break;
    } while (allowed > 0 && TimeLeft(until));
}

bool PictureCycle::ContinuePicture(PictureBuilder::EventArray& events, std::int64_t liveEnd)
{
    const auto until = cycleStart_ + timePerCycle_;
    bool whole = false;
    do {
        const std::uint64_t before = builder_.EventsRead() + builder_.BlocksRead();
        whole = builder_.Continue(events, &summary_, liveEnd, std::min(budget_, kSliceEvents));
        const std::uint64_t read = builder_.EventsRead() + builder_.BlocksRead() - before;
        // Continue can read more than it was given, so the subtraction stops at 0 instead of
        // wrapping round.
        budget_ -= std::min(budget_, read);
        if (whole || read == 0)
            break;
    } while (budget_ > 0 && TimeLeft(until));
    return whole;
}

PictureCycle::Step PictureCycle::Advance(PictureBuilder::EventArray& events, const PictureRequest& request,
                                         std::int64_t liveEnd)
{
    UpdateSummary(events);

    // The shown window: only the events that came since are read, in as many
    // cycles as they need.
    if (builder_.Scene() == shown_.get() && builder_.Request() == request &&
        (builder_.IsBuilding() || builder_.Reopen(request))) {
        ContinuePicture(events, liveEnd);
        return Step::Extended;
    }
    if (!(builder_.IsBuilding() && builder_.Scene() == building_.get() && builder_.Request() == request))
        builder_.Begin(request, *building_);
    if (!ContinuePicture(events, liveEnd))
        return Step::Waiting;
    // Only the pointers change places. The builder still points at the finished scene, which is
    // now shown_, so the next Advance with the same request can extend it.
    std::swap(shown_, building_);
    return Step::NewScene;
}

} // namespace qvx::app::signal
