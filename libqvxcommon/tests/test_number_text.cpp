/*
 * Fixes which texts the number parsers accept and what they return at the edges. The Leading
 * variants read as much as they can, give 0 when there is no number and clamp on overflow; the
 * strict ones return an empty optional for the same input. ParseDecimal, ParseDecimal32 and
 * ParseDecimalSeconds take a set of rules for leading blanks and signs, so one text can pass for a
 * document and fail for an option. The tests are tables of texts with expected values, with loops
 * that print the failing text.
 */
#include "libqvxcommon/core/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace qvx::common;

TEST(NumberText, LeadingDecimal)
{
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Overflow clamps to the nearer end instead of wrapping: 9223372036854775808 is one above
    // INT64_MAX and gives INT64_MAX, while the same digits with a minus are exactly INT64_MIN and
    // fit.
    const Case cases[] = {
        {"", 0},
        {"x", 0},
        {"12", 12},
        {"  -7abc", -7},
        {"+5", 5},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", INT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLeadingInt64(c.text), c.value) << c.text;
    EXPECT_FALSE(ParseInt64("9223372036854775808"));
    EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseInt64("-5"), -5);
    // The strict parser takes a minus but no plus, and nothing may follow the digits.
    EXPECT_FALSE(ParseInt64("+5"));
    EXPECT_FALSE(ParseInt64("-"));
    EXPECT_FALSE(ParseInt64("5 "));
    EXPECT_EQ(ParseNonNegativeInt32("2147483647"), 2147483647);
    EXPECT_FALSE(ParseNonNegativeInt32("2147483648"));
    // A minus is refused by its sign, not by the value, so -0 fails although it equals zero.
    EXPECT_FALSE(ParseNonNegativeInt32("-0"));
    EXPECT_FALSE(ParseNonNegativeInt32(""));
}

// The console tools' rule: an optional sign, then digits, nothing around them.
TEST(NumberText, OptionAndConfigurationValues)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Out of range and malformed look the same to the caller: both give nullopt, never a clamped
    // value.
    const Case cases[] = {
        {"0", 0},
        {"9600", 9600},
        {"-5", -5},
        {"+7", 7},
        {"9223372036854775807", INT64_MAX},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text, kOptionDecimal), c.value) << '"' << c.text << '"';
}

// The settings documents' rule: white space before the number too, 32 bits.
TEST(NumberText, DocumentValues)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // White space is accepted in front only, so "16 " fails while a tab and a newline before 12
    // pass. Leading zeros do not switch to octal: 007 is 7. The two 32-bit limits pass and their
    // next neighbours fail.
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
        EXPECT_EQ(ParseDecimal32(c.text, kDocumentDecimal), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, DecimalSecondsAreExactNanoseconds)
{
    struct Case {
        const char* text;
        std::int64_t leading; // ParseLeadingDecimalSeconds
        std::optional<std::int64_t> whole; // ParseDecimalSeconds, plain rules
    };
    // The digits are scaled as integers, and the cut below the nanosecond comes after the exponent
    // is applied: the 21st decimal place with e21 is still one whole second. Exponents too large
    // for 32 bits must not wrap either; 0e99999999999 stays 0, and 1e99999999999 clamps or fails.
    // An exponent without digits, as in 1e+, is no part of the number, so the leading parser
    // returns one second and the strict one fails.
    const Case cases[] = {
        // Through a double, 0.000065 * 1e9 truncates to 64,999.
        {"0.000065", 65000, 65000},
        {"1.24", 1240000000, 1240000000},
        {"2.54", 2540000000, 2540000000},
        {"0.3", 300000000, 300000000},
        {"-1", -1000000000, -1000000000},
        {"-0.5", -500000000, -500000000},
        {".5", 500000000, 500000000},
        {"3.", 3000000000, 3000000000},
        {"007.000000001", 7000000001, 7000000001},
        {"0.0000000019", 1, 1}, // below the nanosecond: cut off
        {"-0.0000000019", -1, -1}, // towards zero
        {"2.5e-3", 2500000, 2500000},
        {"65E-6", 65000, 65000},
        {"1e+2", 100000000000, 100000000000},
        {"0.000000000000000000001e21", 1000000000, 1000000000},
        {"1e-10", 0, 0},
        {"1e-99999999999", 0, 0},
        {"9223372036.854775807", INT64_MAX, INT64_MAX},
        {"-9223372036.854775808", INT64_MIN, INT64_MIN},
        {"9223372036.854775808", INT64_MAX, std::nullopt},
        {"-9223372036.854775809", INT64_MIN, std::nullopt},
        {"1e99999999999", INT64_MAX, std::nullopt},
        {"0e99999999999", 0, 0},
        // strtod's leading number: the rest is ignored, no number gives 0.
        {"  1.5", 1500000000, std::nullopt},
        {"+2", 2000000000, std::nullopt},
        {"1.5s", 1500000000, std::nullopt},
        {"1e", 1000000000, std::nullopt},
        {"1e+", 1000000000, std::nullopt},
        {"1.2.3", 1200000000, std::nullopt},
        {"", 0, std::nullopt},
        {".", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"e5", 0, std::nullopt},
        {"inf", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLeadingDecimalSeconds(c.text), c.leading) << '"' << c.text << '"';
        // Without a rules argument a minus is allowed, but leading blanks and a plus are not.
        EXPECT_EQ(ParseDecimalSeconds(c.text), c.whole) << '"' << c.text << '"';
    }
    // The same blank and plus that the default rules refuse pass under the document rules.
    EXPECT_EQ(ParseDecimalSeconds(" +1.5", kDocumentDecimal), 1500000000);
    EXPECT_FALSE(ParseDecimalSeconds("-1.5", DecimalRules{.leadingBlanks = false, .minus = false, .plus = false}));

    // Long texts stay exact and cost no more than their length.
    const std::string zeros(100000, '0');
    // 100000 leading zeros add no magnitude, so a digit count alone must not be taken for
    // overflow.
    EXPECT_EQ(ParseDecimalSeconds(zeros + "1." + zeros), 1000000000);
    // The 1 stands far below the nanosecond and is cut off, giving 0 rather than an error.
    EXPECT_EQ(ParseDecimalSeconds("0." + zeros + "1"), 0);
    EXPECT_EQ(ParseLeadingDecimalSeconds(std::string(100000, '9')), INT64_MAX);
}

// Every byte, against the digits written out: the neighbours of each range
// ('/', ':', '@', 'G', '`', 'g') and the bytes with the top bit set are no digits.
TEST(NumberText, HexDigitValueOfEveryByte)
{
    const std::string digits = "0123456789abcdef";
    const std::string upper = "0123456789ABCDEF";
    for (int byte = 0; byte < 256; ++byte) {
        // Where char is signed, bytes from 128 up become negative here, so a lookup table indexed
        // by the plain char would read before its start.
        const char c = static_cast<char>(byte);
        // find() searches the 16 characters without the terminator, so byte 0 is not found and
        // counts as no digit.
        const auto lower = digits.find(c);
        const auto capital = upper.find(c);
        const int expected = lower != std::string::npos ? static_cast<int>(lower)
            : capital != std::string::npos              ? static_cast<int>(capital)
                                                        : -1;
        EXPECT_EQ(HexDigitValue(c), expected) << "byte " << byte;
    }
    // Upper and lower case may be mixed in one text. Below, a wrong digit refuses the whole text
    // instead of returning the part before it.
    EXPECT_EQ(ParseHex32("Ff09", 4), 0xFF09u);
    EXPECT_EQ(ParseHex32("fg", 4), std::nullopt);
}
