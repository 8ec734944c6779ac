#pragma once
// Conversions of script numbers that stay defined for NaN, infinities and huge values.

#include <cstdint>

namespace qvx::app {

// Low 64 bits (two's complement) of the value truncated toward zero; 0 for NaN and
// the infinities.
std::uint64_t TruncatedLowBits(double value);

// The value truncated toward zero when it lies in [low, high], else fallback (also NaN).
std::int64_t TruncateInRange(double value, std::int64_t low, std::int64_t high, std::int64_t fallback);

// The value rounded to single precision; beyond the float range it becomes an infinity.
float ToFloatSafe(double value);

// Start position of bunpack: truncated, at least 1 (NaN gives 1).
double StartPosition(double init);

} // namespace qvx::app
