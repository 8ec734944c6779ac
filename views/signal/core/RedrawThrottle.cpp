#include "views/signal/core/RedrawThrottle.h"

namespace qvx::app::signal {

RedrawThrottle::RedrawThrottle(Clock clock) : clock_(std::move(clock)) {}

bool RedrawThrottle::TakeDue()
{
    if (!pending_)
        return false;
    const auto now = clock_();
    if (drawn_ && now - last_ < kInterval)
        return false;
    last_ = now;
    drawn_ = true;
    pending_ = false;
    return true;
}

} // namespace qvx::app::signal
