/*
 * Builds normalised time spans and renders them as text. The constructors carry excess or negative
 * fractions into the seconds, and ToText turns the stored pair back into a sign and a magnitude
 * before it picks a unit. Each formatting call overwrites the object's single text buffer and
 * returns a reference to it, so a result must be copied if it has to outlast the next call on the
 * same object.
 */
#include "libqvxcommon/core/TimeSpan.h"

#include "libqvxcommon/core/TextEncoding.h"

#include <wx/datetime.h>

#include <ctime>

namespace qvx::common {

namespace {

// The magnitude of a normalised (seconds, remainder) pair and its sign.
struct Magnitude {
    bool negative;
    std::uint64_t seconds;
    std::uint64_t remainder;
};

Magnitude MagnitudeOf(std::int64_t seconds, std::int64_t remainder, std::int64_t unit)
{
    if (seconds >= 0)
        return {false, static_cast<std::uint64_t>(seconds), static_cast<std::uint64_t>(remainder)};
    // Adding 1 before negating avoids overflow at the lowest 64-bit value. With nanoseconds, -500
    // ms is held as (-1, 500000000): whole is 0 and the remainder becomes 1000000000 - 500000000.
    const std::uint64_t whole = static_cast<std::uint64_t>(-(seconds + 1));
    if (remainder == 0)
        return {true, whole + 1, 0};
    return {true, whole, static_cast<std::uint64_t>(unit - remainder)};
}

void AppendUnsigned(std::string& out, std::uint64_t v)
{
    out += std::to_string(v);
}

// "." and the digits of a fraction of `digits` places, trailing zeros dropped.
void AppendFraction(std::string& out, std::uint64_t value, int digits)
{
    // Returning before the point is written makes a whole value read "12s".
    if (value == 0)
        return;
    out += '.';
    // The callers pass at most 999,999,999, so narrowing to 32 bits loses nothing.
    AppendFractionDigits(static_cast<std::int32_t>(value), digits, out);
}

} // namespace

void AppendFractionDigits(std::int32_t value, int count, std::string& out)
{
    if (count <= 0)
        return;
    if (count > 10)
        count = 10;
    // Widening before the negation keeps the lowest 32-bit value from overflowing.
    std::int64_t v = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::string digits(static_cast<std::size_t>(count), '0');
    // Digits are filled from the right: 50 with 3 places becomes "050", of which "05" is appended.
    for (int i = count - 1; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    const std::size_t last = digits.find_last_not_of('0');
    if (last != std::string::npos)
        out.append(digits, 0, last + 1);
}

void AppendInt64(std::string& out, std::int64_t value)
{
    out += std::to_string(value);
}

TimeSpanNs::TimeSpanNs(std::int32_t seconds, std::int64_t nanoseconds)
{
    constexpr std::int64_t unit = static_cast<std::int64_t>(kNanosecondsPerSecond);
    seconds_ = static_cast<std::int64_t>(seconds) + nanoseconds / unit;
    remainder_ = nanoseconds % unit;
    // Division truncates toward zero, so a negative rest borrows one second: (0, -500000000)
    // becomes (-1, 500000000).
    if (remainder_ < 0) {
        remainder_ += unit;
        seconds_ -= 1;
    }
}

void TimeSpanNs::SetNanoseconds(std::uint64_t ns)
{
    seconds_ = static_cast<std::int64_t>(ns / kNanosecondsPerSecond);
    remainder_ = static_cast<std::int64_t>(ns % kNanosecondsPerSecond);
}

wxDateTime TimeSpanNs::DateTime() const
{
    return wxDateTime(static_cast<time_t>(seconds_));
}

const std::string& TimeSpanNs::ToText()
{
    const Magnitude m = MagnitudeOf(seconds_, remainder_, static_cast<std::int64_t>(kNanosecondsPerSecond));
    std::string out = m.negative ? "-" : "";
    // The largest unit with a nonzero whole part wins: 1050 ns splits into 1 and 50, and three
    // places make it "1.05us". A zero span reads "0ns".
    if (m.seconds > 0) {
        AppendUnsigned(out, m.seconds);
        AppendFraction(out, m.remainder, 9);
        out += 's';
    } else if (m.remainder >= 1000000) {
        AppendUnsigned(out, m.remainder / 1000000);
        AppendFraction(out, m.remainder % 1000000, 6);
        out += "ms";
    } else if (m.remainder < 1000) {
        AppendUnsigned(out, m.remainder);
        out += "ns";
    } else {
        AppendUnsigned(out, m.remainder / 1000);
        AppendFraction(out, m.remainder % 1000, 3);
        out += "us";
    }
    text_ = out;
    return text_;
}

const std::string& TimeSpanNs::FormatDateTime()
{
    text_ = ToUtf8(DateTime().Format("%Y-%m-%d %H:%M:%S", wxDateTime::Local));
    return text_;
}

const std::string& TimeSpanNs::FormatSeconds()
{
    std::string out = (seconds_ >= 0 && seconds_ <= 2147483646) ? std::to_string(seconds_) : "-1";
    out += '.';
    std::string digits = std::to_string(remainder_);
    // The remainder stays below 1,000,000,000, so it has at most nine digits and the padding count
    // cannot wrap below zero; 5 becomes "000000005".
    out.append(9 - digits.size(), '0');
    out += digits;
    out += 's';
    text_ = out;
    return text_;
}

const std::string& TimeSpanNs::FormatLocale()
{
    text_ = ToUtf8(DateTime().Format("%c", wxDateTime::Local));
    return text_;
}

TimeSpanUs::TimeSpanUs(std::int32_t seconds, std::int64_t microseconds)
{
    seconds_ = static_cast<std::int64_t>(seconds) + microseconds / 1000000;
    std::int64_t rest = microseconds % 1000000;
    if (rest < 0) {
        rest += 1000000;
        seconds_ -= 1;
    }
    // The rest is now 0 to 999,999 and fits 32 bits.
    micro_ = static_cast<std::int32_t>(rest);
}

const std::string& TimeSpanUs::ToText()
{
    const Magnitude m = MagnitudeOf(seconds_, micro_, 1000000);
    std::string out = m.negative ? "-" : "";
    if (m.seconds > 0) {
        AppendUnsigned(out, m.seconds);
        AppendFraction(out, m.remainder, 6);
        // Below one second, 2500 us splits into 2 and 500 and reads "2.5ms"; zero reads "0us".
        out += 's';
    } else if (m.remainder < 1000) {
        AppendUnsigned(out, m.remainder);
        out += "us";
    } else {
        AppendUnsigned(out, m.remainder / 1000);
        AppendFraction(out, m.remainder % 1000, 3);
        out += "ms";
    }
    text_ = out;
    return text_;
}

} // namespace qvx::common
