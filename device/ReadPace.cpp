/*
 * Works out the wait before the next read from how the last one went, keeping the pause and a
 * count of empty reads between calls.
 */
#include "device/ReadPace.h"

#include <algorithm>

namespace qvx::device {

// The clamps keep 1 <= quick <= idle; idleMs_ reads quickMs_, so quickMs_ must stay declared
// first.
ReadPace::ReadPace(int quickMs, int idleMs, int quickEmptyReads)
    : quickMs_(std::max(1, quickMs)), idleMs_(std::max(quickMs_, idleMs)), quickEmptyReads_(std::max(0, quickEmptyReads))
{
}

int ReadPace::AfterRead(int bytes, int asked)
{
    if (bytes <= 0 || bytes >= asked)
        return AfterRead(bytes);
    emptyReads_ = 0;
    pause_ = quickMs_;
    return pause_;
}

int ReadPace::AfterRead(int bytes)
{
    if (bytes > 0) {
        emptyReads_ = 0;
        pause_ = 0;
        return pause_;
    }
    // With the defaults, 16 empty reads wait 1 ms each, then the pauses run 2, 4, 8 and 16 ms.
    if (emptyReads_ < quickEmptyReads_) {
        ++emptyReads_;
        pause_ = quickMs_;
        return pause_;
    }
    // Doubles with each further empty read until it reaches the idle pace.
    pause_ = std::min(idleMs_, std::max(quickMs_, pause_) * 2);
    return pause_;
}

} // namespace qvx::device
