/*
 * Pins the exact texts that second-plus-fraction time spans print, in nanosecond and microsecond
 * form, along with the digit helpers and the boot-time stopwatch. Most tests walk a table: each
 * row builds a span from seconds and a signed fraction, then compares its text. The same loops
 * check that the stored fraction stays non-negative, which is how negative spans are represented.
 */
#include "libqvxcommon/core/Stopwatch.h"
#include "libqvxcommon/core/TimeSpan.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qvx::common;

TEST(TimeSpan, FractionDigitsAndInt64)
{
    struct Case {
        std::int32_t value;
        int count;
        const char* text;
    };
    // The value is padded with zeros to the given count, then trailing zeros are dropped: 120 with
    // 6 digits is 000120 and gives "00012". With 1050 and 3 digits only the low three, 050, count.
    // Zero gives nothing.
    const Case cases[] = {{500000000, 9, "5"}, {5, 9, "000000005"}, {0, 9, ""}, {1050, 3, "05"}, {120, 6, "00012"}};
    for (const auto& c : cases) {
        // The leading "x" proves that the digits are appended and the earlier content is kept.
        std::string out = "x";
        AppendFractionDigits(c.value, c.count, out);
        EXPECT_EQ(out, std::string("x") + c.text) << c.value;
    }
    std::string out;
    // INT64_MIN has no positive counterpart in 64 bits, so an implementation that simply negates
    // the value would overflow here.
    AppendInt64(out, INT64_MIN);
    EXPECT_EQ(out, "-9223372036854775808");
    EXPECT_EQ(NanosecondsPerSecond(), 1000000000u);
}

TEST(TimeSpan, NanosecondTexts)
{
    struct Case {
        std::int32_t s;
        std::int64_t ns;
        const char* text;
    };
    // Seconds and fraction are summed before the unit is chosen: -1 s plus 500000000 ns is -0.5 s,
    // hence "-500ms". Zero prints in the smallest unit.
    const Case cases[] = {
        {12, 0, "12s"},
        {1, 500000000, "1.5s"},
        {3, 1, "3.000000001s"},
        {5, 500000000, "5.5s"},
        {0, 1000000000, "1s"},
        {0, 0, "0ns"},
        {0, 1000, "1us"},
        {0, 2500000, "2.5ms"},
        {0, 999, "999ns"},
        {0, 1050, "1.05us"},
        {0, 1000000, "1ms"},
        // Negative spans print their signed value.
        {-5, 0, "-5s"},
        {-1, 500000000, "-500ms"},
        {0, -500, "-500ns"},
        {0, -1500000000, "-1.5s"},
        {-2, 1, "-1.999999999s"},
        {INT32_MIN, 0, "-2147483648s"},
    };
    for (const auto& c : cases) {
        TimeSpanNs span(c.s, c.ns);
        EXPECT_EQ(span.ToText(), c.text) << c.s << " " << c.ns;
        EXPECT_EQ(span.Text(), c.text);
        EXPECT_GE(span.Remainder(), 0);
        EXPECT_LT(span.Remainder(), 1000000000);
    }
    const TimeSpanNs negative(-1, 500000000);
    EXPECT_EQ(negative.Seconds(), -1);
    EXPECT_EQ(negative.Remainder(), 500000000);
    // A negative fraction borrows a whole second: -1 ns is held as -1 s plus 999999999 ns.
    const TimeSpanNs carried(0, -1);
    EXPECT_EQ(carried.Seconds(), -1);
    EXPECT_EQ(carried.Remainder(), 999999999);
}

TEST(TimeSpan, SecondsForms)
{
    struct Case {
        std::uint64_t ns;
        const char* text;
    };
    // This form keeps nine decimals and never changes the unit. Exactly 2147483647 seconds prints
    // the same text as a span of -1 s.
    const Case cases[] = {
        {999999999, "0.999999999s"},
        {1000000000, "1.000000000s"},
        {1234567890123ULL, "1234.567890123s"},
        {5000000, "0.005000000s"},
        {2147483647ULL * 1000000000ULL, "-1.000000000s"},
    };
    for (const auto& c : cases) {
        TimeSpanNs span;
        span.SetNanoseconds(c.ns);
        EXPECT_EQ(span.FormatSeconds(), c.text) << c.ns;
    }
    TimeSpanNs before(-1, 0);
    EXPECT_EQ(before.FormatSeconds(), "-1.000000000s");
}

TEST(TimeSpan, DateTimeInLocalTime)
{
    // The expected texts hold for UTC only, and tzset makes the C library read the changed TZ. The
    // setting stays for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    TimeSpanNs span(1684332189, 0);
    EXPECT_EQ(span.FormatDateTime(), "2023-05-17 14:03:09");
    EXPECT_FALSE(span.FormatLocale().empty());
    // Past 2038 as unsigned seconds.
    TimeSpanNs late(0, 4000000000LL * 1000000000LL);
    // ToText reads the same field as signed, as its INT32_MIN row shows.
    EXPECT_EQ(late.FormatDateTime(), "2096-10-02 07:06:40");
}

TEST(TimeSpan, MicrosecondTexts)
{
    struct Case {
        std::int32_t s;
        std::int64_t us;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, "2s"},  {1, 500000, "1.5s"}, {0, 999, "999us"},      {0, 1500, "1.5ms"},  {0, 2000, "2ms"},
        {0, 0, "0us"}, {-5, 0, "-5s"},      {-1, 500000, "-500ms"}, {0, -250, "-250us"},
    };
    for (const auto& c : cases) {
        TimeSpanUs span(c.s, c.us);
        EXPECT_EQ(span.ToText(), c.text) << c.s << " " << c.us;
        EXPECT_GE(span.Microseconds(), 0);
    }
}

TEST(Stopwatch, CountsSecondsSinceBoot)
{
    const std::uint64_t first = Stopwatch::ElapsedSeconds();
    EXPECT_GE(Stopwatch::ElapsedSeconds(), first);
    // The tick is read after first, so its whole seconds cannot be lower if both count from the
    // same start.
    EXPECT_EQ(Stopwatch::TickMilliseconds() / 1000 >= first, true);
}
