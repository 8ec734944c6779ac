/*
 * Decides from times the caller passes in whether a repaint may happen now or is held; it sets no
 * timer itself.
 */
#include "views/event/core/RepaintPacer.h"

namespace qvx::app::eventview {

bool RepaintPacer::Request(Clock::time_point now)
{
    // painted_ lets the very first request through, when last_ holds no real time yet.
    if (painted_ && now - last_ < period_) {
        holding_ = true;
        return false;
    }
    Repainted(now);
    return true;
}

void RepaintPacer::Repainted(Clock::time_point now)
{
    last_ = now;
    painted_ = true;
    holding_ = false;
    ++repaints_;
}

RepaintPacer::Clock::duration RepaintPacer::Delay(Clock::time_point now) const
{
    if (!holding_ || now - last_ >= period_)
        return Clock::duration::zero();
    // With a period of 100 ms, a held request asked about 30 ms after the repaint waits 70 ms.
    return period_ - (now - last_);
}

} // namespace qvx::app::eventview
