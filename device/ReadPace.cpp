#include "device/ReadPace.h"

#include <algorithm>

namespace qvx::device {

int ReadPace::AfterRead(int bytes)
{
    if (bytes > 0) {
        emptyReads_ = 0;
        pause_ = 0;
        return pause_;
    }
    if (emptyReads_ < kQuickEmptyReads) {
        ++emptyReads_;
        pause_ = kQuickMs;
        return pause_;
    }
    // Doubles with each further empty read until it reaches the idle pace.
    pause_ = std::min(kIdleMs, std::max(kQuickMs, pause_) * 2);
    return pause_;
}

} // namespace qvx::device
