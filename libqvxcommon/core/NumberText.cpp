#include "libqvxcommon/core/NumberText.h"

#include <charconv>
#include <limits>

namespace qvx::common {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::int64_t ParseLeadingInt64(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that the minimum fits.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (value < (min + digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (overflow)
        return negative ? min : std::numeric_limits<std::int64_t>::max();
    if (negative)
        return value;
    return value == min ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    const std::size_t digits = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() == digits)
        return std::nullopt;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseHex32(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

std::optional<std::int32_t> ParseNonNegativeInt32(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (!IsDigit(c))
            return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace qvx::common
