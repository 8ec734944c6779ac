// Conversions of script numbers at the edges.

#include "viewer/lua/LuaNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvx::app;

// Feeds doubles that a plain cast could not convert, or would convert wrongly, to the conversion
// helpers and pins the result of each.
TEST(Numbers, TruncatedLowBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Expected bits are the value cut toward zero, modulo 2^64: -2.9 becomes -2, which is ~1. At 3
    // * 2^64 neighbouring doubles lie 8192 apart, so 8192 is the smallest remainder that can
    // survive there.
    const struct {
        double value;
        std::uint64_t bits;
    } cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, ~std::uint64_t{1}},
        {-1.0, ~std::uint64_t{0}},
        {4294967296.0 + 5, 4294967301u},
        {18446744073709551616.0, 0},
        {18446744073709551616.0 * 3 + 8192, 8192},
        {-9223372036854775808.0, std::uint64_t{1} << 63},
        {1e300, 0},
        {std::nan(""), 0},
        {inf, 0},
        {-inf, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncatedLowBits(c.value), c.bits) << c.value;
    }
}

TEST(Numbers, TruncateInRangeAndFloats)
{
    EXPECT_EQ(TruncateInRange(7.9, 1, 8, 0), 7);
    // The range is tested before truncation: 8.5 exceeds 8 and gives the fallback, although it
    // would truncate to 8.
    EXPECT_EQ(TruncateInRange(8.5, 1, 8, 0), 0);
    EXPECT_EQ(TruncateInRange(std::nan(""), 1, 8, -1), -1);
    EXPECT_EQ(TruncateInRange(1e300, INT64_MIN, INT64_MAX, 3), 3);
    // 9.3e18 lies just above 2^63, about 9.22e18.
    EXPECT_EQ(TruncateInRange(9.3e18, INT64_MIN, INT64_MAX, 3), 3);
    EXPECT_EQ(TruncateInRange(-9223372036854775808.0, INT64_MIN, INT64_MAX, 3), INT64_MIN);
    EXPECT_TRUE(std::isinf(ToFloatSafe(1e300)));
    EXPECT_TRUE(std::isinf(ToFloatSafe(-1e300)) && ToFloatSafe(-1e300) < 0);
    EXPECT_TRUE(std::isnan(ToFloatSafe(std::nan(""))));
    EXPECT_EQ(ToFloatSafe(1.5), 1.5f);
    EXPECT_EQ(StartPosition(-3), 1);
    EXPECT_EQ(StartPosition(std::nan("")), 1);
    EXPECT_EQ(StartPosition(3.9), 3);
}
