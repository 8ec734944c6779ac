/*
 * Checks the messages shown for a search pattern that cannot be read, and that the example text
 * names the forms a pattern may take. An empty message means that the pattern is good.
 */
#include "views/data/core/PatternMessages.h"

#include <gtest/gtest.h>

using namespace qvx::app::dataview;

// A pattern that cannot be read says where and why; a good one says nothing.
TEST(PatternMessages, ABadPatternSaysWhereAndWhatIsWrong)
{
    struct Case {
        const char* text; // UTF-8
        const char* message; // empty: a pattern
    };
    // Positions count from 1 and point at the character where the trouble starts, such as the
    // backslash of an escape that is too short. They count characters and not UTF-8 bytes: the
    // sign after A takes three bytes but is character 2. A pattern of stars alone names no byte
    // and is treated like an empty one.
    const Case cases[] = {
        {"AB[C]", ""},
        {"\\x01\\x06", ""},
        {"01 06", ""},
        {"[AB", "Character 1: a \"[\" without its \"]\"."},
        {"A]", "Character 2: a \"]\" without its \"[\"."},
        {"A\\", "Character 2: a backslash at the end escapes nothing."},
        {"\\x0", "Character 1: \\x needs two hex digits, as in \\x06."},
        {"ab\\X2FF", "Character 3: \\X needs 0 or 1 and two hex digits, as in \\X1FF."},
        {"[A*]", "Character 3: \"*\", \"?\" and \"[\" need a backslash inside [...]."},
        {"A\xE2\x82\xAC", "Character 2 (\"\xE2\x82\xAC\") has no byte value; write a byte as \\xHH."},
        {"", "Enter the bytes to look for."},
        {"**", "Enter the bytes to look for."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribePatternError(wxString::FromUTF8(c.text)).utf8_string(), c.message) << c.text;
}

TEST(PatternMessages, TheExamplesShowEachFormTheFinderReads)
{
    const wxString examples = PatternExamplesText();
    for (const char* form : {"\\x01\\x06", "\\X1FF", "A?C", "A*C", "[AB]", "[!AB]", "\\d", "\\s"})
        EXPECT_NE(examples.Find(form), wxNOT_FOUND) << form;
}
