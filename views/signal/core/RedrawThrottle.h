#pragma once
// At most one redraw per interval (20 ms: 50 a second), however often changes
// come; a change that arrives early waits, so the last one is always drawn.
//
//   RedrawThrottle throttle;          // or with a clock of the test's own
//   throttle.Request();               // something changed
//   if (throttle.TakeDue()) Draw();   // on every tick

#include <chrono>
#include <functional>

namespace qvx::app::signal {

class RedrawThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kInterval{20};

    explicit RedrawThrottle(Clock clock = [] { return std::chrono::steady_clock::now(); });

    void Request() { pending_ = true; }
    bool IsPending() const { return pending_; }
    // True (and no longer pending) when a redraw is pending and the last one
    // lies an interval back.
    bool TakeDue();
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    Clock clock_;
    std::chrono::steady_clock::time_point last_{};
    bool drawn_ = false;
    bool pending_ = false;
};

} // namespace qvx::app::signal
