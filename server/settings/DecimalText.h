#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvx::app {

// Strict decimal reading of document values: leading white space, an optional
// sign, digits and nothing after them, within the signed 32-bit range.
std::optional<std::int32_t> ParseDecimal(std::string_view text);

} // namespace qvx::app
