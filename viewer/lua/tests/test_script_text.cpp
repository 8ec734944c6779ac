// Script files as text: the byte-order mark decides the encoding.

#include "viewer/lua/ScriptText.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace qvx::app;

namespace {

// Checks the conversion of script bytes to UTF-8 in memory first, then the reading of files, which
// adds refusals by file type and size. A row with converts false expects no value at all, and its
// text is then not compared. Both tests tell an empty script from a failed one: a lone mark
// converts to empty text, while a refusal carries an error or no value.
struct TextCase {
    const char* name;
    std::string bytes;
    bool converts;
    std::string text;
};

TEST(ScriptText, ByteOrderMarks)
{
    using namespace std::string_literals;
    // Literals with zero bytes need the s suffix, since a plain literal would end at the first
    // zero. The surrogate pair D83D DE00 combines as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
    // four bytes in UTF-8.
    const TextCase cases[] = {
        {"no mark: as it is", "x = '\xE4'\r\n", true, "x = '\xE4'\r\n"},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFx = 1", true, "x = 1"},
        {"UTF-16 LE", "\xFF\xFEx\0=\0\xE4\0"s, true, "x=\xC3\xA4"},
        {"UTF-16 BE", "\xFE\xFF\0x\0=\x20\xAC"s, true, "x=\xE2\x82\xAC"},
        {"UTF-16 LE surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, true, "\xF0\x9F\x98\x80"},
        {"UTF-16 BE surrogate pair", "\xFE\xFF\xD8\x3D\xDE\x00"s, true, "\xF0\x9F\x98\x80"},
        {"UTF-16 zero kept",
         "\xFF\xFE"
         "a\0\0\0b\0"s,
         true, "a\0b"s},
        {"only the mark", "\xFF\xFE", true, ""},
        {"odd byte count",
         "\xFF\xFE"
         "a",
         false, ""},
        {"lone high surrogate", "\xFF\xFE\x3D\xD8x\0"s, false, ""},
        {"high surrogate at the end", "\xFF\xFE\x3D\xD8", false, ""},
        {"lone low surrogate", "\xFE\xFF\xDE\x00"s, false, ""},
    };
    for (const TextCase& c : cases) {
        const std::optional<std::string> text = ScriptTextFromBytes(c.bytes);
        // Presence is compared before the text, so that an empty result cannot pass for a refusal.
        ASSERT_EQ(text.has_value(), c.converts) << c.name;
        if (text) {
            EXPECT_EQ(*text, c.text) << c.name;
        }
    }
}

TEST(ScriptText, Files)
{
    qvx::testsupport::TempFolder folder("script-text");
    const std::string script = folder.Write("script.lua", "\xEF\xBB\xBFreturn 1");
    ScriptFile file = ReadScriptText(script);
    EXPECT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.text, "return 1");

    file = ReadScriptText(folder.Write("bad.lua", "\xFE\xFF\xDC\x00"));
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.error, "its UTF-16 text does not convert");

    // Neither a folder, a device nor a file beyond the limit is read.
    for (const char* path : {"/dev/zero", "/"}) {
        // /dev/zero has no end, so a reader waiting for one would never come back from this call.
        file = ReadScriptText(path);
        EXPECT_FALSE(file.ok) << path;
        EXPECT_FALSE(file.error.empty()) << path;
    }
    const std::string large = folder.File("large.lua");
    // truncate extends the empty file to one byte past the limit without writing the data, which
    // keeps the test quick.
    ASSERT_EQ(truncate(folder.Write("large.lua", "").c_str(), MaxScriptFileBytes + 1), 0);
    file = ReadScriptText(large);
    EXPECT_FALSE(file.ok);
    EXPECT_NE(file.error.find("larger than"), std::string::npos) << file.error;
}

} // namespace
