#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstdint>

namespace qvx::app {

// Where the splitter's files begin. By count: a new file after every
// eventsPerFile events. By time: one file per slice of secondsPerSlice seconds
// of record time, aligned to the record start (the first slice holds the
// events below secondsPerSlice, the next those below twice that, ...); a slice
// without events gets no file, but still takes a name, so the names show the
// gap (xaa, xab, xae).
class SplitSlicer {
public:
    static SplitSlicer ByCount(uint32_t eventsPerFile) { return SplitSlicer(eventsPerFile, 0); }
    static SplitSlicer ByTime(uint32_t secondsPerSlice) { return SplitSlicer(0, secondsPerSlice); }

    struct Place {
        bool newFile = false; // the first event begins a file
        uint64_t skipped = 0; // empty slices before that file, each a name
    };

    // Of count events lying back to back (at least one), how many from the
    // first on go into one file; place says where the first one goes. Event
    // times that go back stay in the file at hand.
    std::size_t Take(const char* events, std::size_t count, Place& place);

private:
    SplitSlicer(uint32_t eventsPerFile, uint32_t secondsPerSlice)
        : eventsPerFile_(eventsPerFile), secondsPerSlice_(secondsPerSlice)
    {
    }

    static uint64_t TimeOf(const char* event);

    uint32_t eventsPerFile_;
    uint32_t secondsPerSlice_;
    bool open_ = false;
    // By count: events in the file at hand. By time: its slice and where the
    // slice ends, in nanoseconds.
    uint64_t inFile_ = 0;
    uint64_t slice_ = 0;
    uint64_t sliceEnd_ = 0;
};

} // namespace qvx::app
