#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>

namespace qvx::app {

// What a view's search thread reports, called on that thread: the searched
// share in whole percent, then exactly one of found or finished. The views'
// frames take it as queued finder events (wxFinderEvent's FinderPoster).
class FinderReport {
public:
    virtual ~FinderReport() = default;
    virtual void Progress(int percent) = 0;
    // The event that completed the search; its number is its index.
    virtual void Found(const qvx::common::LogEvent& event) = 0;
    // The search ended without a match (end of the record, stopped, nothing to search).
    virtual void Finished() = 0;
};

// The progress rule of every search: the share is number x 100 / count in
// 64 bits (100 for an empty record), and only a change of the whole percent
// is reported, so a search reports at most 100 times. The first share is 0,
// so 0 itself is never reported.
class FinderProgress {
public:
    // True, with the new share, when it differs from the last reported one.
    bool Advance(uint64_t number, uint64_t count, int& percent);
    int Last() const { return last_; }

private:
    int last_ = 0;
};

} // namespace qvx::app
