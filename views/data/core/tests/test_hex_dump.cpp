/*
 * Checks the text that copied bytes become, once as plain lines and once as an RTF document. Both
 * dumps are built from a start address, a line width and the radixes, take the bytes one by one
 * through Add and give the result from Text. Plain text marks input A with a dot and input B with
 * a colon before the value, while RTF tells them apart by colour.
 */
#include "views/data/core/HexDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::app::dataview;

namespace {

struct Byte {
    std::uint16_t value;
    bool inputB;
};

std::string Plain(std::uint32_t start, std::uint32_t perLine, int addressRadix, int dataRadix,
                  const std::vector<Byte>& bytes)
{
    HexDump dump(start, perLine, addressRadix, dataRadix);
    for (const Byte& b : bytes)
        dump.Add(b.value, b.inputB);
    return dump.Text();
}

// Addresses are fixed to hex here, so these tests vary only the radix of the data.
std::string Rich(std::uint32_t start, std::uint32_t perLine, int dataRadix, const std::vector<Byte>& bytes)
{
    RTFHexDump dump(start, perLine, 16, dataRadix);
    for (const Byte& b : bytes)
        dump.Add(b.value, b.inputB);
    return dump.Text();
}

std::string Blanks(std::size_t n)
{
    return std::string(n, ' ');
}

} // namespace

TEST(HexDump, PlainTextLines)
{
    struct Case {
        const char* what;
        std::uint32_t start;
        std::uint32_t perLine;
        int addressRadix;
        int dataRadix;
        std::vector<Byte> bytes;
        std::string text;
    };
    // A line starts at a multiple of its width. Start 18 with 4 per line gives address 16, written
    // 00000010, and two empty cells of four blanks each; the character column is padded by two
    // blanks to match. A decimal cell is one wider, with a mark, three digits and a blank.
    const Case cases[] = {
        {"two bytes of input A at 0",
         0,
         16,
         16,
         16,
         {{0x41, false}, {0x42, false}},
         "00000000 | .41 .42 " + Blanks(14 * 4) + " | AB" + Blanks(14) + "\n"},
        {"a start inside a row pads up to it",
         18,
         4,
         16,
         16,
         {{0x41, false}, {0x42, true}, {0x43, true}},
         "00000010 | " + Blanks(8) + ".41 :42  |   AB\n00000014 | :43 " + Blanks(12) + " | C   \n"},
        {"an end at a line end adds no line",
         0,
         2,
         16,
         16,
         {{0x30, false}, {0x31, false}},
         "00000000 | .30 .31  | 01\n"},
        {"decimal values and addresses", 1234, 1, 10, 10, {{0x41, false}}, "00001234 | .065  | A\n"},
        {"decimal empty cells are five blanks", 1, 2, 16, 10, {{0x41, false}}, "00000000 |      .065  |  A\n"},
        {"hex addresses in lower case", 0xABCDE0, 2, 16, 16, {{1, false}, {2, false}}, "00abcde0 | .01 .02  | ..\n"},
        // ASCII only: controls, DEL and every byte above 127 dotted, the ninth bit dropped.
        {"characters",
         0,
         8,
         16,
         16,
         {{0x7F, false},
          {0x20, false},
          {0x80, false},
          {0x0A, false},
          {0x00, false},
          {0xE9, false},
          {0x141, true},
          {0x7E, false}},
         "00000000 | .7f .20 .80 .0a .00 .e9 :41 .7e  | . ....A~\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plain(c.start, c.perLine, c.addressRadix, c.dataRadix, c.bytes), c.text) << c.what;
    EXPECT_EQ(Plain(0, 16, 16, 16, {}), "") << "nothing copied, no line";
}

TEST(HexDump, RichTextIsOneDocumentWithTheInputsColoursAndEscapes)
{
    const std::string text = Rich(18, 4, 16, {{'{', false}, {'\\', true}, {'}', false}, {0xE9, true}, {0x0A, false}});
    const std::string header = RTFHexDump::Header();
    // ASSERT, because the body is cut off by the header's length further down and would mean
    // nothing after another header.
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
    EXPECT_NE(header.find("\\ansicpg1252"), std::string::npos);
    // The empty first entry of the colour table is colour 0, the reader's default. That makes the
    // red entry \cf1, used for input A, and the blue one \cf2, used for input B.
    EXPECT_NE(header.find("{\\colortbl ;\\red200\\green0\\blue0;\\red100\\green100\\blue255;\\red50\\green50\\blue50}"),
              std::string::npos);
    EXPECT_EQ(text.back(), '}');
    // Braces balance when the escaped ones are left out.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In RTF a backslash starts a control word or escapes the next character, so skipping one
        // character is enough to leave out \{ and \} and does no harm to a word such as \cf1.
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0) << i;
    }
    EXPECT_EQ(depth, 0);
    const std::string body = text.substr(header.size());
    // The blank right after \cf0 ends the control word and is not shown. An empty cell therefore
    // has four blanks, of which three show, as wide as "7b " in a filled one.
    EXPECT_EQ(body,
              "00000010 | \\cf0    \\cf0 \\cf0    \\cf0 \\cf1 7b \\cf0 \\cf2 5c \\cf0 "
              "|   \\cf1 \\{\\cf0 \\cf2 \\\\\\cf0 \\par\n"
              "00000014 | \\cf1 7d \\cf0 \\cf2 e9 \\cf0 \\cf1 0a \\cf0 \\cf0    \\cf0 "
              "| \\cf1 \\}\\cf0 \\cf2 .\\cf0 \\cf1 .\\cf0  \\par\n}");
}

TEST(HexDump, DecimalRichCellsAndAnEmptyDocument)
{
    const std::string text = Rich(0, 2, 10, {{0x41, false}});
    // A decimal cell shows three digits and a blank, so the empty cell after it has five blanks,
    // the first of which ends the control word.
    EXPECT_NE(text.find("\\cf1 065 \\cf0 \\cf0     \\cf0 | \\cf1 A\\cf0  \\par\n}"), std::string::npos) << text;
    EXPECT_EQ(Rich(0, 2, 16, {}), std::string(RTFHexDump::Header()) + "}") << "still a whole document";
}

TEST(HexDump, SizeBoundsHoldWhatIsBuilt)
{
    // Start 7 begins inside a row and needs padding. Start 4294967000 has ten decimal digits, more
    // than the eight that addresses are padded to, so its lines are longer; the 200 bytes still
    // end below 2^32.
    for (std::uint32_t start : {0u, 7u, 4294967000u}) {
        for (int radix : {10, 16}) {
            HexDump plain(start, 16, radix, radix);
            RTFHexDump rich(start, 16, radix, radix);
            // The bounds are taken before the first Add, from the number of bytes alone, so they
            // have to hold for whatever values follow.
            const std::uint64_t plainBound = plain.SizeBound(200);
            const std::uint64_t richBound = rich.SizeBound(200);
            for (int i = 0; i < 200; ++i) {
                plain.Add(static_cast<std::uint16_t>(0x80 + i % 128), i % 2 == 1);
                rich.Add(static_cast<std::uint16_t>(0x80 + i % 128), i % 2 == 1);
            }
            EXPECT_LE(plain.Text().size(), plainBound);
            EXPECT_LE(rich.Text().size(), richBound);
        }
    }
}
