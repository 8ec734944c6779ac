/*
 * Checks the text form of a control message in both directions: fields to text through ToText, and
 * text to fields through the parsing constructor. A separator stands before, between and after the
 * fields: a code of two hex digits, a pid of eight, the name and the arguments. A message that
 * cannot be built or read is still an object, so IsValid has to be asked before its fields are
 * used, and Error holds the reason.
 */
#include "libqvxcommon/core/ControlMessage.h"

#include <gtest/gtest.h>

using qvx::common::ControlMessage;

TEST(ControlMessage, TextForm)
{
    const ControlMessage m(1, 4660, "qvx_log", "-s 2");
    ASSERT_TRUE(m.IsValid());
    EXPECT_EQ(m.ToText(), "|01|00001234|qvx_log|-s 2|");
    EXPECT_EQ(m.PidText(), "00001234");
    EXPECT_EQ(ControlMessage::GetSeparator(), '|');
    EXPECT_EQ(ControlMessage(0xFF, -1, "", "").ToText(), "|FF|FFFFFFFF|||");
}

TEST(ControlMessage, ParsesAndRoundTrips)
{
    struct Case {
        const char* text;
        int code;
        int pid;
        const char* name;
        const char* args;
    };
    const Case cases[] = {
        {"|1E|0000ABCD|qvx_dump|a b|", 30, 43981, "qvx_dump", "a b"},
        {"|02|00000010|qvx_log||", 2, 16, "qvx_log", ""},
        {"|1f|0000abcd|n|x|", 31, 43981, "n", "x"},
    };
    for (const auto& c : cases) {
        const ControlMessage m{std::string_view(c.text)};
        ASSERT_TRUE(m.IsValid()) << c.text << ": " << m.Error();
        EXPECT_EQ(m.GetCode(), c.code);
        EXPECT_EQ(m.GetPid(), c.pid);
        EXPECT_EQ(m.GetName(), c.name);
        EXPECT_EQ(m.GetArguments(), c.args);
        // The second text is compared with the first, not with the input: hex digits are read in
        // either case but written in upper case, so 1f comes back as 1F.
        const ControlMessage again{std::string_view(m.ToText())};
        EXPECT_EQ(again.ToText(), m.ToText());
    }
    EXPECT_EQ(ControlMessage(std::string_view("|1E|0000ABCD|qvx_dump|a b|")).ToText(), "|1E|0000ABCD|qvx_dump|a b|");
    // Fields after the arguments are ignored.
    EXPECT_EQ(ControlMessage(std::string_view("|01|00000001|n|a|extra|")).GetArguments(), "a");
    EXPECT_EQ(ControlMessage(std::string_view("|01|FFFFFFFF|n|a|")).GetPid(), -1);
}

TEST(ControlMessage, MalformedTextsAreRefused)
{
    const char* bad[] = {
        "",
        "|",
        "|01|00000001|name|args",
        "|01|00000001|name",
        "no separators",
        "||00000001|n|a|",
        "|XY|00000001|n|a|",
        "|123|00000001|n|a|",
        "|01||n|a|",
        "|01|123456789|n|a|",
        "|01|0000000G|n|a|",
        "|01| 0000001|n|a|",
        "|-1|00000001|n|a|",
    };
    for (const char* text : bad) {
        const ControlMessage m{std::string_view(text)};
        EXPECT_FALSE(m.IsValid()) << text;
        EXPECT_FALSE(m.Error().empty()) << text;
        // A refused text leaves nothing half filled: with a bad pid after a good code 01, GetCode
        // still gives 0.
        EXPECT_EQ(m.ToText(), "") << text;
        EXPECT_EQ(m.GetCode(), 0) << text;
    }
}

TEST(ControlMessage, SeparatorInNameOrArgumentsCannotBeSent)
{
    // Sent as it is, this name would be read back as name "a" with arguments "b". The code 256
    // below is 100 in hex, one digit too many for its field.
    const ControlMessage badName(1, 1, "a|b", "x");
    const ControlMessage badArgs(1, 1, "a", "x|y");
    const ControlMessage badCode(256, 1, "a", "x");
    for (const auto* m : {&badName, &badArgs, &badCode}) {
        EXPECT_FALSE(m->IsValid());
        EXPECT_FALSE(m->Error().empty());
        EXPECT_EQ(m->ToText(), "");
    }
}
