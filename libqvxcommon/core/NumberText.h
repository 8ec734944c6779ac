#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qvx::common {

// How strictly a whole text is read as a decimal number.
struct DecimalRules {
    bool leadingBlanks = false; // white space before the number is skipped
    bool minus = true; // "-" may come first
    bool plus = false; // "+" may come first
};

// Option texts and configuration values of the console tools: an optional
// sign, then digits, nothing around them.
inline constexpr DecimalRules kOptionDecimal{.leadingBlanks = false, .minus = true, .plus = true};
// Values of settings documents: white space before the number as well.
inline constexpr DecimalRules kDocumentDecimal{.leadingBlanks = true, .minus = true, .plus = true};

// Like C strtol in base 10: leading blanks, an optional sign and the leading digits
// count, the rest is ignored; no digits give 0, and a value beyond 64 bits saturates.
std::int64_t ParseLeadingInt64(std::string_view text);

// The whole text as a decimal integer under the rules: after the blanks and the
// sign they allow, digits only. Empty when the text is anything else or the
// value does not fit in 64 (32) bits.
std::optional<std::int64_t> ParseDecimal(std::string_view text, DecimalRules rules = {});
std::optional<std::int32_t> ParseDecimal32(std::string_view text, DecimalRules rules = {});

// ParseDecimal with the plain rules: an optional "-", then digits only.
std::optional<std::int64_t> ParseInt64(std::string_view text);

// The value of a hexadecimal digit of either case, -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The whole text as an unsigned hexadecimal of 1 to maxDigits digits; empty otherwise.
std::optional<std::uint32_t> ParseHex32(std::string_view text, std::size_t maxDigits);

// The whole text as an unsigned decimal that fits in a signed 32-bit value.
std::optional<std::int32_t> ParseNonNegativeInt32(std::string_view text);

// Seconds as decimal text ("1.24", "-0.5", ".5", "3.", "2.5e-3") in whole
// nanoseconds, exactly: no binary fraction on the way, so "0.000065" is 65,000
// ns. Digits below the nanosecond are cut off (towards zero).
//
// Like C strtod: leading blanks, an optional sign and the longest number count,
// the rest is ignored; no number gives 0, and a value beyond 64 bits of
// nanoseconds saturates.
std::int64_t ParseLeadingDecimalSeconds(std::string_view text);
// The whole text as such a number under the rules; empty when anything else is
// in the text or the value does not fit.
std::optional<std::int64_t> ParseDecimalSeconds(std::string_view text, DecimalRules rules = {});

} // namespace qvx::common
