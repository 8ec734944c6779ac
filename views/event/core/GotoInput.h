#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvx::app::eventview {

// The goto dialog's fields read as the dialog sends them.

// The event number field by the leading-digits rule (a sign, then digits;
// the empty text is 0).
std::int64_t ReadEventNumber(std::string_view text);
// The time field as whole nanoseconds, exactly (0.000065 s is 65,000 ns);
// fractions of a nanosecond are cut off. Nothing for a text without a digit
// (the empty text, a lone "."), so no goto is sent for it.
std::optional<std::uint64_t> ReadGotoTime(std::string_view text);

// The row an absolute goto lands on: the number when it is a row of the list.
std::optional<int> AbsoluteTarget(std::int64_t number, int rowCount);
// The row `distance` events from the cursor's event (computed in 64 bits),
// when that is a row of the list.
std::optional<int> RelativeTarget(std::uint32_t cursorNumber, std::int64_t distance, int rowCount);

} // namespace qvx::app::eventview
