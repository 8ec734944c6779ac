/*
 * Splits back-to-back events into stretches that each go to one file, by count or by record time.
 * Take returns one stretch and remembers the file at hand, so the next call must start at the
 * first event not yet taken.
 */
#include "tools/split/SplitSlicer.h"

#include <cstring>

namespace qvx::app {

namespace {
constexpr uint64_t kNsPerSecond = 1000000000u;
}

uint64_t SplitSlicer::TimeOf(const char* event)
{
    uint64_t stamp;
    std::memcpy(&stamp, event, sizeof stamp);
    return stamp & qvx::common::LogEvent::TimeMask;
}

std::size_t SplitSlicer::Take(const char* events, std::size_t count, Place& place)
{
    constexpr std::size_t kSize = sizeof(qvx::common::LogEvent);
    place = Place{};
    if (secondsPerSlice_ == 0) {
        if (!open_ || inFile_ >= eventsPerFile_) {
            place.newFile = true;
            open_ = true;
            inFile_ = 0;
        }
        const uint64_t room = eventsPerFile_ - inFile_;
        const std::size_t run = room < count ? static_cast<std::size_t>(room) : count;
        inFile_ += run;
        return run;
    }
    const uint64_t t = TimeOf(events);
    if (!open_ || t >= sliceEnd_) {
        // Whole seconds decide, as the slices are whole seconds long.
        const uint64_t slice = t / kNsPerSecond / secondsPerSlice_;
        place.newFile = true;
        // With 10-second slices, an event at 47 s that follows slice 1 falls in slice 4 and skips
        // 4 - 1 - 1 = 2 names.
        place.skipped = open_ ? slice - slice_ - 1 : slice;
        open_ = true;
        slice_ = slice;
        sliceEnd_ = (slice + 1) * secondsPerSlice_ * kNsPerSecond;
    }
    std::size_t run = 1;
    while (run < count && TimeOf(events + run * kSize) < sliceEnd_)
        ++run;
    return run;
}

} // namespace qvx::app
