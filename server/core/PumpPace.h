#pragma once

#include <chrono>

namespace qvx::server {

// How often the data pump runs. While a recording runs or the analyzer sends,
// every idle period ("Tuning.GetGuiIdleTime"); once the line has been quiet
// for a display refresh period with no recording, only once a refresh period
// ("Tuning.GetGuiDisplayRefreshTime"), which still refreshes the status and
// relays sync at their cadence. A command to the analyzer (Wake) brings the
// quick pace back at once, so its answer is taken as soon as it comes.
class PumpPace {
public:
    using Clock = std::chrono::steady_clock;

    PumpPace(int idleMs, int refreshMs) { SetPeriods(idleMs, refreshMs); }

    // New periods (the settings changed) start at the quick pace; the same ones change nothing.
    void SetPeriods(int idleMs, int refreshMs, Clock::time_point now = Clock::now());

    // After a run at `now`: the milliseconds until the next one.
    int AfterRun(bool recording, bool dataTaken, Clock::time_point now = Clock::now());
    // The analyzer was sent a command: its answer comes soon.
    void Wake(Clock::time_point now = Clock::now())
    {
        lastActivity_ = now;
        interval_ = idle_;
    }

    // The interval in use now, and how many idle periods it spans (what the
    // pump counts its refresh cadence in).
    int Interval() const { return interval_; }
    int Periods() const { return interval_ / idle_; }
    bool IsSlow() const { return interval_ > idle_; }

private:
    int idle_ = 0;
    int refresh_ = 0;
    int interval_ = 1;
    Clock::time_point lastActivity_;
};

} // namespace qvx::server
