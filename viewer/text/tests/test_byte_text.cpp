/*
 * Checks the text forms of a value against a table, the control names over all byte values, and
 * the character classes against plain ASCII ranges. The table gives kinds and flags as bare
 * numbers, which ties the test to the numeric values of the enums as well as to the texts.
 */
#include "viewer/text/ByteText.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvx::app;

namespace {

struct ByteTextCase {
    uint16_t value;
    int kind;
    int flags;
    std::string text;
};

class ByteTextTest : public ::testing::TestWithParam<ByteTextCase> {};

TEST_P(ByteTextTest, GivesTheText)
{
    const ByteTextCase& c = GetParam();
    // The size is just enough for the longest form: 0xFFFF in binary takes 16 digits and the
    // terminator.
    char buffer[ByteTextBufferSize];
    // Compares the returned pointer's text, not the buffer: names, "." and the empty text are
    // constants and leave the buffer untouched. The std::string on the right makes it a comparison
    // of contents.
    EXPECT_EQ(FormatByteText(buffer, c.value, c.kind, c.flags), c.text)
        << "value " << c.value << " kind " << c.kind << " flags " << c.flags;
}

// The digits depend on the size of the value: 300 is 0x12C, so hex gives three digits and binary
// three groups of four, 0001 0010 1100. Kind 3 is none of the known forms and gives an empty text.
// With flag 1, 0x0D in hex is "CR" but 0x10D stays "10D", since names replace numbers below 32
// only.
INSTANTIATE_TEST_SUITE_P(
    Forms, ByteTextTest,
    ::testing::Values(ByteTextCase{0x41, 0, 0, "A"}, ByteTextCase{0x41, 4, 0, "41"},
                      ByteTextCase{0x41, 1, 0, "01000001"}, ByteTextCase{0x41, 2, 0, "65"},
                      ByteTextCase{0x41, 8, 0, "101"}, ByteTextCase{0x0D, 4, 1, "CR"}, ByteTextCase{0x0D, 4, 0, "0D"},
                      ByteTextCase{0x11, 0, 1, "XON"}, ByteTextCase{0x13, 0, 1, "XOFF"}, ByteTextCase{0x1F, 2, 1, "US"},
                      ByteTextCase{0x09, 0, 2, "."}, ByteTextCase{0x20, 0, 2, " "}, ByteTextCase{0x7F, 0, 2, "."},
                      ByteTextCase{0x85, 0, 2, "."}, ByteTextCase{0xE4, 0, 0, "\xC3\xA4"},
                      ByteTextCase{0xE4, 0, 2, "\xC3\xA4"}, ByteTextCase{0xFF, 0, 0, "\xC3\xBF"},
                      ByteTextCase{0x141, 0, 0, "A"}, ByteTextCase{0x05, 4, 0, "05"}, ByteTextCase{300, 4, 0, "12C"},
                      // A 9-bit value: its low 8 bits' character, control codes by name.
                      ByteTextCase{0x100, 0, 0, "NUL"}, ByteTextCase{0x10A, 0, 0, "LF"},
                      ByteTextCase{0x10D, 0, 1, "CR"}, ByteTextCase{0x10D, 0, 2, "."},
                      ByteTextCase{0x1E4, 0, 0, "\xC3\xA4"}, ByteTextCase{0x10D, 4, 1, "10D"},
                      ByteTextCase{300, 1, 0, "000100101100"}, ByteTextCase{0xFFFF, 4, 0, "FFFF"},
                      ByteTextCase{0xFFFF, 1, 0, "1111111111111111"}, ByteTextCase{65535, 2, 0, "65535"},
                      ByteTextCase{0, 2, 0, "0"}, ByteTextCase{0, 8, 0, "0"}, ByteTextCase{0x41, 3, 0, ""},
                      // DEL and the C1 controls have no picture in a font: by name, never raw.
                      ByteTextCase{0x7F, 0, 0, "DEL"}, ByteTextCase{0x80, 0, 1, "PAD"},
                      ByteTextCase{0x85, 0, 0, "NEL"}, ByteTextCase{0x9B, 0, 1, "CSI"},
                      ByteTextCase{0x9F, 0, 0, "APC"}, ByteTextCase{0x185, 0, 0, "NEL"},
                      ByteTextCase{0x9F, 0, 2, "."}, ByteTextCase{0xA0, 0, 0, "\xC2\xA0"},
                      ByteTextCase{0x85, 4, 1, "85"}));

TEST(ControlNames, NameEveryControlAndNothingElse)
{
    for (unsigned v = 0; v < 256; ++v) {
        // 32 values below the blank and 33 from 0x7F to 0x9F must have a name; the rest must give
        // an empty text.
        const bool control = v < 32 || (v >= 0x7F && v < 0xA0);
        EXPECT_EQ(std::string(ControlCharacterName(v)).empty(), !control) << v;
    }
    EXPECT_STREQ(ControlCharacterName(0x0A), "LF");
    EXPECT_STREQ(ControlCharacterName(0x85), "NEL");
}

TEST(ByteTextNul, CharacterFormOfNulIsEmptyWithoutNames)
{
    char buffer[ByteTextBufferSize];
    EXPECT_STREQ(FormatByteText(buffer, 0, 0, 1), "NUL");
    // Without the flag the NUL byte is written as a character and ends the text at once.
    EXPECT_STREQ(FormatByteText(buffer, 0, 0, 0), "");
}

TEST(CharacterClasses, MatchOnlyAscii)
{
    // Runs past 127 to show that Latin-1 letters such as 0xE4 do not count as letters.
    for (int c = 0; c < 256; ++c) {
        bool digit = c >= '0' && c <= '9';
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        EXPECT_EQ(IsDigitChar(c), digit) << c;
        EXPECT_EQ(IsLetterChar(c), letter) << c;
        EXPECT_EQ(IsHexDigitChar(c), hex) << c;
    }
}

} // namespace
