#pragma once

#include <functional>

namespace qvx::server {

// A repeating timer straight on the GLib main loop that the toolkit runs,
// for the data pump's 1 ms ticks and the server's other steady timers (the
// status panel's look, the view link's poll, the stop-signal check). The
// toolkit's own timer wakes the idle processing after every tick, and an idle
// pass visits every window of the main window: a thousand times a second that
// cost more than the pump, and for the slower timers it was most of what a
// tick cost. This one runs its function and nothing else; what the function
// changes on the screen is painted as usual, and what it queues (events, and
// windows it closes, which the idle pass deletes) wakes the idle pass. An
// exception of the function goes to the application's handler, as from the
// toolkit's timers; nothing escapes into the main loop.
class PumpTicker {
public:
    explicit PumpTicker(std::function<void()> onTick) : onTick_(std::move(onTick)) {}
    ~PumpTicker() { Stop(); }
    PumpTicker(const PumpTicker&) = delete;
    PumpTicker& operator=(const PumpTicker&) = delete;

    // Every `ms` from now on (a running ticker starts over); Stop ends it.
    // Both may be called from the function itself.
    void Start(int ms);
    void Stop();
    bool IsRunning() const { return source_ != 0; }
    int GetInterval() const { return interval_; }

private:
    static int OnTimeout(void* self);

    std::function<void()> onTick_;
    unsigned source_ = 0;
    int interval_ = 0;
};

} // namespace qvx::server
