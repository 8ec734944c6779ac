#pragma once
// One telegram: the data events of one input between two event positions of the
// sequence list, rebuilt from the record whenever it is drawn, exported or asked for by
// a template, and thrown away afterwards. It keeps no pointer into the record.

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::protocol {

class EventSource;

class Telegram {
public:
    // A telegram spans at most this many events of the record: a template that never
    // ends a telegram, or a range full of the other input's events, costs bounded time
    // and memory to draw. A longer range is refused whole (TooLong), never shortened:
    // drawing, exporting or handing it to a template fails with TooLongText.
    static constexpr std::int64_t kMaxTelegramSpan = std::int64_t{1} << 20;
    // Whether a range of the sequence list is longer than a telegram may be.
    static bool IsTooLong(std::int64_t first, std::int64_t last) { return last - first + 1 > kMaxTelegramSpan; }
    // The template error of a refused telegram (1-based number); into a buffer for the
    // Lua functions, which must not throw.
    static std::string TooLongText(std::int64_t number, std::int64_t first, std::int64_t last);
    static void WriteTooLongText(char* buffer, std::size_t size, std::int64_t number, std::int64_t first,
                                 std::int64_t last) noexcept;

    // The empty telegram (the predecessor of the first one).
    Telegram() = default;
    // Events first..last of the source (both included); number is 1-based. Reading past
    // the end of the source ends the building: the telegram keeps what it read. Without
    // lineExtent the line start and end stay those of the first and last event (for a
    // reader of its bytes only: the walk reads up to a hundred events more). A range
    // longer than kMaxTelegramSpan gives an empty telegram that is TooLong.
    Telegram(EventSource& events, std::int64_t first, std::int64_t last, std::int32_t number, double characterTime,
             bool lineExtent = true);

    std::int32_t Number() const { return number_; }
    // The range was longer than a telegram may be: nothing was read.
    bool TooLong() const { return tooLong_; }
    // TooLongText of this telegram.
    std::string TooLongError() const;
    double CharacterTime() const { return characterTime_; }
    // The input of the first event: 0 A, 1 B.
    int Input() const { return first_.Type(); }
    const qvx::common::LogEvent& FirstEvent() const { return first_; }
    const qvx::common::LogEvent& LastEvent() const { return last_; }

    std::size_t Size() const { return entries_.size(); }
    // Entry i's 9-bit value; -1 outside.
    int Data(std::size_t i) const { return i < entries_.size() ? entries_[i] & 0x1FF : -1; }
    // Entry i's time in seconds; -1.0 outside.
    double Time(std::size_t i) const { return i < times_.size() ? times_[i] : -1.0; }
    // Entry i's error code 0..3; 0 outside.
    int Error(std::size_t i) const { return i < entries_.size() ? entries_[i] >> 13 : 0; }
    bool IsBreak(std::size_t i) const { return Error(i) == 3; }
    // The low 8 bits of every entry.
    std::string String() const;

    bool HasCharacterTime() const;
    double StartSeconds() const;
    double EndSeconds() const;
    double LengthSeconds() const { return EndSeconds() - StartSeconds(); }
    std::uint64_t StartNanoseconds() const { return first_.Timestamp(); }

    // Without a character time (bit rate 0) the telegram's extent on the line comes from
    // its direction line: where it went active before the first event and idle after
    // the last. Without such a change near the telegram: its first and last event time.
    double LineStart() const { return lineStart_; }
    double LineEnd() const { return lineEnd_; }

    // What the window and the export show: with a character time the telegram's length
    // and its distance from the end of the previous one; without, the same over the
    // line's extent, never an infinity.
    double ShownLengthSeconds() const;
    double ShownDistanceSeconds(const Telegram& previous) const;

private:
    void FindLineExtent(EventSource& events, std::uint32_t firstPosition, int line);

    std::int32_t number_ = 0;
    bool tooLong_ = false;
    std::int64_t rangeFirst_ = 0;
    std::int64_t rangeLast_ = 0;
    double characterTime_ = 0;
    double lineStart_ = 0;
    double lineEnd_ = 0;
    qvx::common::LogEvent first_;
    qvx::common::LogEvent last_;
    std::vector<std::uint16_t> entries_;
    std::vector<double> times_;
};

// Seconds of a 56-bit event time.
inline double EventSeconds(const qvx::common::LogEvent& e)
{
    return static_cast<double>(e.Timestamp()) / 1e9;
}

} // namespace qvx::protocol
