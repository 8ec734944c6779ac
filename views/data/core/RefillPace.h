#pragma once

#include <chrono>

namespace qvx::app::dataview {

// How often new events may refill the dump: at most once a period, however
// often the update cycle reports new events. A report within the period stays
// pending and is taken by the first cycle after it, so the newest byte still
// reaches the screen within a period and a ticker's cycle.
class RefillPace {
public:
    using Clock = std::chrono::steady_clock;
    // Below the viewers' ticker period (50 ms), so every ticker cycle may refill.
    static constexpr std::chrono::milliseconds kPeriod{40};
    // Texts that only follow the record (the status bar's) a few times a second.
    static constexpr std::chrono::milliseconds kStatusPeriod{200};

    explicit RefillPace(std::chrono::milliseconds period = kPeriod) : period_(period) {}

    void SetPeriod(std::chrono::milliseconds period) { period_ = period; }
    // New events were reported.
    void Request() { pending_ = true; }
    bool Pending() const { return pending_; }
    // True when a refill is pending and may run now; it then counts as done.
    bool TakeDue(Clock::time_point now)
    {
        if (!pending_ || (done_ && now - last_ < period_))
            return false;
        pending_ = false;
        done_ = true;
        last_ = now;
        return true;
    }

private:
    std::chrono::milliseconds period_;
    bool pending_ = false;
    bool done_ = false;
    Clock::time_point last_{};
};

} // namespace qvx::app::dataview
