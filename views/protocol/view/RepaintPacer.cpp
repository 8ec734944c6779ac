/*
 * Decides whether a waiting change may be painted now.
 */
#include "views/protocol/view/RepaintPacer.h"

namespace qvx::protocol {

bool RepaintPacer::Due(Clock::time_point now)
{
    if (!pending_)
        return false;
    // Until the first repaint last_ holds no real time, so painted_ lets that one through.
    if (!atOnce_ && painted_ && now - last_ < interval_)
        return false;
    pending_ = false;
    atOnce_ = false;
    painted_ = true;
    last_ = now;
    ++repaints_;
    return true;
}

} // namespace qvx::protocol
