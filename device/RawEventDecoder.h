#pragma once

#include <cstdint>

namespace qvx::common {
class LogEvent;
}

namespace qvx::device {

// Turns one 4-byte item of the analyzer's word stream (two 16-bit little-endian
// words) into one event or consumes it as a state change or marker. The state
// (time scale, last line and valid states, line-4 level, pending error flags)
// lives in the object; the carry belongs to the caller.
class RawEventDecoder {
public:
    static constexpr int kEvent = 4;
    static constexpr int kConsumed = 0;
    static constexpr int kNoStartWord = -1;
    static constexpr int kInvalid = -2;

    // 4 event completed; 0 consumed (markers 251-254 carry their value in the data
    // byte); -1 the first word is no start word; -2 invalid code or no continuation.
    int Decode(const uint8_t* item, common::LogEvent& event, uint64_t& carry, bool nineBit);

    void SetTimeScale(uint64_t nanosecondsPerTick) { timeScale_ = nanosecondsPerTick; }
    uint64_t TimeScale() const { return timeScale_; }
    uint8_t LastLogicState() const { return lastLogic_; }
    uint8_t LastValidState() const { return lastValid_; }
    // Back to the state after construction (the time scale is kept).
    void Reset();

private:
    uint64_t timeScale_ = 1;
    uint8_t lastLogic_ = 0;
    uint8_t lastValid_ = 0;
    uint8_t line4Level_ = 0;
    uint8_t pendingA_ = 0;
    uint8_t pendingB_ = 0;
};

} // namespace qvx::device
