#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvx::common {

// Values of the type byte of a LogEvent.
enum LogEventType : std::uint8_t {
    EventDataA = 0,
    EventDataB = 1,
    EventLineState = 2,
    EventCpu = 5,
    EventGap = 6,
    EventMeter = 8,
    EventMarkerValue = 251,
    EventMarkerStartTime = 252,
    EventMarkerRecordState = 253,
    EventMarkerLinkState = 254,
    EventNone = 255,
};

// The valid mask and the levels of the eight lines.
struct LineState {
    std::uint8_t valid;
    std::uint8_t logic;

    constexpr LineState() : valid(0), logic(0) {}
    constexpr LineState(const std::uint8_t& validMask, const std::uint8_t& logicLevels)
        : valid(validMask), logic(logicLevels)
    {
    }

    // The packed form of the record information block: valid << 8 | logic.
    constexpr std::uint16_t Packed() const { return static_cast<std::uint16_t>(valid << 8 | logic); }
    static constexpr LineState FromPacked(std::uint16_t word)
    {
        return LineState(static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF));
    }

    friend constexpr bool operator==(const LineState&, const LineState&) = default;
};
static_assert(sizeof(LineState) == 2);

// The level of line 0..7 as every view shows it: 0 when the line is not driven
// (its valid bit is clear), -1 when its logic bit is set and +1 when it is
// clear, the sign of the line's voltage on the wire. Any other line reads 0.
constexpr int LineLevel(std::uint8_t valid, std::uint8_t logic, int line)
{
    if (line < 0 || line > 7 || ((valid >> line) & 1) == 0)
        return 0;
    return ((logic >> line) & 1) != 0 ? -1 : 1;
}
constexpr int LineLevel(const LineState& state, int line)
{
    return LineLevel(state.valid, state.logic, line);
}

// One 24-byte record event, stored in files, streams and shared memory as its raw
// little-endian bytes.
class LogEvent {
public:
    static constexpr std::uint64_t TimeMask = (std::uint64_t{1} << 56) - 1;
    static constexpr int ErrorShift = 60;
    static constexpr std::uint64_t ErrorMask = std::uint64_t{3} << ErrorShift;
    static constexpr std::uint64_t DataBit8 = std::uint64_t{1} << 62;
    static constexpr std::uint64_t FlagBit = std::uint64_t{1} << 63;

    LogEvent() : stamp_(0), type_(0), logic_(0), valid_(0), data_(0), counts_{0, 0}, number_(0) {}

    std::uint64_t Timestamp() const { return stamp_ & TimeMask; }
    void SetTimestamp(std::uint64_t t) { stamp_ = (stamp_ & ~TimeMask) | (t & TimeMask); }

    std::uint8_t Type() const { return type_; }
    void SetType(std::uint8_t type) { type_ = type; }
    bool IsValid() const { return type_ != EventNone; }

    std::uint16_t Data() const { return static_cast<std::uint16_t>(((stamp_ & DataBit8) ? 0x100 : 0) | data_); }
    void SetData(std::uint16_t d)
    {
        data_ = static_cast<std::uint8_t>(d & 0xFF);
        stamp_ = (d & 0x100) ? (stamp_ | DataBit8) : (stamp_ & ~DataBit8);
    }

    std::uint16_t Error() const { return static_cast<std::uint16_t>((stamp_ & ErrorMask) >> ErrorShift); }
    void SetError(std::uint16_t e)
    {
        stamp_ = (stamp_ & ~ErrorMask) | (static_cast<std::uint64_t>(e & 3) << ErrorShift);
    }

    bool TopBit() const { return (stamp_ & FlagBit) != 0; }
    void SetTopBit(std::uint8_t b) { stamp_ = (b & 1) ? (stamp_ | FlagBit) : (stamp_ & ~FlagBit); }

    std::uint8_t LogicState() const { return logic_; }
    void SetLogicState(std::uint8_t s) { logic_ = s; }
    std::uint8_t ValidState() const { return valid_; }
    void SetValidState(std::uint8_t s) { valid_ = s; }
    LineState GetLineState() const { return LineState(valid_, logic_); }

    // i = 0: count of characters of A and B before this one; i = 1: count within its
    // own input (or among line states). Any other index reads 0 and stores nothing.
    std::uint32_t ViewIndex(int i) const { return (i == 0 || i == 1) ? counts_[i] : 0; }
    void SetViewIndex(int i, std::uint32_t v)
    {
        if (i == 0 || i == 1)
            counts_[i] = v;
    }
    // The views' form: the own input's count when ownInput, else the count over A and B.
    std::uint32_t ViewIndex(bool ownInput) const { return counts_[ownInput ? 1 : 0]; }

    std::uint32_t Number() const { return number_; }
    void SetNumber(std::uint32_t n) { number_ = n; }

    // Fills this event from one event of the older layout (microsecond times, error
    // code and data bit 8 packed beside the event number).
    LogEvent& FromOldEvent(const LogEvent& old)
    {
        const std::uint64_t oldStamp = old.stamp_;
        const std::uint32_t packed = old.number_;
        SetTimestamp((oldStamp & TimeMask) * 1000);
        SetTopBit(static_cast<std::uint8_t>((oldStamp >> 56) & 1));
        type_ = old.type_;
        logic_ = old.logic_;
        valid_ = old.valid_;
        SetData(static_cast<std::uint16_t>(((packed >> 31) & 1) << 8 | old.data_));
        counts_[0] = old.counts_[0];
        counts_[1] = old.counts_[1];
        number_ = packed & 0x1FFFFFFF;
        SetError(static_cast<std::uint16_t>((packed >> 29) & 3));
        return *this;
    }

    // The raw 24 bytes (files, streams, shared blocks).
    void CopyTo(void* bytes) const { std::memcpy(bytes, this, sizeof(LogEvent)); }
    static LogEvent FromBytes(const void* bytes)
    {
        LogEvent e;
        std::memcpy(&e, bytes, sizeof(LogEvent));
        return e;
    }

    friend bool operator==(const LogEvent& a, const LogEvent& b) { return std::memcmp(&a, &b, sizeof(LogEvent)) == 0; }

private:
    std::uint64_t stamp_;
    std::uint8_t type_;
    std::uint8_t logic_;
    std::uint8_t valid_;
    std::uint8_t data_;
    std::uint32_t counts_[2];
    std::uint32_t number_;

    friend struct LogEventLayout;
};

// Compile-time check of the byte layout that files and other processes rely on.
struct LogEventLayout {
    static_assert(sizeof(LogEvent) == 24);
    static_assert(offsetof(LogEvent, stamp_) == 0);
    static_assert(offsetof(LogEvent, type_) == 8);
    static_assert(offsetof(LogEvent, logic_) == 9);
    static_assert(offsetof(LogEvent, valid_) == 10);
    static_assert(offsetof(LogEvent, data_) == 11);
    static_assert(offsetof(LogEvent, counts_) == 12);
    static_assert(offsetof(LogEvent, number_) == 20);
};

} // namespace qvx::common
