/*
 * Turns a search position into a whole percent and leaves `percent` untouched unless Advance
 * returns true.
 */
#include "viewer/frame/core/FinderReport.h"

#include <algorithm>

namespace qvx::app {

bool FinderProgress::Advance(uint64_t number, uint64_t count, int& percent)
{
    // Position 50 of 200 gives 25; a position past the count stays at 100.
    const int now = count == 0 ? 100 : static_cast<int>(std::min<uint64_t>(number * 100 / count, 100));
    if (now == last_)
        return false;
    last_ = percent = now;
    return true;
}

} // namespace qvx::app
