/*
 * Turns text into integers: decimal and hexadecimal values, and decimal seconds as whole
 * nanoseconds. The Leading functions read as far as a number goes and saturate, while the others
 * take the whole text or return nothing. Decimal digits are gathered in an unsigned magnitude with
 * the sign kept apart, and ToSigned joins the two at the end. ScanSeconds does the digit work for
 * both seconds functions, which then judge its result in their own way.
 */
#include "libqvxcommon/core/NumberText.h"

#include <limits>

namespace qvx::common {

namespace {

constexpr std::uint64_t kInt64Magnitude = std::uint64_t{1} << 63; // of the lowest value
constexpr std::uint64_t kNanosecondDigits = 9;
// An exponent beyond this gives 0 or saturates whatever the digits are.
constexpr std::int64_t kExponentLimit = 1000000;

bool IsBlank(char c)
{
    // The characters are compared directly, so the answer depends neither on the locale nor on
    // whether char is signed.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// Takes a sign at i when the rules allow it; true when it is a minus.
bool TakeSign(std::string_view text, std::size_t& i, bool minus, bool plus)
{
    // The index moves only past a sign that is accepted. A refused one stays at i, where the
    // caller's digit loop stops on it.
    if (i < text.size() && ((minus && text[i] == '-') || (plus && text[i] == '+')))
        return text[i++] == '-';
    return false;
}

// A magnitude as a signed value; false when it does not fit.
bool ToSigned(std::uint64_t magnitude, bool negative, std::int64_t& value)
{
    // The negative side reaches one further: 9223372036854775808 fits only with a minus.
    if (magnitude > (negative ? kInt64Magnitude : kInt64Magnitude - 1))
        return false;
    // The negation is done unsigned, where it wraps: 0 - 2^63 is 2^63 again, which converts to the
    // lowest value. Negating a signed number could not produce that value without overflow.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// A decimal with fraction and exponent, read from i on, in nanoseconds.
struct SecondsScan {
    std::size_t end = 0; // one past the number; 0 when there is none
    bool negative = false;
    bool overflow = false; // the magnitude exceeds the signed 64-bit range
    std::uint64_t magnitude = 0; // of the nanoseconds, when no overflow
};

SecondsScan ScanSeconds(std::string_view text, std::size_t i, bool minus, bool plus)
{
    SecondsScan scan;
    scan.negative = TakeSign(text, i, minus, plus);
    const std::size_t intBegin = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const std::size_t intDigits = i - intBegin;
    std::size_t fracBegin = i;
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        fracBegin = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        fracDigits = i - fracBegin;
    }
    // A lone "." or a sign without digits is no number, so end stays 0. Digits on one side of the
    // point are enough.
    if (intDigits == 0 && fracDigits == 0)
        return scan;

    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool negativeExponent = TakeSign(text, j, true, true);
        // The exponent counts only if a digit follows the "e" and its sign. Otherwise i stays in
        // front of the "e": "2e" is the number 2 with end 1.
        if (j < text.size() && IsDigit(text[j])) {
            // Every exponent digit is consumed so that end is right, but the value stops growing
            // once it reaches the limit. It can thus be 9,999,999 at most and never overflows.
            for (; j < text.size() && IsDigit(text[j]); ++j)
                if (exponent < kExponentLimit)
                    exponent = exponent * 10 + (text[j] - '0');
            exponent = negativeExponent ? -exponent : exponent;
            i = j;
        }
    }
    scan.end = i;

    // The first intDigits + 9 + exponent digits of the mantissa are the whole
    // nanoseconds; beyond its end the mantissa continues with zeros.
    const std::uint64_t limit = scan.negative ? kInt64Magnitude : kInt64Magnitude - 1;
    // For "2.5e-3" this is 1 + 9 - 3 = 7 digits: "25" and five zeros, so 2,500,000 ns. A strongly
    // negative exponent makes it zero or less; the loop then does not run and the value is 0.
    const std::int64_t wholeDigits = static_cast<std::int64_t>(intDigits + kNanosecondDigits) + exponent;
    const std::size_t mantissaDigits = intDigits + fracDigits;
    std::uint64_t value = 0;
    for (std::int64_t k = 0; k < wholeDigits; ++k) {
        const auto at = static_cast<std::size_t>(k);
        // Without this exit a zero with a huge exponent would go round millions of times. A value
        // other than zero ends the loop soon, because each added zero brings it closer to the
        // limit.
        if (at >= mantissaDigits && value == 0)
            break; // only zeros follow
        // Digit number "at" is looked up on its side of the point, so the point itself is never
        // read as a digit.
        const char c = at >= mantissaDigits ? '0' : text[at < intDigits ? intBegin + at : fracBegin + at - intDigits];
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests value * 10 + digit > limit without computing the product, which could wrap. The
        // magnitude then left in value is incomplete, so callers must look at overflow first.
        if (value > (limit - digit) / 10) {
            scan.overflow = true;
            break;
        }
        value = value * 10 + digit;
    }
    scan.magnitude = value;
    return scan;
}

} // namespace

std::int64_t ParseLeadingInt64(std::string_view text)
{
    std::size_t i = SkipBlanks(text, 0);
    const bool negative = TakeSign(text, i, true, true);
    std::uint64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // The bound is 2^63 for both signs. A positive 2^63 passes here and is refused by ToSigned
        // below, which then gives the highest value.
        if (magnitude > (kInt64Magnitude - digit) / 10) {
            magnitude = kInt64Magnitude; // saturated: the rest of the digits change nothing
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    std::int64_t value = 0;
    if (!ToSigned(magnitude, negative, value))
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return value;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text, DecimalRules rules)
{
    std::size_t i = rules.leadingBlanks ? SkipBlanks(text, 0) : 0;
    const bool negative = TakeSign(text, i, rules.minus, rules.plus);
    // Catches the empty text, a lone sign and, where blanks are skipped, a text of blanks only.
    if (i == text.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        // A sign the rules do not allow ends up here too, as do blanks after the number.
        if (!IsDigit(text[i]))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude > (kInt64Magnitude - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    std::int64_t value = 0;
    if (!ToSigned(magnitude, negative, value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseDecimal32(std::string_view text, DecimalRules rules)
{
    const auto value = ParseDecimal(text, rules);
    // The 64-bit parse comes first, so a text such as "2147483648" is read correctly and then
    // refused by range rather than wrapped.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> ParseInt64(std::string_view text)
{
    return ParseDecimal(text);
}

std::optional<std::uint32_t> ParseHex32(std::string_view text, std::size_t maxDigits)
{
    // Eight digits fill 32 bits, so a larger maxDigits has no effect and the shift below never
    // pushes a digit out.
    if (text.empty() || text.size() > maxDigits || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::int32_t> ParseNonNegativeInt32(std::string_view text)
{
    // With no sign allowed, even "-0" and "+5" are refused.
    return ParseDecimal32(text, DecimalRules{.leadingBlanks = false, .minus = false, .plus = false});
}

std::int64_t ParseLeadingDecimalSeconds(std::string_view text)
{
    const SecondsScan scan = ScanSeconds(text, SkipBlanks(text, 0), true, true);
    std::int64_t value = 0;
    // Zero is free to mean "no number", since a real one has at least one digit and therefore ends
    // at 1 or later.
    if (scan.end == 0)
        return 0;
    if (scan.overflow || !ToSigned(scan.magnitude, scan.negative, value))
        return scan.negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return value;
}

std::optional<std::int64_t> ParseDecimalSeconds(std::string_view text, DecimalRules rules)
{
    const SecondsScan scan = ScanSeconds(text, rules.leadingBlanks ? SkipBlanks(text, 0) : 0, rules.minus, rules.plus);
    std::int64_t value = 0;
    // The end must meet the end of the text: "1.5s" and "2e" give nothing here, while the Leading
    // function reads them as 1.5 s and 2 s.
    if (scan.end == 0 || scan.end != text.size() || scan.overflow || !ToSigned(scan.magnitude, scan.negative, value))
        return std::nullopt;
    return value;
}

} // namespace qvx::common
