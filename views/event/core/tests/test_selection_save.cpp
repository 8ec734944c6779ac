/*
 * Saves ranges of a small recorded event list with SaveSelection, then reads the files back and
 * compares header and events with the record. The fixture fills a TestServer with the same seven
 * events before each test, and the expected event numbers and line states follow from that list.
 * The written files are checked through ParseStream, through RecordReader and by piping one into
 * qvx_format. Further tests cover aborted and failed saves, which must leave an older file as it
 * was, and a header whose region names are too long to fit.
 */
#include "libqvxcommon/stream/RecordReader.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/event/core/SelectionSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace qvx::app::eventview;
using qvx::common::LogEvent;
using qvx::testing::TestServer;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using Status = SelectionSaveResult::Status;

namespace {

// 0 line DCD up  1 A 'a'  2 line CTS up  3 B 'b'  4 A 0x10A  5 gap  6 line
struct Recorded : ::testing::Test {
    // gtest builds a new fixture for each test, so a test may write files or count them without
    // regard to the tests before it.
    TestServer server;
    TempFolder folder;

    void SetUp() override
    {
        server.Info().SetInitialLineState(0x21, 0x00);
        server.AppendLineState(0x21, 0x01, 1000);
        server.AppendData(0, 'a', 2000, 0x21, 0x01);
        server.AppendLineState(0x21, 0x21, 3000);
        server.AppendData(1, 'b', 4000, 0x21, 0x21);
        server.AppendData(0, 0x10A, 5000, 0x21, 0x21);
        LogEvent gap;
        gap.SetType(qvx::common::EventGap);
        gap.SetTimestamp(6000);
        gap.SetData(3);
        gap.SetValidState(0x21); // every event carries the line state of its time
        gap.SetLogicState(0x21);
        server.Append(gap);
        server.AppendLineState(0x20, 0x20, 7000);
    }

    qvx::testsupport::RecordStream Saved(const std::string& path)
    {
        return qvx::testsupport::ParseStream(ReadFile(path));
    }
};

// Counts the entries directly in folder whatever their names, so a leftover temporary file shows
// up without the test knowing what it would be called.
std::size_t FilesIn(const std::string& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST_F(Recorded, ASelectionSavesWithTheLineStateBeforeItAsTheHeaders)
{
    struct Case {
        std::uint32_t first, last;
        int lls, vls;
        std::vector<std::uint32_t> numbers;
    };
    // The header state is that of the event just before the lower end. For {3, 1} the lower end is
    // 1, so event 0 supplies Lls 0x01 (DCD up, CTS not yet) and events 1, 2 and 3 are saved.
    const Case cases[] = {
        {0, 6, 0x00, 0x21, {0, 1, 2, 3, 4, 5, 6}}, // the initial line state
        {3, 1, 0x01, 0x21, {1, 2, 3}}, // selected upwards: saved in ascending order
        {3, 5, 0x21, 0x21, {3, 4, 5}},
        {6, 6, 0x21, 0x21, {6}},
    };
    for (const Case& c : cases) {
        // Each case writes to the same path, so from the second case on the save also has to
        // replace an existing file completely.
        const std::string path = folder.File("sel.qvxlog");
        const SelectionSaveResult result = SaveSelection(server.Events(), server.Info(), c.first, c.last, path);
        ASSERT_TRUE(result.IsSaved()) << result.error;
        EXPECT_EQ(result.events, c.numbers.size());
        EXPECT_FALSE(result.namesShortened);
        const auto saved = Saved(path);
        ASSERT_TRUE(saved.headerOk);
        EXPECT_EQ(saved.header.Lls(), c.lls) << c.first;
        EXPECT_EQ(saved.header.Vls(), c.vls) << c.first;
        EXPECT_EQ(saved.header.HighRes(), 1);
        EXPECT_EQ(saved.header.StartTime(), 1700000000u);
        // Must stop the test on a mismatch, since the loop below indexes saved.events by the
        // expected count.
        ASSERT_EQ(saved.events.size(), c.numbers.size());
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(saved.events[i], *server.Events().At(c.numbers[i])) << "the event as the record holds it";
        EXPECT_EQ(saved.trailingBytes, 0u);
    }
}

TEST_F(Recorded, TheSavedFileIsARecordThatTheStreamToolsRead)
{
    const std::string path = folder.File("sel.qvxlog");
    ASSERT_TRUE(SaveSelection(server.Events(), server.Info(), 2, 4, path).IsSaved());
    qvx::common::RecordReader reader;
    qvx::common::StreamResult opened;
    ASSERT_TRUE(reader.Open(path, opened));
    ASSERT_TRUE(reader.ReadHeader().IsOk());
    EXPECT_FALSE(reader.ConvertsOldEvents());
    LogEvent e;
    int n = 0;
    // The loop ends on any status other than Event, so the count alone cannot tell a proper end
    // from a read error; EndResult is checked for that.
    while (reader.Next(e) == qvx::common::RecordReader::Status::Event)
        ++n;
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(reader.EndResult().IsOk());

    qvx::testsupport::Sandbox sandbox;
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = true;
    qvx::testsupport::Process format(sandbox, "qvx_format", {"-F", "P#009a"}, options);
    format.WriteStdin(ReadFile(path));
    // Closing the pipe gives the tool its end of input. It has to come before Wait, or a tool that
    // reads to the end would never exit.
    format.CloseStdin();
    ASSERT_EQ(format.Wait(), 0) << format.ErrorText();
    const std::string out = format.Output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    EXPECT_EQ(out.find("2\t"), 0u) << out;
    // Event 4 prints the whole nine-bit value, 0x10A or 266, while the name LF belongs to its low
    // byte 0x0A.
    EXPECT_NE(out.find("\n3\t\"98 0x62 'b' \"\n4\t\"266 0x10A 'LF' \"\n"), std::string::npos) << out;
}

TEST_F(Recorded, AbortAndFailureLeaveNoFileAndAnOldFileIntact)
{
    const std::string old = folder.Write("old.qvxlog", "the older file");
    int calls = 0;
    // Returning false from the callback aborts the save; a count of 1 shows that it is not called
    // again afterwards.
    SelectionSaveResult r = SaveSelection(server.Events(), server.Info(), 0, 6, old, [&](std::uint64_t, std::uint64_t) {
        ++calls;
        return false;
    });
    EXPECT_EQ(r.status, Status::Aborted);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadFile(old), "the older file");

    // The last event is number 6, so 9 lies outside. The save fails as a whole instead of writing
    // events 4 to 6.
    r = SaveSelection(server.Events(), server.Info(), 4, 9, old);
    EXPECT_EQ(r.status, Status::Failed) << "the selection reaches past the record";
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(ReadFile(old), "the older file");

    r = SaveSelection(server.Events(), server.Info(), 0, 1, folder.File("none/sel.qvxlog"));
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_NE(r.error.find("none"), std::string::npos) << r.error;
    // Only old.qvxlog may be left, which covers all three unsuccessful saves above.
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "no temporary file stays behind";
}

TEST_F(Recorded, RegionNamesThatDoNotFitAreShortenedAndSaid)
{
    // Eight names at their limit and long serial and firmware texts overflow the block.
    qvx::common::RecordHeader header;
    ASSERT_TRUE(SelectionHeader(server.Events(), server.Info(), 1, header));
    EXPECT_EQ(header.Lls(), 0x01);
    for (int i = 0; i < 8; ++i) {
        qvx::common::Region region{};
        // The start differs for each region, so the check after reading shows that every region
        // came back in its own slot with its number unharmed.
        region.Set(INT64_MIN + i, INT64_MAX - i, 1);
        ASSERT_TRUE(region.SetName(std::string(254, static_cast<char>('a' + i))));
        ASSERT_TRUE(header.SetRegion(i, region));
    }
    ASSERT_TRUE(header.SetFirmware(std::string(254, 'f')));
    ASSERT_TRUE(header.SetSerialNumber(std::string(254, 's')));
    const std::string path = folder.File("regions.qvxlog");
    const SelectionSaveResult r = SaveSelection(server.Events(), header, 1, 2, path);
    ASSERT_TRUE(r.IsSaved()) << r.error;
    EXPECT_TRUE(r.namesShortened);
    const auto saved = Saved(path);
    ASSERT_TRUE(saved.headerOk);
    EXPECT_EQ(saved.header.Lls(), 0x01);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(saved.header.Region(i).Start(), INT64_MIN + i);
        // A name must come back cut but not dropped: between 1 and 253 of its 254 characters.
        EXPECT_FALSE(saved.header.Region(i).Name().empty());
        EXPECT_LT(saved.header.Region(i).Name().size(), 254u);
    }
    EXPECT_EQ(saved.events.size(), 2u);
    EXPECT_FALSE(SaveSelection(server.Events(), server.Info(), 0, 1, path).namesShortened)
        << "the record's own header fits";
}
