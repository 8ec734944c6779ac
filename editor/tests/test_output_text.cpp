/*
 * Checks that LuaOutputText decodes valid UTF-8 and otherwise shows each byte as the character of
 * the same number, so 0x80 becomes U+0080 and not a euro sign.
 */
#include "editor/core/OutputText.h"

#include <gtest/gtest.h>

using qvx::editor::LuaOutputText;

TEST(OutputText, ShowsEveryByteOfTextThatIsNotUtf8)
{
    struct Case {
        std::string bytes;
        std::wstring shown;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"caf\xc3\xa9", L"caf\u00e9"},
        {"caf\xe9", L"caf\u00e9"},
        {"\x80\xff", L"\u0080\u00ff"},
        {"[string \"x\"]:1: \xfe", L"[string \"x\"]:1: \u00fe"},
        {"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LuaOutputText(c.bytes).ToStdWstring(), c.shown) << c.bytes;
}
