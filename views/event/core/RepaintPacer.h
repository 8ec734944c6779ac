#pragma once

#include <chrono>
#include <cstdint>

namespace qvx::app::eventview {

// Lets new events reach the screen at most once a period: the first request
// after a quiet period repaints at once; a request within the period after a
// repaint is held until the period has passed (the caller asks again then:
// Delay tells when), and the requests held meanwhile collapse into that one.
// A fast line therefore costs one repaint a period, however often the update
// cycle runs and however many events arrived.
class RepaintPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RepaintPacer(Clock::duration period) : period_(period) {}

    // True when the repaint may happen now (it is counted as done); false when
    // it is held.
    bool Request(Clock::time_point now);
    // A repaint outside the pacing (a new record) starts a period too.
    void Repainted(Clock::time_point now);
    // How long a held request waits from `now`; zero when none is held or it is due.
    Clock::duration Delay(Clock::time_point now) const;
    bool IsHolding() const { return holding_; }
    std::uint64_t Repaints() const { return repaints_; }
    Clock::duration Period() const { return period_; }

private:
    Clock::duration period_;
    Clock::time_point last_{};
    bool painted_ = false;
    bool holding_ = false;
    std::uint64_t repaints_ = 0;
};

} // namespace qvx::app::eventview
