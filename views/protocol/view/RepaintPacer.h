#pragma once
// How often new events repaint the telegram window: the update cycle runs on every
// idle event, and a repaint itself brings the next one, so a line that keeps adding
// events would repaint without pause. The frame marks what the feeding changed and
// repaints only when the pacer says so: at most once per interval (a little under
// the ticker's period, so that every tick of the ticker may show what came). A
// re-split that the user or a new record asked for is shown at once.

#include <chrono>
#include <cstdint>

namespace qvx::protocol {

class RepaintPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RepaintPacer(std::chrono::milliseconds interval) : interval_(interval) {}

    // Something new waits to be shown; atOnce: at the next look, whatever the interval.
    void Changed(bool atOnce = false)
    {
        pending_ = true;
        atOnce_ = atOnce_ || atOnce;
    }
    bool Pending() const { return pending_; }
    // Whether to repaint now; a yes counts as the repaint (nothing waits any more).
    bool Due(Clock::time_point now);
    // The repaints this pacer allowed so far.
    std::uint64_t Repaints() const { return repaints_; }

private:
    std::chrono::milliseconds interval_;
    bool pending_ = false;
    bool atOnce_ = false;
    bool painted_ = false;
    Clock::time_point last_{};
    std::uint64_t repaints_ = 0;
};

} // namespace qvx::protocol
