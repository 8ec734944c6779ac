#pragma once

#include <cstdint>
#include <string>

class wxDateTime;

namespace qvx::common {

inline constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ULL;
constexpr std::uint64_t NanosecondsPerSecond()
{
    return kNanosecondsPerSecond;
}

// Appends the `count` lowest decimal digits of value with leading zeros and without
// trailing zeros (500,000,000 with 9 digits appends "5"; 0 appends nothing).
void AppendFractionDigits(std::int32_t value, int count, std::string& out);
// Appends the signed decimal.
void AppendInt64(std::string& out, std::int64_t value);

// A span of whole seconds and a nanosecond remainder, 0 <= remainder < 1 s, so a
// negative span has negative seconds and a positive remainder. Texts are UTF-8; each
// text operation also keeps its result (Text()).
class TimeSpanNs {
public:
    TimeSpanNs() = default;
    TimeSpanNs(std::int32_t seconds, std::int64_t nanoseconds);

    void SetNanoseconds(std::uint64_t ns);
    std::int64_t Seconds() const { return seconds_; }
    std::int64_t Remainder() const { return remainder_; }
    // The seconds as a point in time since 1970.
    wxDateTime DateTime() const;

    // Compact form: "12s", "1.5s", "2.5ms", "1.05us", "999ns", signed: "-500ms".
    const std::string& ToText();
    // "%Y-%m-%d %H:%M:%S" in local time.
    const std::string& FormatDateTime();
    // Whole seconds, "." and nine digits, "s"; -1 for seconds outside 0..2,147,483,646.
    const std::string& FormatSeconds();
    // The locale's date and time ("%c"), local time.
    const std::string& FormatLocale();
    const std::string& Text() const { return text_; }

private:
    std::int64_t seconds_ = 0;
    std::int64_t remainder_ = 0;
    std::string text_;
};

// The same in microseconds: 0 <= microseconds < 1 s.
class TimeSpanUs {
public:
    TimeSpanUs() = default;
    TimeSpanUs(std::int32_t seconds, std::int64_t microseconds);

    std::int64_t Seconds() const { return seconds_; }
    std::int32_t Microseconds() const { return micro_; }
    // "12s", "1.5s", "2.5ms", "999us", signed: "-500ms".
    const std::string& ToText();
    const std::string& Text() const { return text_; }

private:
    std::int64_t seconds_ = 0;
    std::int32_t micro_ = 0;
    std::string text_;
};

} // namespace qvx::common
