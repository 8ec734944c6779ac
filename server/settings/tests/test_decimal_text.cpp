/*
 * Checks that ParseDecimal accepts a text only as a whole: leading white space and one sign may
 * come before the digits, nothing may follow them.
 */
#include "server/settings/DecimalText.h"

#include <gtest/gtest.h>

using qvx::app::ParseDecimal;

TEST(DecimalText, WholeTextMustBeABase10Integer)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // The limits are those of 32 bits: 2147483647 is read, one more gives no value instead of
    // wrapping or being cut to the limit.
    const Case cases[] = {
        {"0", 0},
        {"16", 16},
        {"-5", -5},
        {"+7", 7},
        {"  42", 42},
        {"\t\n12", 12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"abc", std::nullopt},
        {"16x", std::nullopt},
        {"16 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.expected) << '"' << c.text << '"';
}
