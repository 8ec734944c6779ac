/*
 * Feeds values one at a time into a compiled pattern and checks the answers: 0 while an attempt
 * goes on, 1 at the value that completes a match, -1 at a value that does not fit. A matcher keeps
 * its place between calls of Feed, so each sequence of answers depends on the values before it.
 * The last test checks the step ahead of that, which turns the dialog's text into the bytes of a
 * pattern.
 */
#include "views/data/core/DataPattern.h"

#include <gtest/gtest.h>

#include <vector>

using qvx::app::dataview::PatternBytes;
using qvx::app::dataview::sregx;

namespace {

// answers[i] belongs to values[i]; the whole vectors are compared, so both need the same length.
struct FeedCase {
    const char* pattern;
    std::vector<unsigned> values;
    std::vector<int> answers;
};

// There is no rewind here: the matcher carries its state in from the last call and on into the
// next one.
std::vector<int> FeedAll(sregx& matcher, const std::vector<unsigned>& values)
{
    std::vector<int> answers;
    for (unsigned v : values)
        answers.push_back(matcher.Feed(v));
    return answers;
}

} // namespace

TEST(DataPattern, TextsThatAreNoPatternCompileToNothing)
{
    // A text with a valid beginning is refused as a whole, as "A\\x" shows. "\\X241" fails because
    // 0x241 is above 0x1FF, the highest 9-bit value.
    for (const char* text : {"", "*", "?", "**", "??", "*?", "[AB", "AB]", "[", "]", "[A]]", "\\x4", "A\\x",
                             "\\X141x\\X2", "\\X241", "\\", "A\\", "[A\\"}) {
        sregx matcher;
        EXPECT_EQ(matcher.Compile(text), nullptr) << text;
        EXPECT_TRUE(matcher.IsEmpty()) << text;
        EXPECT_EQ(matcher.Feed('A'), -1) << "nothing matches an empty pattern: " << text;
    }
}

TEST(DataPattern, ElementsAcceptTheirValuesAsTheyAreFedInTurn)
{
    // A doubled backslash leaves the escape for Compile to decode, while "\xE4" is already the
    // single byte. A "?" or "*" may stand for no value: "AB?" is complete at the B. In "A*BC" the
    // star skips x and ends at the B, so a D after it breaks the attempt.
    const std::vector<FeedCase> cases = {
        {"AB", {'A', 'B'}, {0, 1}},
        {"?AB", {'A', 'B'}, {0, 1}},
        {"AB?", {'A', 'B'}, {0, 1}},
        {"A?B", {'A', 'x', 'B'}, {0, 0, 1}},
        {"A?B", {'A', 'B', 'x'}, {0, 0, -1}},
        {"A*B", {'A', 'x', 'y', 'B'}, {0, 0, 0, 1}},
        {"A*BC", {'A', 'x', 'B', 'D'}, {0, 0, 0, -1}},
        {"A*BC", {'A', 'x', 'B', 'C'}, {0, 0, 0, 1}},
        {"A**B", {'A', 'x', 'B'}, {0, 0, 1}},
        // A star before the first element makes nothing searching.
        {"**B", {'x', 'B'}, {-1, 1}},
        {"[!A]", {'A', 'B', 0x141, 0x1FF}, {-1, 1, 1, 1}},
        {"[AB]", {'B', 'A', 'C'}, {1, 1, -1}},
        {"[\\d\\x41]", {'3', 'A', 'B'}, {1, 1, -1}},
        {"\\x41", {'A', 'B'}, {1, -1}},
        {"\\X141", {0x141, 'A'}, {1, -1}},
        {"\\X0ff", {0xFF, 0x1FF}, {1, -1}},
        {"\\q", {'q', 0, '\\'}, {-1, -1, -1}},
        {"\xE4", {0xE4, 0x1E4}, {1, -1}},
        {"\\s", {9, 10, 13, 32, 'a'}, {1, 1, 1, 1, -1}},
        {"\\d", {'0', '9', '/', ':'}, {1, 1, -1, -1}},
        {"\\n", {10, 13}, {1, -1}},
        {"\\!\\*\\?\\[\\\\\\]", {'!', '*', '?', '[', '\\', ']'}, {0, 0, 0, 0, 0, 1}},
        // Only the low 9 bits count: 0x241 is 0x041.
        {"A", {0x141, 0x241}, {-1, 1}},
    };
    for (const FeedCase& c : cases) {
        sregx matcher;
        // An empty matcher would answer -1 to every value, so the test ends here if a pattern does
        // not compile.
        ASSERT_NE(matcher.Compile(c.pattern), nullptr) << c.pattern;
        std::vector<int> answers;
        for (unsigned v : c.values) {
            answers.push_back(matcher.Feed(v));
            // After a 0 the matcher stays where it is, so that the next value meets the next
            // element.
            if (answers.back() != 0)
                matcher.Rewind(); // each case checks single values after a complete or broken attempt
        }
        EXPECT_EQ(answers, c.answers) << c.pattern;
    }
}

TEST(DataPattern, ABrokenAttemptSaysWhetherItHadBegunAndStartsOverAtTheFirstElement)
{
    sregx matcher;
    ASSERT_NE(matcher.Compile("AB"), nullptr);
    EXPECT_EQ(FeedAll(matcher, {'A', 'A'}), (std::vector<int>{0, -1}));
    EXPECT_TRUE(matcher.RestartNeeded()) << "the second A broke the attempt at the second element";
    EXPECT_EQ(matcher.Feed('x'), -1);
    EXPECT_FALSE(matcher.RestartNeeded()) << "a miss at the first element began nothing";
    // No Rewind is needed after the miss: the next A is taken by the first element again.
    EXPECT_EQ(FeedAll(matcher, {'A', 'B'}), (std::vector<int>{0, 1}));
    // A searching element skips what it does not accept and breaks nothing.
    ASSERT_NE(matcher.Compile("A*BC"), nullptr);
    // The same matcher now runs the new pattern from its first element.
    EXPECT_EQ(FeedAll(matcher, {'A', 'x', 'B', 'x'}), (std::vector<int>{0, 0, 0, -1}));
    EXPECT_TRUE(matcher.RestartNeeded());
    EXPECT_EQ(FeedAll(matcher, {'A', 'B', 'C'}), (std::vector<int>{0, 0, 1}));
}

TEST(DataPattern, TheDialogsTextBecomesLatin1BytesOrIsRefused)
{
    // The UTF-8 pair C3 A4 is U+00E4 and becomes the one byte E4. The escape passes unchanged, as
    // decoding it is left to Compile.
    EXPECT_EQ(PatternBytes(wxString::FromUTF8("A\xC3\xA4[\\x41]")), std::optional<std::string>("A\xE4[\\x41]"));
    // U+00FF is the last character that Latin-1 can hold.
    EXPECT_EQ(PatternBytes(wxString::FromUTF8("\xC3\xBF")), std::optional<std::string>("\xFF"));
    EXPECT_EQ(PatternBytes(wxString::FromUTF8("A\xE2\x82\xAC")), std::nullopt) << "the euro sign has no Latin-1 byte";
    EXPECT_EQ(PatternBytes(""), std::optional<std::string>(""));
}
