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

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace qvx::app::signal {

class PictureCycle {
public:
    // What one update cycle may read, whichever ends first: a million events,
    // or the time. Events of a large record that no reader touched yet cost far
    // more than cached ones (the pages come in as they are read), so the count
    // alone would let a cycle run for hundreds of milliseconds.
    static constexpr std::uint64_t kEventsPerCycle = 1'000'000;
    static constexpr std::chrono::milliseconds kTimePerCycle{30};
    // Steps between two looks at the clock: an event, or a block taken from the
    // summary, which may touch a page of the record no reader had yet; 500
    // such steps stay within a few milliseconds.
    static constexpr std::uint64_t kSliceEvents = 500;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    enum class Step {
        Waiting, // a new scene is being built; the previous one stays
        Extended, // the shown scene took new events in
        NewScene, // the new scene is whole and shown
    };

    explicit PictureCycle(std::uint64_t eventsPerCycle = kEventsPerCycle,
                          std::chrono::nanoseconds timePerCycle = kTimePerCycle,
                          Clock clock = std::chrono::steady_clock::now);

    void NewCycle();
    // The summary takes at most half of what is left of the cycle's events and
    // time, the picture the rest; each takes at least one slice, so every cycle
    // gets on.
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
    void UpdateSummary(PictureBuilder::EventArray& events);
    bool TimeLeft(std::chrono::steady_clock::time_point until) const { return clock_() < until; }

    std::uint64_t eventsPerCycle_;
    std::uint64_t budget_;
    std::chrono::nanoseconds timePerCycle_;
    Clock clock_;
    std::chrono::steady_clock::time_point cycleStart_;
    std::unique_ptr<SignalScene> shown_ = std::make_unique<SignalScene>();
    std::unique_ptr<SignalScene> building_ = std::make_unique<SignalScene>();
    PictureBuilder builder_;
    LineSummary summary_;
};

} // namespace qvx::app::signal
