/*
 * Holds redraw requests back until the shortest requested interval since the last granted redraw
 * has passed; the very first request is granted at once.
 */
#include "views/signal/core/RedrawThrottle.h"

#include <algorithm>

namespace qvx::app::signal {

RedrawThrottle::RedrawThrottle(Clock clock) : clock_(std::move(clock)) {}

void RedrawThrottle::Request(Pace pace)
{
    const auto interval = pace == Pace::NewEvents ? kNewEventsInterval : kInterval;
    // Only a request still pending competes: NewEvents followed by Interaction waits 20 ms. After
    // a draw the old interval no longer counts.
    interval_ = pending_ ? std::min(interval_, interval) : interval;
    pending_ = true;
}

bool RedrawThrottle::TakeDue()
{
    if (!pending_)
        return false;
    const auto now = clock_();
    if (drawn_ && now - last_ < interval_)
        return false;
    last_ = now;
    drawn_ = true;
    pending_ = false;
    return true;
}

std::chrono::steady_clock::duration RedrawThrottle::Wait() const
{
    if (!pending_ || !drawn_)
        return {};
    const auto since = clock_() - last_;
    return since >= interval_ ? std::chrono::steady_clock::duration{} : interval_ - since;
}

} // namespace qvx::app::signal
