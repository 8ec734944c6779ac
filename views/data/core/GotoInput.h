#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvx::app::dataview {

// The goto dialog's text read in radix 2, 10 or 16 by the leading-digits
// rule: blanks first are skipped, the digits valid in the radix count and the
// rest is ignored; in radix 16 a leading "0x" is accepted. No digits give 0;
// a value beyond 63 bits saturates.
std::int64_t ReadGotoValue(std::string_view text, int radix);

// Where a goto lands, in 64-bit arithmetic: the address (absolute) or the
// cursor's address plus the distance (relative), below 0 taken as 0. Nothing
// when it lies beyond the view's byte count (the count itself is the cell
// after the last byte, and is accepted).
std::optional<std::uint32_t> AbsoluteGotoTarget(std::int64_t address, std::uint32_t count);
std::optional<std::uint32_t> RelativeGotoTarget(std::uint32_t cursorAddress, std::int64_t distance,
                                                std::uint32_t count);

} // namespace qvx::app::dataview
