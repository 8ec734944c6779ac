#pragma once

#include <cstdint>

namespace qvx::common {

// A seconds clock: durations are the difference of two readings.
class Stopwatch {
public:
    void Reset() { stored_ = 0; }
    // Whole seconds since the system started.
    static std::uint64_t ElapsedSeconds();
    // Milliseconds since the system started.
    static std::uint64_t TickMilliseconds();

private:
    std::uint64_t stored_ = 0;
};

} // namespace qvx::common
