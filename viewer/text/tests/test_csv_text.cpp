/*
 * Checks the CSV writers twice over one table of fields: first against the expected text, then by
 * writing a file and reading it back with Python. The second pass shows that both the quoted and
 * the bare form give the original field again.
 */
#include "viewer/text/CsvText.h"

#include "libqvxcommon/testing/CsvReadBack.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qvx::app;

namespace {

struct QuoteCase {
    std::string field;
    std::string quoted; // always quoted
    std::string minimal; // quoted only when it must be
};

// In the minimal form a blank, an apostrophe, a sign or a UTF-8 character does not call for
// quotes; a comma, a double quote or a line end does. A single quote character becomes four: two
// around the field and the doubled one inside.
const QuoteCase kCases[] = {
    {"", "\"\"", ""},
    {"65 0x41 'A' ", "\"65 0x41 'A' \"", "65 0x41 'A' "},
    {"\"", "\"\"\"\"", "\"\"\"\""}, // a data byte 0x22 on its own
    {"34 0x22 '\"' ", "\"34 0x22 '\"\"' \"", "\"34 0x22 '\"\"' \""},
    {"a,b", "\"a,b\"", "\"a,b\""},
    {"\"\"x\"\"", "\"\"\"\"\"x\"\"\"\"\"", "\"\"\"\"\"x\"\"\"\"\""},
    {"line\r\nnext", "\"line\r\nnext\"", "\"line\r\nnext\""},
    {"\xC3\xA4 \xE2\x82\xAC", "\"\xC3\xA4 \xE2\x82\xAC\"", "\xC3\xA4 \xE2\x82\xAC"},
    {"+RTS -CTS", "\"+RTS -CTS\"", "+RTS -CTS"},
};

TEST(CsvText, FieldsAreQuotedWithTheirQuotesDoubled)
{
    for (const QuoteCase& c : kCases) {
        EXPECT_EQ(QuoteCsvField(c.field), c.quoted) << c.field;
        // Starts with a text already there, to show that the field is appended and nothing is
        // overwritten.
        std::string minimal = "x";
        AppendCsvField(minimal, c.field);
        EXPECT_EQ(minimal, "x" + c.minimal) << c.field;
    }
    // Only the separator in use counts: with ';' a comma may stand bare.
    EXPECT_TRUE(CsvFieldNeedsQuotes("a;b", ';'));
    EXPECT_FALSE(CsvFieldNeedsQuotes("a,b", ';'));
}

TEST(CsvText, AHeaderJoinsQuotedNamesWithCommas)
{
    EXPECT_EQ(JoinQuotedNames({}), "");
    EXPECT_EQ(JoinQuotedNames({"Number"}), "\"Number\"");
    EXPECT_EQ(JoinQuotedNames({"Number", "*R\"S,T", ""}), "\"Number\",\"*R\"\"S,T\",\"\"");
}

// What the functions write reads back, field for field, in the reader our
// users' scripts use; a row of one empty field stays one field.
TEST(CsvText, EveryFieldReadsBackIntactInPythonsReader)
{
    qvx::testsupport::TempFolder folder;
    const std::string path = folder.File("fields.csv");
    std::vector<std::vector<std::string>> rows;
    {
        // Binary mode keeps the CR LF inside a field as written. The block closes the stream,
        // which flushes the file before Python opens it.
        std::ofstream out(path, std::ios::binary);
        for (const QuoteCase& c : kCases) {
            std::string quoted, minimal;
            AppendQuotedCsvField(quoted, c.field);
            AppendCsvField(minimal, c.field);
            out << quoted << "," << minimal << ",tail\r\n";
            rows.push_back({c.field, c.field, "tail"});
        }
        // The empty field is quoted because a bare empty line would read as a row without fields.
        out << "\"\"\r\n";
        rows.push_back({""});
    }
    std::string error;
    auto read = qvx::testsupport::ReadCsvWithPython(path, &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(*read, rows);
}

} // namespace
