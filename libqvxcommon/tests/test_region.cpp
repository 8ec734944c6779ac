/*
 * Checks the fixed-size string WclString, the Region built for a fixed byte layout, and the text
 * conversions between UTF-8, Windows-1252 and wxString. Several tests look at raw memory, because
 * construction must write nothing, Clear must reach every byte and the fields must stay at their
 * offsets. Others check that a refused value leaves the old one in place.
 */
#include "libqvxcommon/core/Region.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/core/WclString.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

using qvx::common::Region;
using qvx::common::WclString;

TEST(WclString, StoresUpTo254Bytes)
{
    WclString s{};
    EXPECT_TRUE(s.Empty());
    // The 255 bytes are the 254 of the longest text and one for the terminating zero.
    EXPECT_EQ(WclString::Capacity(), 255u);
    const std::string longest(254, 'x');
    s.Set(longest);
    EXPECT_EQ(s.View(), longest);

    // Written as try and catch because the text of the exception is checked as well as its type.
    try {
        s.Set(std::string(255, 'y'));
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "WclString: Out of range");
    }
    EXPECT_EQ(s.View(), longest);
}

TEST(WclString, ConvertsAtTheToolkitBoundary)
{
    WclString s{};
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: \x9Fe would be read as one number.
    s.Set(wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC"));
    EXPECT_EQ(s.View(),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(s.ToWx(),
              wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x82\xAC"));

    // Bytes left by the Windows program read as Windows-1252.
    s.Set(std::string_view("M\xFC"
                           "ller \x80",
                           8));
    // The byte FC cannot occur in UTF-8, so the whole text is read as Windows-1252: FC becomes C3
    // BC and 80 becomes E2 82 AC.
    EXPECT_EQ(qvx::common::ToUtf8(s.ToWx()), "M\xC3\xBCller \xE2\x82\xAC");
}

TEST(WclString, ConstructionWritesNothingAndReadsAreBounded)
{
    static_assert(std::is_trivially_default_constructible_v<WclString>);
    alignas(WclString) unsigned char raw[sizeof(WclString)];
    std::memset(raw, 'A', sizeof raw); // no terminator anywhere
    // Without parentheses after the type nothing is initialised. With them the object would be
    // zeroed and the test would prove nothing.
    auto* s = new (raw) WclString;
    // With no zero byte in the object, View has to stop at MaxLength and not run on into the
    // memory behind it.
    EXPECT_EQ(s->View().size(), WclString::MaxLength);
    EXPECT_EQ(raw[0], 'A');
}

TEST(TextEncoding, Utf8Validation)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},         {"\xC3\xA4", true}, {"\xF0\x9F\x98\x80", true}, {"\xC3", false}, // cut short
        {"\xC0\xAF", false}, // overlong
        {"\xED\xA0\x80", false}, // surrogate
        {"\xFC", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvx::common::IsValidUtf8(c.bytes), c.valid) << c.bytes;
    // Windows-1252 assigns no character to 81, which turns into the replacement character EF BF
    // BD. 9F is U+0178, in UTF-8 C5 B8.
    EXPECT_EQ(qvx::common::Cp1252ToUtf8("\x81\x9F"), "\xEF\xBF\xBD\xC5\xB8");
}

TEST(Region, SizeAndClear)
{
    static_assert(sizeof(Region) == 536);
    static_assert(std::is_trivially_default_constructible_v<Region>);
    Region r;
    // Fills padding too, so a byte that Clear leaves out shows up as 5A in the loop below.
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    r.Clear();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_FALSE(r.IsDefined());
    EXPECT_FALSE(r.IsVisible());
    EXPECT_EQ(r.Name(), "");
}

TEST(Region, GoldenBytes)
{
    Region r{};
    // Every byte of the start value differs, so the checks show the order: the lowest, 08, comes
    // first and the highest, 01, is at offset 7. The end value -2 is FE followed by FF up to
    // offset 15. The two flags and the name follow without a gap.
    r.Set(0x0102030405060708LL, -2, 1);
    ASSERT_TRUE(r.SetName("AB"));
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(b[0], 0x08);
    EXPECT_EQ(b[7], 0x01);
    EXPECT_EQ(b[8], 0xFE);
    EXPECT_EQ(b[15], 0xFF);
    EXPECT_EQ(b[16], 1);
    EXPECT_EQ(b[17], 1);
    EXPECT_EQ(b[18], 'A');
    EXPECT_EQ(b[19], 'B');
    EXPECT_EQ(b[20], 0);
}

TEST(Region, ContainsBothEnds)
{
    Region r{};
    r.Set(100, 200, 0);
    struct Case {
        std::int64_t t;
        bool inside;
    };
    for (const Case c : {Case{99, false}, Case{100, true}, Case{150, true}, Case{200, true}, Case{201, false}})
        EXPECT_EQ(r.Contains(c.t), c.inside) << c.t;
    // The third argument of Set was 0, so the region is defined but hidden: the time lies inside,
    // yet not visibly.
    EXPECT_FALSE(r.ContainsVisible(150));
    r.SetVisible(1);
    EXPECT_TRUE(r.ContainsVisible(150));

    r.SetDefined(0);
    // The limits are still 100 and 200; the defined flag alone decides here.
    EXPECT_FALSE(r.Contains(150));

    Region reversed{};
    // A region whose end lies before its start contains nothing, not even its own limits, and Set
    // does not swap them.
    reversed.Set(200, 100, 1);
    EXPECT_FALSE(reversed.Contains(150));
    EXPECT_FALSE(reversed.Contains(100));
}

TEST(Region, NamesThatAHeaderCannotCarryAreRefused)
{
    Region r{};
    ASSERT_TRUE(r.SetName("keep"));
    for (const char* bad : {"a,b", "line\nbreak", "cr\r"}) {
        EXPECT_FALSE(r.SetName(bad)) << bad;
        EXPECT_EQ(r.Name(), "keep");
    }
    // A name that is too long throws, while a forbidden character only returns false. In both
    // cases the old name stays.
    EXPECT_THROW(r.SetName(std::string(255, 'n')), std::out_of_range);
    EXPECT_EQ(r.Name(), "keep");
}
