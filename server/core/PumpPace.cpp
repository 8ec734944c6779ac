#include "server/core/PumpPace.h"

#include <algorithm>

namespace qvx::server {

void PumpPace::SetPeriods(int idleMs, int refreshMs, Clock::time_point now)
{
    const int idle = std::max(1, idleMs);
    // A whole number of idle periods, so the refresh cadence stays exact.
    const int refresh = std::max(idle, refreshMs / idle * idle);
    if (idle == idle_ && refresh == refresh_)
        return;
    idle_ = idle;
    refresh_ = refresh;
    Wake(now);
}

int PumpPace::AfterRun(bool recording, bool dataTaken, Clock::time_point now)
{
    if (recording || dataTaken)
        lastActivity_ = now;
    // Quiet time, not a count of runs: idle events run the pump as well.
    const bool quiet = now - lastActivity_ >= std::chrono::milliseconds(refresh_);
    interval_ = quiet ? refresh_ : idle_;
    return interval_;
}

} // namespace qvx::server
