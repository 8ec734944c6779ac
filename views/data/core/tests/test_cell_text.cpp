/*
 * Pins down the short texts that stand for one byte value in a data cell, in the ASCII column and
 * as a named character. Each test runs a table of values through one function that is given a
 * buffer, and compares the result with UTF-8 text. The tables mark where the three functions
 * differ, above all for control values, values from 0x80 up and 9-bit values.
 */
#include "views/data/core/ByteCellText.h"
#include "views/data/core/DumpOptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvx::app::dataview;

// Hex is padded to two digits and decimal to three, so 5 gives "05" and 0 gives "000". A 9-bit
// value takes a third hex digit: 0x1A5 is "1A5", or 421 in decimal. Hex does not name such a value
// by its low bits, so 0x10A stays "10A" even with names on.
TEST(CellTexts, DataCellsInEveryFormat)
{
    struct Case {
        std::uint16_t value;
        int format;
        bool names;
        std::string text;
    };
    const Case cases[] = {
        {0x41, DumpOptions::DataHex, false, "41"},
        {0x05, DumpOptions::DataHex, false, "05"},
        {0x1A5, DumpOptions::DataHex, false, "1A5"},
        {0x41, DumpOptions::DataDecimal, false, "065"},
        {0x1A5, DumpOptions::DataDecimal, false, "421"},
        {0, DumpOptions::DataDecimal, false, "000"},
        {0x41, DumpOptions::DataAscii, false, "A"},
        {0xE9, DumpOptions::DataAscii, false, "\xC3\xA9"}, // Latin-1, whatever the locale
        // Control values are named with names on, in every format...
        {0x0D, DumpOptions::DataHex, true, "CR"},
        {0x0D, DumpOptions::DataDecimal, true, "CR"},
        {0x0D, DumpOptions::DataAscii, true, "CR"},
        {0x0D, DumpOptions::DataHex, false, "0D"},
        // ... and never written as the raw byte in the character form.
        {0x0D, DumpOptions::DataAscii, false, "."},
        {0x00, DumpOptions::DataAscii, false, "."},
        {0x7F, DumpOptions::DataAscii, false, "."},
        {0x85, DumpOptions::DataAscii, true, "."},
        // A 9-bit value is named or dotted by its low 8 bits in the character form.
        {0x10A, DumpOptions::DataAscii, true, "LF"},
        {0x100, DumpOptions::DataAscii, true, "NUL"},
        {0x10A, DumpOptions::DataAscii, false, "."},
        {0x141, DumpOptions::DataAscii, false, "A"},
        {0x10A, DumpOptions::DataHex, true, "10A"},
    };
    for (const Case& c : cases) {
        char buffer[kCellTextSize];
        EXPECT_EQ(DataCellText(buffer, c.value, c.format, c.names), c.text)
            << c.value << " format " << c.format << " names " << c.names;
    }
}

// The filter makes a difference for 0xE9, which is a dot with it on and a two-byte UTF-8 letter
// with it off; control values and 0xA0 are dots either way. Cutting 0x141 to its low 8 bits would
// wrongly show "A".
TEST(CellTexts, TheAsciiColumnShowsOneCharacterAndNoControlByte)
{
    struct Case {
        std::uint16_t value;
        bool dotFilter;
        std::string text;
    };
    const Case cases[] = {
        {'A', true, "A"},   {' ', true, " "},  {0x0A, true, "."},  {0x0A, false, "."},  {0x00, false, "."},
        {0x09, false, "."}, {0x7F, true, "."}, {0x7F, false, "."}, {0x85, true, "."},   {0x85, false, "."},
        {0xA0, true, "."},  {0xA0, false, "."}, {0xC5, true, "."}, {0xE9, true, "."},   {0xE9, false, "\xC3\xA9"},
        // A 9-bit value is never a character of its own.
        {0x141, true, "."}, {0x141, false, "."}, {0x10A, true, "."}, {0x10A, false, "."}, {0x100, false, "."},
        {0x1A5, false, "."}, {0x1E9, true, "."},
    };
    for (const Case& c : cases) {
        char buffer[kCellTextSize];
        EXPECT_EQ(AsciiColumnText(buffer, c.value, c.dotFilter), c.text) << c.value << " filter " << c.dotFilter;
    }
}

// Here the ninth bit is dropped: 0x10D has the low byte 0x0D and gives "CR".
TEST(CellTexts, NamedCharacters)
{
    struct Case {
        std::uint16_t value;
        std::string text;
    };
    const Case cases[] = {{0x0A, "LF"}, {0x11, "XON"}, {0x13, "XOFF"},     {0x10D, "CR"}, {0x41, "A"},
                          {0x7F, "."},  {0x9F, "."},   {0xFF, "\xC3\xBF"}, {0x20, " "}};
    for (const Case& c : cases) {
        char buffer[kCellTextSize];
        EXPECT_EQ(NamedCharacterText(buffer, c.value), c.text) << c.value;
    }
}
