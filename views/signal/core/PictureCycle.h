#pragma once
// The pictures of the view's update cycles: the scene on screen, the one being
// built, the builder and the line summary, and the events a cycle may read
// (summary and picture together), so that no cycle holds up the view for long
// however many events a window spans.
//
//   PictureCycle pictures;
//   each tick:      pictures.NewCycle();
//   on any change:  if (pictures.Advance(events, request, liveEnd) == PictureCycle::Step::NewScene) ... show it
//
// A new window is built over as many cycles as it needs while the previous
// scene stays on screen; the shown window takes the new events in place.

#include "views/signal/core/LineSummary.h"
#include "views/signal/core/PictureBuilder.h"

#include <cstdint>
#include <memory>

namespace qvx::app::signal {

class PictureCycle {
public:
    // Events read in one update cycle: a cycle of a million costs some tens of
    // milliseconds on a loaded machine (see the signal benchmark).
    static constexpr std::uint64_t kEventsPerCycle = 1'000'000;

    enum class Step {
        Waiting, // a new scene is being built; the previous one stays
        Extended, // the shown scene took new events in
        NewScene, // the new scene is whole and shown
    };

    explicit PictureCycle(std::uint64_t eventsPerCycle = kEventsPerCycle);

    void NewCycle() { budget_ = eventsPerCycle_; }
    // The summary takes at most half of what is left of the cycle's events,
    // the picture the rest.
    Step Advance(PictureBuilder::EventArray& events, const PictureRequest& request, std::int64_t liveEnd);
    // A new record: its summary starts again.
    void NewRecord() { summary_.Clear(); }

    bool IsBuilding() const { return builder_.IsBuilding(); }
    SignalScene& Shown() { return *shown_; }
    const SignalScene& Shown() const { return *shown_; }
    const LineSummary& Summary() const { return summary_; }
    std::uint64_t BudgetLeft() const { return budget_; }

private:
    bool ContinuePicture(PictureBuilder::EventArray& events, std::int64_t liveEnd);

    std::uint64_t eventsPerCycle_;
    std::uint64_t budget_;
    std::unique_ptr<SignalScene> shown_ = std::make_unique<SignalScene>();
    std::unique_ptr<SignalScene> building_ = std::make_unique<SignalScene>();
    PictureBuilder builder_;
    LineSummary summary_;
};

} // namespace qvx::app::signal
