#pragma once
// At most one redraw per interval, however often changes come: 20 ms (50 a
// second) for what the user does, 50 ms (the framework's ticker period, 20 a
// second) for new events of the record; a change that arrives early waits, so
// the last one is always drawn.
//
//   RedrawThrottle throttle;                        // or with a clock of the test's own
//   throttle.Request();                             // the user changed something
//   throttle.Request(RedrawThrottle::Pace::NewEvents); // the record grew
//   if (throttle.TakeDue()) Draw();                 // at the end of each update cycle
//   else if (throttle.IsPending()) wake up after throttle.Wait();

#include <chrono>
#include <functional>

namespace qvx::app::signal {

class RedrawThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    enum class Pace { Interaction, NewEvents };
    static constexpr std::chrono::milliseconds kInterval{20};
    static constexpr std::chrono::milliseconds kNewEventsInterval{50};

    explicit RedrawThrottle(Clock clock = [] { return std::chrono::steady_clock::now(); });

    // The shorter pace of the changes pending wins.
    void Request(Pace pace = Pace::Interaction);
    bool IsPending() const { return pending_; }
    // True (and no longer pending) when a redraw is pending and the last one
    // lies its interval back.
    bool TakeDue();
    // How long a pending redraw still waits (zero once it is due).
    std::chrono::steady_clock::duration Wait() const;
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    Clock clock_;
    std::chrono::steady_clock::time_point last_{};
    std::chrono::milliseconds interval_ = kInterval;
    bool drawn_ = false;
    bool pending_ = false;
};

} // namespace qvx::app::signal
