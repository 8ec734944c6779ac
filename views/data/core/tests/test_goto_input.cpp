/*
 * Checks how text typed as a jump target becomes a number and how that number becomes an address
 * in the view. A target may equal the byte count, a negative one becomes 0, and one beyond the
 * count gives no value.
 */
#include "views/data/core/GotoInput.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qvx::app::dataview;

TEST(GotoInput, ReadsTheLeadingDigitsOfTheRadix)
{
    struct Case {
        const char* text;
        int radix;
        std::int64_t value;
    };
    // Reading stops at the first character that is no digit of the radix: "102" in binary reads
    // "10" and gives 2, and "0x1A" in decimal stops at the x and gives 0. A value too large for 64
    // bits becomes the largest one.
    const Case cases[] = {
        {"1A", 16, 26},
        {"0x1A", 16, 26},
        {"0X1a", 16, 26},
        {"101", 2, 5},
        {"12abc", 10, 12},
        {"", 10, 0},
        {"abc", 10, 0},
        {"  42", 10, 42},
        {"102", 2, 2},
        {"0x", 16, 0},
        {"-5", 10, 0},
        {"0x1A", 10, 0},
        {"99999999999999999999999", 10, std::numeric_limits<std::int64_t>::max()},
        {"4294967296", 10, 4294967296LL}, // beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadGotoValue(c.text, c.radix), c.value) << c.text << " radix " << c.radix;
}

TEST(GotoInput, TargetsAreComputedIn64BitsAndClampedToTheView)
{
    constexpr std::uint32_t kCount = 4000000000u;
    EXPECT_EQ(AbsoluteGotoTarget(26, 100), 26u);
    EXPECT_EQ(AbsoluteGotoTarget(100, 100), 100u) << "the cell after the last byte";
    EXPECT_EQ(AbsoluteGotoTarget(101, 100), std::nullopt);
    EXPECT_EQ(AbsoluteGotoTarget(-7, 100), 0u);
    EXPECT_EQ(AbsoluteGotoTarget(std::int64_t{1} << 32, kCount), std::nullopt) << "not wrapped to 0";

    EXPECT_EQ(RelativeGotoTarget(3, -5, 100), 0u) << "Minus before address 0";
    EXPECT_EQ(RelativeGotoTarget(10, 5, 100), 15u);
    // cursor + value beyond 32 bits: no wrap to a small address.
    EXPECT_EQ(RelativeGotoTarget(3999999990u, 300000000, kCount), std::nullopt);
    EXPECT_EQ(RelativeGotoTarget(3999999990u, 10, kCount), kCount);
    EXPECT_EQ(RelativeGotoTarget(3999999990u, std::numeric_limits<std::int64_t>::max(), kCount), std::nullopt);
    EXPECT_EQ(RelativeGotoTarget(5, -std::numeric_limits<std::int64_t>::max(), kCount), 0u);
}
