// The event view's CSV export over a record of the test server: the file is
// read back by Python's csv module, the reader our users' scripts use.
#include "views/event/core/CsvExport.h"
#include "export/ExportColumns.h"

#include "libqvxcommon/testing/CsvReadBack.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qvx::app;
using namespace qvx::app::eventview;
using qvx::testsupport::MakeEvent;
using Rows = std::vector<std::vector<std::string>>;

namespace {

using qvx::testing::NoListening;

// Opened in binary mode so that CR LF reaches the checks unchanged on every platform. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own folder, test server and target path. The member order matters: path_ is
// initialised from folder_, so folder_ has to be declared before it.
class CsvExport : public ::testing::Test {
protected:
    CsvExport() : server_(NoListening()) {}

    qvx::common::LogInfo& Info() { return server_.Info(); }
    CsvExportResult Export(uint32_t first, uint32_t last, const std::vector<std::string>& titles,
                           const SaveProgress& progress = {}, bool selection = true)
    {
        return ExportSelection(server_.Events(), Info(), selection, first, last, titles, path_, progress);
    }
    Rows ReadBack()
    {
        std::string error;
        auto rows = qvx::testsupport::ReadCsvWithPython(path_, &error);
        EXPECT_TRUE(rows.has_value()) << error;
        // A failed read is recorded by the EXPECT above, which does not stop the test; the empty
        // Rows then lets the caller's comparison fail rather than throw.
        return rows.value_or(Rows{});
    }

    qvx::testsupport::TempFolder folder_;
    qvx::testing::TestServer server_;
    std::string path_ = folder_.File("log.csv");
};

TEST_F(CsvExport, EveryColumnReadsBackWithQuotesAndCommasIntact)
{
    // The name holds both a quote and a comma, so the title, the level list and the alteration
    // text all need CSV quoting to survive the reading back.
    server_.SetSignalName(4, "R\"T,S");
    server_.SetSignalName(5, "R\"T,S"); // two lines of one name: the title is the first line's
    server_.Append(MakeEvent(0, 104166, 'A'));
    server_.Append(MakeEvent(1, 208332, 0x22, 0, 0, 0, 1)); // a quote, with a framing error
    server_.Append(MakeEvent(2, 300000, 0, 0x00, 0x10)); // line 4 becomes valid, high
    server_.Append(MakeEvent(6, 350000)); // a fifo overrun: no row
    server_.Append(MakeEvent(0, 400000, 0x10A)); // 9 bits: LF in the low byte
    server_.Append(MakeEvent(1, 500000, ',', 0x10, 0x10));

    std::vector<std::string> titles = GetExportColumnNames(LineNamesOf(Info()));
    ASSERT_EQ(titles.size(), 19u);
    EXPECT_EQ(titles[15], "*R\"T,S");
    // Puts "Alteration", index 9 until now, at the front, so the checks below have to find their
    // fields by title.
    std::rotate(titles.begin(), titles.begin() + 9, titles.end()); // any order the user chose
    const CsvExportResult result = Export(0, 5, titles);
    ASSERT_TRUE(result.IsSaved()) << result.error;
    EXPECT_EQ(result.rows, 5u);

    const std::string bytes = ReadFile(path_);
    EXPECT_EQ(bytes.find(",\r\n"), std::string::npos) << "no separator after the last field";
    std::size_t lineEnds = 0;
    for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; ++at, ++lineEnds)
        EXPECT_EQ(bytes[at - 1], '\r') << "CR LF ends every line, the header too";
    // The header and five rows. The data byte 0x0A of the 9-bit event must appear as the text
    // 'LF', or it would add a line end here.
    EXPECT_EQ(lineEnds, 6u) << "no LF inside a field either";

    const Rows rows = ReadBack();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], titles);
    auto column = [&](const std::string& title) {
        return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
    };
    // An ASSERT, because the lookups below index into the rows and need every field to be there.
    for (std::size_t r = 1; r < rows.size(); ++r)
        ASSERT_EQ(rows[r].size(), titles.size()) << "row " << r;
    // Event numbers: the marker (3) has no row.
    std::vector<std::string> numbers;
    for (std::size_t r = 1; r < rows.size(); ++r)
        numbers.push_back(rows[r][column("Number")]);
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2", "4", "5"}));
    // The blank at the end stays when there is no error; in the next row "!Frame" follows it.
    EXPECT_EQ(rows[1][column("Alteration")], "65 0x41 'A' ");
    EXPECT_EQ(rows[2][column("Alteration")], "34 0x22 '\"' !Frame");
    EXPECT_EQ(rows[2][column("Error")], "F");
    EXPECT_EQ(rows[3][column("Alteration")], "+R\"T,S");
    EXPECT_EQ(rows[4][column("Alteration")], "266 0x10A 'LF' ");
    EXPECT_EQ(rows[4][column("Data")], "266");
    EXPECT_EQ(rows[5][column("Alteration")], "44 0x2C ',' ");
    // Only bit 4 is set in the valid byte of that event, so one entry alone carries "^", although
    // two lines share the name.
    EXPECT_EQ(rows[3][column("SignalLevels")], "--DCD,--TxD,--RxD,--DSR,-^R\"T,S,--R\"T,S,--RTS,--RI");
    EXPECT_EQ(rows[3][column("*R\"T,S")], "1");
    // The last event sets bit 4 in both of its line bytes, while row 3 had the level bit clear and
    // the valid bit set, which reads "1".
    EXPECT_EQ(rows[5][column("*R\"T,S")], "-1");
    // The first row measures from 0; dt last from any event, dt same type from the last of its type.
    EXPECT_EQ(rows[1][column("dt last(s)")], "0.000104166s");
    EXPECT_EQ(rows[1][column("dt same type(s)")], "0.000104166s");
    // 400000 - 300000 = 100000 ns; counted from the overrun at 350000 it would be 50000.
    EXPECT_EQ(rows[4][column("dt last(s)")], "0.000100000s") << "from the line state, not the marker";
    // 400000 - 104166 = 295834 ns, as event 0 is the last one before it with type 0.
    EXPECT_EQ(rows[4][column("dt same type(s)")], "0.000295834s") << "from event 0";
    EXPECT_EQ(rows[2][column("Time(s)")], "0.000208332");
    EXPECT_EQ(rows[2][column("Type(Event)")], "B");
    EXPECT_EQ(rows[1][column("DateTime")], "2023-11-14 22:13:20+000104166s");
}

TEST_F(CsvExport, SelectionsOfEveryShape)
{
    // Data 'a' to 'e' is 97 to 101, so the row of event 4 reads "101" in the table below.
    for (int i = 0; i < 5; ++i)
        server_.Append(MakeEvent(0, 1000 * (i + 1), static_cast<uint16_t>('a' + i)));
    struct Case {
        const char* what;
        bool selection;
        uint32_t first, last;
        std::vector<std::string> titles;
        Rows rows;
    };
    // The expected rows include the header. Unknown titles stay in the header but give no field in
    // the data rows, which are then shorter than the header. The case without titles has to stay
    // last, because the check after the loop looks at the file it leaves.
    const Case cases[] = {
        {"no selection: the header alone", false, 0, 0, {"Number", "Data"}, {{"Number", "Data"}}},
        {"bottom up: ascending rows", true, 3, 1, {"Number"}, {{"Number"}, {"1"}, {"2"}, {"3"}}},
        {"one row", true, 4, 4, {"Data"}, {{"Data"}, {"101"}}},
        {"past the end of a shrunk record", true, 3, 9, {"Number"}, {{"Number"}, {"3"}, {"4"}}},
        {"titles that are no column add nothing",
         true,
         0,
         0,
         {"Nonsense", "Number", "*Gone"},
         {{"Nonsense", "Number", "*Gone"}, {"0"}}},
        {"no titles: empty lines", true, 0, 1, {}, {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvExportResult result = Export(c.first, c.last, c.titles, {}, c.selection);
        ASSERT_TRUE(result.IsSaved()) << result.error;
        EXPECT_EQ(ReadBack(), c.rows);
    }
    // One line end each for the header and rows 0 and 1, checked in the raw bytes.
    EXPECT_EQ(ReadFile(path_), "\r\n\r\n\r\n");
}

TEST_F(CsvExport, AnAbortAResetOrAWriteErrorLeaveTheOldFile)
{
    for (int i = 0; i < 3000; ++i)
        server_.Append(MakeEvent(0, 1000 * (i + 1), 0x41));
    std::ofstream(path_, std::ios::binary) << "old";
    const std::vector<std::string> titles = GetExportColumnNames(LineNamesOf(Info()));

    // The callback refuses at its first call, so the export has to give up and keep the old
    // content.
    EXPECT_EQ(Export(0, 2999, titles, [](uint64_t, uint64_t) { return false; }).status,
              CsvExportResult::Status::Aborted);
    EXPECT_EQ(ReadFile(path_), "old");

    // Here the callback agrees to go on, so the export itself has to notice the reset. It reports
    // Aborted, whereas SaveSelection reports Failed for rows that are gone.
    EXPECT_EQ(Export(0, 2999, titles,
                     [&](uint64_t done, uint64_t) {
                         if (done == 0)
                             server_.Info().ResetRecordInfo();
                         return true;
                     })
                  .status,
              CsvExportResult::Status::Aborted);
    EXPECT_EQ(ReadFile(path_), "old");

    // A full disk, as a file size limit gives it: the writer's error is told.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered, since a process may raise that again up to the hard limit.
    // With SIGXFSZ ignored, a write beyond 65536 bytes fails with an error instead of ending the
    // process; 3000 rows get there at 22 bytes each.
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const CsvExportResult full = Export(0, 2999, titles);
    // Restored before any check, because the limit holds for the whole process and would also hit
    // later tests and output sent to a file.
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(full.status, CsvExportResult::Status::Failed);
    EXPECT_FALSE(full.error.empty());
    EXPECT_EQ(ReadFile(path_), "old");

    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left";

    // The parent folder does not exist, so the target cannot be created and the failure must come
    // back as a result.
    const CsvExportResult nowhere =
        ExportSelection(server_.Events(), Info(), true, 0, 1, titles, folder_.File("no/such/x.csv"));
    EXPECT_EQ(nowhere.status, CsvExportResult::Status::Failed);
}

TEST_F(CsvExport, TheColumnTitlesMapToTheirColumns)
{
    const std::array<std::string, 8> names = {"A1", "B2", "C3", "D4", "E5", "F6", "G7", "A1"};
    const std::vector<std::string> titles = GetExportColumnNames(names);
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 11),
              (std::vector<std::string>{"Number", "Type(Event)", "Time(s)", "Data", "Data/State", "Error", "dt last(s)",
                                        "dt same type(s)", "DateTime", "Alteration", "SignalLevels"}));
    EXPECT_EQ(titles.back(), "*A1");
    ExportFormat format(",");
    // Of the five titles, "data" differs in case and "*H8" names no line, so three items remain,
    // in the order of the titles.
    BuildExportItems(format, {"*A1", "*G7", "Data", "data", "*H8"}, names);
    ASSERT_EQ(format.Items().size(), 3u) << "titles compare exactly";
    // Line() counts from 1: "A1" at index 0 gives 1 and "G7" at index 6 gives 7. The cast to a
    // reference throws std::bad_cast if the item has another type, which fails the test.
    EXPECT_EQ(dynamic_cast<const qvx::app::ExportObjectSignalState&>(*format.Items()[0]).Line(), 1)
        << "two lines of one name: the first";
    EXPECT_EQ(dynamic_cast<const qvx::app::ExportObjectSignalState&>(*format.Items()[1]).Line(), 7);
    EXPECT_EQ(dynamic_cast<const qvx::app::ExportObjectData&>(*format.Items()[2]).Flags(), 5);
}

} // namespace
