#include "libqvxcommon/core/TextEncoding.h"

#include <gtest/gtest.h>

using qvx::common::Utf8ToLatin1;

TEST(TextEncoding, Utf8ToLatin1KeepsOnlySingleByteCharacters)
{
    struct Case {
        const char* utf8;
        const char* latin1; // null: refused
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF"},
        {"\xC2\x80", "\x80"},
        {"\xE2\x82\xAC", nullptr}, // the euro sign lies beyond U+00FF
        {"a\xC4\x80", nullptr}, // U+0100
        {"\xE9", nullptr}, // a Windows-1252 byte is not UTF-8
        {"\xC0\xA9", nullptr}, // overlong
        {"\xC3", nullptr}, // truncated
    };
    for (const Case& c : cases) {
        const auto bytes = Utf8ToLatin1(c.utf8);
        if (c.latin1) {
            ASSERT_TRUE(bytes.has_value()) << c.utf8;
            EXPECT_EQ(*bytes, c.latin1);
        } else {
            EXPECT_FALSE(bytes.has_value()) << c.utf8;
        }
    }
    EXPECT_EQ(Utf8ToLatin1(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextEncoding, Utf8OrLatin1DecidesPerCharacter)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // UTF-8 as it is
        {"caf\xE9", "caf\xC3\xA9"}, // a Latin-1 byte
        {"\xC3\xA9\xE9", "\xC3\xA9\xC3\xA9"}, // both in one text
        {"\x80\x9F", "\xC2\x80\xC2\x9F"}, // C1 codes are Latin-1, not Windows-1252
        {"\xE2\x82\xAC\xFF", "\xE2\x82\xAC\xC3\xBF"},
        {"\xC3", "\xC3\x83"}, // a cut sequence: its byte alone
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"}, // a surrogate is not UTF-8
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qvx::common::Utf8OrLatin1(c.bytes), c.utf8) << c.bytes;
        EXPECT_TRUE(qvx::common::IsValidUtf8(qvx::common::Utf8OrLatin1(c.bytes)));
    }
}
