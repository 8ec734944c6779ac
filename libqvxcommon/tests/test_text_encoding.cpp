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
