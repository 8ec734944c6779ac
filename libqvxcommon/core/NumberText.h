#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvx::common {

// Like C strtol in base 10: leading blanks, an optional sign and the leading digits
// count, the rest is ignored; no digits give 0, and a value beyond 64 bits saturates.
std::int64_t ParseLeadingInt64(std::string_view text);

// The whole text as a decimal: an optional "-", then digits only. Empty when the
// text is anything else or the value does not fit in 64 bits.
std::optional<std::int64_t> ParseInt64(std::string_view text);

// The whole text as an unsigned hexadecimal of 1 to maxDigits digits; empty otherwise.
std::optional<std::uint32_t> ParseHex32(std::string_view text, std::size_t maxDigits);

// The whole text as an unsigned decimal that fits in a signed 32-bit value.
std::optional<std::int32_t> ParseNonNegativeInt32(std::string_view text);

} // namespace qvx::common
