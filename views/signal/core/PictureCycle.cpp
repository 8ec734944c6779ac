#include "views/signal/core/PictureCycle.h"

#include <algorithm>
#include <utility>

namespace qvx::app::signal {

PictureCycle::PictureCycle(std::uint64_t eventsPerCycle)
    : eventsPerCycle_(std::max<std::uint64_t>(eventsPerCycle, 2)), budget_(eventsPerCycle_)
{
}

bool PictureCycle::ContinuePicture(PictureBuilder::EventArray& events, std::int64_t liveEnd)
{
    const std::uint64_t before = builder_.EventsRead() + builder_.BlocksRead();
    const bool whole = builder_.Continue(events, &summary_, liveEnd, budget_);
    budget_ -= std::min(budget_, builder_.EventsRead() + builder_.BlocksRead() - before);
    return whole;
}

PictureCycle::Step PictureCycle::Advance(PictureBuilder::EventArray& events, const PictureRequest& request,
                                         std::int64_t liveEnd)
{
    const std::uint64_t summarised = summary_.Summarised();
    summary_.Update(events, budget_ / 2);
    const std::uint64_t now = summary_.Summarised();
    budget_ -= std::min(budget_, now >= summarised ? now - summarised : now);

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
    std::swap(shown_, building_);
    return Step::NewScene;
}

} // namespace qvx::app::signal
