// The splitter's count and time slicing rule, without a process.
#include "tools/split/SplitSlicer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvx::app::SplitSlicer;
using qvx::common::LogEvent;

namespace {

constexpr uint64_t kSecond = 1000000000u;

// The files the events fall into: one entry per file, "skipped:count".
std::vector<std::string> Files(SplitSlicer slicer, const std::vector<uint64_t>& times, std::size_t batch)
{
    // Take reads raw event bytes, so the events are laid out back to back as in a stream.
    std::vector<char> bytes(times.size() * sizeof(LogEvent));
    for (std::size_t i = 0; i < times.size(); ++i) {
        LogEvent e;
        e.SetTimestamp(times[i]);
        e.SetTopBit(1); // the bits above the time must not count
        e.CopyTo(&bytes[i * sizeof(LogEvent)]);
    }
    std::vector<std::string> files;
    // Both lists get one entry per file begun, so the same index in each means the same file.
    std::vector<std::size_t> counts;
    std::vector<uint64_t> skips;
    // The same slicer goes on from batch to batch, so a file may span several buffers and the
    // result must not depend on the batch size.
    for (std::size_t start = 0; start < times.size(); start += batch) {
        const std::size_t end = std::min(times.size(), start + batch);
        // The loop moves on by what Take consumed: a run of events that belong to one file. A run
        // of 0 would never end it, hence the check for at least 1.
        for (std::size_t i = start; i < end;) {
            SplitSlicer::Place place;
            const std::size_t run = slicer.Take(&bytes[i * sizeof(LogEvent)], end - i, place);
            EXPECT_GE(run, 1u);
            // The test for an empty list keeps counts.back() valid even if the first event were
            // not reported as a new file.
            if (place.newFile || counts.empty()) {
                EXPECT_TRUE(place.newFile) << "the first event begins a file";
                counts.push_back(0);
                skips.push_back(place.skipped);
            }
            counts.back() += run;
            i += run;
        }
    }
    for (std::size_t f = 0; f < counts.size(); ++f)
        files.push_back(std::to_string(skips[f]) + ":" + std::to_string(counts[f]));
    return files;
}

// The size is a number of events, or whole seconds when byTime is set; the times are nanoseconds.
struct SliceCase {
    const char* name;
    bool byTime;
    uint32_t size;
    std::vector<uint64_t> times;
    std::vector<std::string> files;
};

TEST(SplitSlicer, FilesOfEachRule)
{
    // The number before the colon counts the empty slices passed over. At 60 s, going from 70 s
    // (slice 1) to 250 s (slice 4) skips slices 2 and 3, hence "2:1"; a first event at 35 s with
    // slices of 10 s skips 0 to 2, hence "3:2".
    const SliceCase cases[] = {
        {"count 3 of 7", false, 3, {1, 2, 3, 4, 5, 6, 7}, {"0:3", "0:3", "0:1"}},
        {"count 1", false, 1, {5, 5, 5}, {"0:1", "0:1", "0:1"}},
        {"time 60: the names show the gap",
         true,
         60,
         {10 * kSecond, 70 * kSecond, 250 * kSecond},
         {"0:1", "0:1", "2:1"}},
        {"time: a first event late in the record", true, 10, {35 * kSecond, 36 * kSecond}, {"3:2"}},
        {"time: slice ends are whole seconds",
         true,
         1,
         {kSecond - 1, kSecond, 2 * kSecond - 1, 2 * kSecond},
         {"0:1", "0:2", "0:1"}},
        {"time: a time going back stays in the file",
         true,
         10,
         {15 * kSecond, 3 * kSecond, 25 * kSecond},
         {"1:2", "0:1"}},
        // Two events 2^55 ns apart: skipped by arithmetic, not slice by slice.
        {"time: a huge gap",
         true,
         1,
         {0, uint64_t{1} << 55},
         {"0:1", std::to_string((uint64_t{1} << 55) / kSecond - 1) + ":1"}},
    };
    for (const SliceCase& c : cases) {
        // Batches of 1 and 2 cut files across calls, while 100 exceeds the longest list and passes
        // everything in one buffer. Each size needs a fresh slicer.
        for (std::size_t batch : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
            SplitSlicer slicer = c.byTime ? SplitSlicer::ByTime(c.size) : SplitSlicer::ByCount(c.size);
            EXPECT_EQ(Files(slicer, c.times, batch), c.files) << c.name << ", batches of " << batch;
        }
    }
}

} // namespace
