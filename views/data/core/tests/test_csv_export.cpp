/*
 * Checks the CSV export from the text of a cell up to the finished file. CsvRowFormat is tested
 * alone first, for cell formats, header quoting and column mapping. Export then runs a real
 * ExportThread over a TestServer's record and collects its messages and the file's bytes. That
 * file is compared with a stored one and read back with Python, and further runs cover a single
 * view and a stop.
 */
#include "libqvxcommon/testing/CsvReadBack.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/ExportThread.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qvx::app::dataview;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

constexpr std::int32_t kStart = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr std::uint64_t kMs = 1000000;

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the line ends as written, so the comparison with the stored file covers
    // them. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Signal names that break a row written by name or without quotes: one like
// a fixed column, one with a comma and quotes (twice), an empty one.
std::vector<std::string> HostileNames()
{
    return {"Data", "RTS,\"x\"", "", "RTS,\"x\"", "L4", "L5", "L6", "L7"};
}

struct Exported {
    std::vector<JobMessage> messages;
    std::string text;
};

// Runs one export to its end. The callback adds to the messages on the job's thread without a
// lock, so they may be read only after Join.
Exported Export(TestServer& server, const std::string& path, const LogEvent& first, const LogEvent& last, int view,
                const CsvRowFormat& format, bool stopAtFirstProgress = false)
{
    Exported out;
    // The callback needs the thread object whose constructor it is passed to, so it goes through
    // this pointer, which must be set before Run.
    ExportThread* job = nullptr;
    ExportThread thread(path, server.Events(), first, last, view, format, 2, [&](const JobMessage& m) {
        if (stopAtFirstProgress && m.kind == JobMessage::Kind::Progress)
            job->RequestStop();
        out.messages.push_back(m);
    });
    job = &thread;
    thread.Run();
    thread.Join();
    out.text = ReadFile(path);
    return out;
}

} // namespace

// The character form puts its text in single quotes and drops the ninth bit, so 0x10A gives 'LF'.
// Hex and decimal keep that bit: 0x1FF stays whole and 0x141 gives 321.
TEST(CsvRowFormat, CellsFollowTheDataAndAddressFormats)
{
    CsvRowFormat format(kStart, 0, HostileNames());
    LogEvent e;
    e.SetType(qvx::common::EventDataA);
    e.SetData(0x41);
    e.SetViewIndex(1, 70000);
    struct Case {
        int dataFormat;
        std::uint16_t value;
        std::string cell;
    } cases[] = {
        {2, 0x41, "'A'"},
        {1, 0x41, "065"},
        {0, 0x41, "0x041"},
        {0, 0x1FF, "0x1FF"},
        {1, 0x141, "321"},
        // Raw control bytes and separators never reach the file as they are.
        {2, 0x0A, "'LF'"},
        {2, 0x10A, "'LF'"},
        {2, 0x00, "'NUL'"},
        {2, 0x7F, "'.'"},
        {2, ',', "','"},
        {2, '"', "'\"'"},
        {2, 0xE4, "'\xC3\xA4'"},
    };
    for (const Case& c : cases) {
        format.SetDataFormat(c.dataFormat);
        e.SetData(c.value);
        EXPECT_EQ(format.CellText(3, e), c.cell) << c.dataFormat << " " << c.value;
    }
    format.SetAddressFormat(AddressFormat(false));
    // 70000 is 0x11170, written as its high and low 16 bits with a colon between them.
    EXPECT_EQ(format.CellText(1, e), "0001:1170");
    format.SetAddressFormat(AddressFormat(true));
    EXPECT_EQ(format.CellText(1, e), "00070000");
    // The seven fixed columns are 0 to 6 and the eight line names follow as 7 to 14, so 15 and -1
    // are outside and give an empty name.
    EXPECT_EQ(format.GetColumnName(7), "Data");
    EXPECT_EQ(format.GetColumnName(15), "");
    EXPECT_EQ(format.GetColumnName(-1), "");
}

TEST(CsvRowFormat, EveryLineHasAFieldPerHeaderNameWhateverTheNames)
{
    CsvRowFormat format(kStart, 2, HostileNames());
    // "Data" twice: the fixed column first, then line 1; the quoted name and
    // the empty name each take their own column; a name not offered stays empty.
    format.MapExportList({"Data", "RTS,\"x\"", "", "data", "RTS,\"x\"", "nothing"});
    // Header names are put in quotes and a quote inside a name is doubled, so the comma in a name
    // does not split its field.
    EXPECT_EQ(format.HeaderText(), "\"Data\",\"RTS,\"\"x\"\"\",\"\",\"data\",\"RTS,\"\"x\"\"\",\"nothing\"\n");
    LogEvent e;
    e.SetType(qvx::common::EventDataB);
    e.SetData(',');
    e.SetValidState(0x0F);
    // 0x0A is binary 1010: of the four lines marked valid, the second and fourth are set.
    e.SetLogicState(0x0A);
    format.SetDataFormat(2);
    // Data, line 2 (bit 1 set: -1), line 3 (+1), line 1 (bit 0 clear: +1), line 4 (-1), none.
    EXPECT_EQ(format.RowText(e), "\"','\",-1,+1,+1,-1,\n");
    LogEvent none;
    none.SetType(qvx::common::EventNone);
    // An event of type none gives no text at all, not even a line end, so it leaves no blank row.
    EXPECT_EQ(format.RowText(none), "");
    // The column map by output position, as the dialog's positions give it.
    CsvRowFormat byPosition(kStart, 2, HostileNames());
    // Fixed column 2 goes to output place 0 and column 4 to place 1, so the row holds the input
    // and then the error letter.
    byPosition.SetHeaderNames({"Input", "Error"});
    byPosition.MapColumn(2, 0);
    byPosition.MapColumn(4, 1);
    byPosition.MapColumn(9, 99); // outside: nothing
    e.SetError(2);
    EXPECT_EQ(byPosition.RowText(e), "B,P\n");
}

TEST(ExportThread, WritesTheGoldenFileThatPythonReadsBack)
{
    TestServer server;
    qvx::testsupport::TempFolder folder;
    server.AppendData(1, 'x', 1 * kMs); // another input's byte before the selection
    const LogEvent first = server.AppendData(0, 'A', 1500 * kMs, 0x01, 0x01);
    server.AppendData(1, ',', 2000 * kMs, 0x03, 0x02);
    LogEvent gap;
    gap.SetType(EventGap);
    gap.SetTimestamp(2500 * kMs);
    server.Append(gap);
    server.AppendData(0, 0x10A, 3000 * kMs);
    // One nanosecond after the event before it, a step that times with fewer than nine decimals
    // would lose.
    server.AppendData(0, 0x7F, 3000 * kMs + 1);
    LogEvent quote;
    quote.SetType(qvx::common::EventDataA);
    quote.SetData('"');
    quote.SetError(1);
    // 86400000 ms is one day, so this row's date is the day after kStart at the same time of day.
    quote.SetTimestamp(86400000 * kMs);
    server.Append(quote);
    const LogEvent last = server.AppendData(1, 0xE4, 86400001 * kMs);
    server.AppendData(0, 'z', 86400002 * kMs); // after the selection
    CsvRowFormat format(kStart, 2, HostileNames());
    format.SetDataFormat(2);
    format.MapExportList(format.GetColumnNames());
    const std::string path = folder.Path() + "/data.csv";
    const Exported exported = Export(server, path, first, last, 2, format);
    ASSERT_FALSE(exported.messages.empty());
    EXPECT_EQ(exported.messages.back().kind, JobMessage::Kind::Finished);
    for (const JobMessage& m : exported.messages)
        EXPECT_NE(m.kind, JobMessage::Kind::Failure) << m.error;
    // The byte comparison fixes the exact format; the read with Python then shows that a separate
    // CSV reader splits the rows as meant.
    EXPECT_EQ(exported.text, ReadFile(qvx::testsupport::SourceFolder() + "/views/data/core/tests/data/export.csv"));
    std::string error;
    const auto rows = qvx::testsupport::ReadCsvWithPython(path, &error);
    ASSERT_TRUE(rows) << error;
    ASSERT_EQ(rows->size(), 8u) << "the header and seven events";
    for (const auto& row : *rows)
        EXPECT_EQ(row.size(), 15u) << "every row as long as the header";
    EXPECT_EQ((*rows)[0][8], "RTS,\"x\"");
    EXPECT_EQ((*rows)[1][3], "'A'") << "the first row is the selection's first byte";
    EXPECT_EQ((*rows)[1][5], "1.500000000s") << "the first dt counts from zero";
    EXPECT_EQ((*rows)[2][3], "','");
    EXPECT_EQ((*rows)[3][2], "") << "a gap marker has no input";
    EXPECT_EQ((*rows)[4][3], "'LF'");
    EXPECT_EQ((*rows)[6][4], "F");
    EXPECT_EQ((*rows)[6][6], "2023-11-15 22:13:20");

    // In view A the other input's ends give no line (the gap marker does);
    // a stop keeps no file.
    const Exported viewA = Export(server, path, server.Events().At(0)[0], last, 0, format);
    // The header and five events: 'A', the gap marker, 0x10A, 0x7F and the quote. The three bytes
    // of input B, two of them the ends of the range, give no line.
    EXPECT_EQ(std::count(viewA.text.begin(), viewA.text.end(), '\n'), 1 + 5);
    // The range starts at the byte of input B at 1 ms, yet the first row is that of 'A' at 1.5 s.
    EXPECT_EQ(viewA.text.substr(viewA.text.find('\n') + 1, 13), "1.500000000s,");
    const std::string stoppedPath = folder.Path() + "/stopped.csv";
    const Exported stopped = Export(server, stoppedPath, first, last, 2, format, true);
    // The stop is requested inside the first progress message, on the job's own thread, so the
    // outcome does not depend on timing between threads.
    EXPECT_TRUE(stopped.messages.back().stopped);
    EXPECT_FALSE(std::ifstream(stoppedPath).good());
}
