#include "viewer/lua/LuaNumbers.h"

#include <cmath>
#include <limits>

namespace qvx::app {

std::uint64_t TruncatedLowBits(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    constexpr double TwoTo64 = 18446744073709551616.0;
    // fmod is exact, so this keeps the low bits of any integral double.
    const double reduced = std::fmod(std::trunc(value), TwoTo64);
    if (reduced < 0) {
        return ~static_cast<std::uint64_t>(-reduced) + 1;
    }
    return static_cast<std::uint64_t>(reduced);
}

std::int64_t TruncateInRange(double value, std::int64_t low, std::int64_t high, std::int64_t fallback)
{
    if (!(value >= static_cast<double>(low) && value <= static_cast<double>(high))) {
        return fallback;
    }
    const double truncated = std::trunc(value);
    // high may not be exact as a double; compare again after the conversion
    if (truncated >= 9223372036854775807.0) {
        return high;
    }
    const auto result = static_cast<std::int64_t>(truncated);
    return result > high ? high : (result < low ? low : result);
}

float ToFloatSafe(double value)
{
    constexpr double FloatMax = std::numeric_limits<float>::max();
    if (value > FloatMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -FloatMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value); // NaN stays NaN
}

double StartPosition(double init)
{
    if (!(init >= 1)) {
        return 1;
    }
    return std::trunc(init);
}

} // namespace qvx::app
