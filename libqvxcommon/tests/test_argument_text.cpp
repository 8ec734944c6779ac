/*
 * Checks how a line of arguments is split and how a value with blanks is carried through it.
 * SplitArgumentText knows no quoting, so EncodeArgumentValue has to remove the blanks before the
 * line is put together, and DecodeArgumentValue restores them after the split.
 */
#include "libqvxcommon/core/ArgumentText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvx::common::DecodeArgumentValue;
using qvx::common::EncodeArgumentValue;
using qvx::common::SplitArgumentText;

TEST(ArgumentText, SplitsAtBlanksOnly)
{
    struct Case {
        std::string text;
        std::vector<std::string> args;
    };
    // Runs of blanks give no empty arguments. Tabs and quotes are ordinary characters, so a quoted
    // text with a blank still falls apart.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {" -g900x600+0+120 -s1", {"-g900x600+0+120", "-s1"}},
        {"--font=Sans%20Bold%2010  -s2 ", {"--font=Sans%20Bold%2010", "-s2"}},
        {"-tname\twith\ttab", {"-tname\twith\ttab"}},
        {"'quoted arg' \"x\"", {"'quoted", "arg'", "\"x\""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitArgumentText(c.text), c.args) << c.text;
}

TEST(ArgumentText, EncodedValuesStayOneArgumentAndReadBackUnchanged)
{
    // "a%20b" needs its percent sign encoded too, or it would read back as "a b".
    const std::string values[] = {
        "", "Sans Bold 10", "100% blank", "a%20b", "%", "  ", "/home/u/My Templates/x.qvxtml"};
    for (const auto& value : values) {
        const std::string encoded = EncodeArgumentValue(value);
        EXPECT_EQ(encoded.find(' '), std::string::npos) << value;
        const auto args = SplitArgumentText(" --font=" + encoded + " -s1");
        ASSERT_EQ(args.size(), 2u) << value;
        // Skips the 7 characters of "--font=". For the empty value nothing follows them.
        EXPECT_EQ(DecodeArgumentValue(args[0].substr(7)), value);
    }
    EXPECT_EQ(EncodeArgumentValue("Sans Bold 10"), "Sans%20Bold%2010");
}

TEST(ArgumentText, DecodingKeepsOtherPercentTexts)
{
    // Stored by older versions, which wrote only "%20".
    EXPECT_EQ(DecodeArgumentValue("Sans%20Bold%2010"), "Sans Bold 10");
    EXPECT_EQ(DecodeArgumentValue("50%"), "50%");
    EXPECT_EQ(DecodeArgumentValue("%2"), "%2");
    // Only "%20" and "%25" are decoded, so "%41" stays. The text is read once: "%2520" becomes
    // "%20" and not a blank.
    EXPECT_EQ(DecodeArgumentValue("%41%2520"), "%41%20");
}
