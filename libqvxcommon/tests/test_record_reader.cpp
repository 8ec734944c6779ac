/*
 * Runs RecordReader over files, a folder and a pipe whose bytes the tests build themselves. The
 * order of calls is the same throughout: open or pass a descriptor, ReadHeader, then Next or Batch
 * until the status is no longer Event, and EndResult to learn how the input ended. ReadHeader also
 * decides whether events are converted from the older layout and prepares the header block that a
 * tool passes on.
 */
#include "libqvxcommon/stream/RecordReader.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qvx::common;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

namespace {

// Fills up with zero bytes to the full header size. A text of 3072 bytes or more would end up
// without a closing zero.
std::string Block(const std::string& text)
{
    std::string block = text;
    block.resize(RecordHeaderSize, '\0');
    return block;
}

LogEvent Event(uint8_t type, uint64_t time, uint16_t data, uint32_t number)
{
    LogEvent e;
    e.SetType(type);
    e.SetTimestamp(time);
    e.SetData(data);
    e.SetNumber(number);
    return e;
}

// Lays the events end to end as in a record file. This relies on sizeof(LogEvent) being the stored
// size of an event.
std::string Bytes(const std::vector<LogEvent>& events)
{
    std::string bytes(events.size() * sizeof(LogEvent), '\0');
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i].CopyTo(&bytes[i * sizeof(LogEvent)]);
    return bytes;
}

// An event of the older layout: microseconds, error code and data bit 8 beside the number.
LogEvent OldEvent(uint64_t microseconds, uint8_t data, bool bit8, uint16_t error, uint32_t number)
{
    LogEvent e;
    e.SetTimestamp(microseconds);
    e.SetData(data);
    // Bit 31 holds data bit 8, bits 29 and 30 the error code, and the rest the number. For bit8
    // set, error 2 and number 5 this gives 0xC0000005. The error must stay below 4 and the number
    // below 2^29, or the fields run into each other.
    e.SetNumber((bit8 ? 1u << 31 : 0u) | uint32_t{error} << 29 | number);
    return e;
}

// Keeps the temporary folder, the descriptor and the reader together for one test. The fixture
// opens the descriptor and closes it, the reader just uses it.
class RecordReaderTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // A reader over a file that holds the bytes.
    RecordReader& Over(const std::string& bytes, std::size_t capacity = RecordReader::kDefaultCapacity)
    {
        WriteFile(temp_.File("in"), bytes);
        fd_ = ::open(temp_.File("in").c_str(), O_RDONLY);
        // Replaces the reader of an earlier call, so a reference obtained from Over before must
        // not be used any more.
        reader_ = std::make_unique<RecordReader>(fd_, capacity);
        return *reader_;
    }
    void TearDown() override
    {
        // The reader goes first, so it does not outlive the descriptor it reads from.
        reader_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::unique_ptr<RecordReader> reader_;
    int fd_ = -1;
};

TEST_F(RecordReaderTest, HeaderAndEventsAsStored)
{
    const std::vector<LogEvent> events = {Event(0, 5, 'a', 0), Event(2, 7, 0, 1)};
    const std::string header = Block("version:7.0.12\nhighres:1\nstarttime:4000000000\nconfigfile:/etc/t.config\n");
    RecordReader& in = Over(header + Bytes(events));
    ASSERT_TRUE(in.ReadHeader().IsOk());
    EXPECT_FALSE(in.ConvertsOldEvents());
    EXPECT_EQ(in.Header().StartTime(), 4000000000u);
    EXPECT_EQ(in.Header().ConfigFile(), "/etc/t.config");
    EXPECT_FALSE(in.HeaderHasNoKnownKey());
    EXPECT_EQ(std::string(in.PassedOnHeader().data(), RecordHeaderSize), header) << "passed on unchanged";
    LogEvent e;
    for (const LogEvent& expected : events) {
        ASSERT_EQ(in.Next(e), RecordReader::Status::Event);
        EXPECT_EQ(e, expected);
    }
    EXPECT_EQ(in.Next(e), RecordReader::Status::End);
    EXPECT_TRUE(in.EndResult().IsOk());
}

// Older-layout events are converted once, also where an event lies across two
// reads of the buffer, and the header passed on says "highres:1".
TEST_F(RecordReaderTest, OlderLayoutIsConvertedOnceAcrossReads)
{
    std::vector<LogEvent> old;
    for (uint32_t n = 0; n < 1000; ++n)
        old.push_back(OldEvent(n * 3, static_cast<uint8_t>(n), n % 3 == 0, static_cast<uint16_t>(n % 4), n));
    // A buffer of 4101 bytes is no multiple of 24: 170 events take 4080 bytes and 21 are left
    // over, so an event gets split where a read ends.
    RecordReader& in = Over(Block("version:7.0.12\r\nhighres:0\r\nsn:Q1\r\n") + Bytes(old), 4096 + 5);
    ASSERT_TRUE(in.ReadHeader().IsOk());
    EXPECT_TRUE(in.ConvertsOldEvents());
    const std::string passed(in.PassedOnHeader().data(), RecordHeaderSize);
    // Just the digit changes, and the line ends stay CRLF. The three lines take 16 + 11 + 7 = 34
    // bytes, so six zeros complete the 40 compared here.
    EXPECT_EQ(passed.substr(0, 40), std::string("version:7.0.12\r\nhighres:1\r\nsn:Q1\r\n") + std::string(6, '\0'));
    const char* data = nullptr;
    std::size_t count = 0;
    uint32_t n = 0;
    while (in.Batch(data, count) == RecordReader::Status::Event) {
        // The number n runs on across batches, as a batch may hold any count of events.
        for (std::size_t i = 0; i < count; ++i, ++n) {
            const LogEvent e = LogEvent::FromBytes(data + i * sizeof(LogEvent));
            EXPECT_EQ(e.Timestamp(), uint64_t{n} * 3000) << n;
            // For n = 300 the low byte is 0x2C and bit 8 is set, which gives 0x12C. The time is
            // 900 microseconds, so 900000 after one conversion; a second one would multiply it by
            // 1000 again.
            EXPECT_EQ(e.Data(), (n % 3 == 0 ? 0x100 : 0) | (n & 0xFF)) << n;
            EXPECT_EQ(e.Error(), n % 4) << n;
            EXPECT_EQ(e.Number(), n) << n;
        }
    }
    // The loop also ends on an error or an early end, so the total is what proves that all events
    // came.
    EXPECT_EQ(n, 1000u);
}

TEST_F(RecordReaderTest, HighresIsAddedWhenTheHeaderHasNone)
{
    RecordReader& in = Over(Block("version:7.0.12\nsn:Q1"));
    ASSERT_TRUE(in.ReadHeader().IsOk());
    // The input text has no final line feed, and the reader has to add one before its own line, or
    // the key would become part of the serial number. Building the string from the pointer stops
    // at the first zero.
    EXPECT_EQ(std::string(in.PassedOnHeader().data()), "version:7.0.12\nsn:Q1\nhighres:1\n");
}

TEST_F(RecordReaderTest, PartialLastEventIsDroppedAndReported)
{
    RecordReader& in = Over(Block("version:7.0.12\nhighres:1\n") + Bytes({Event(0, 1, 1, 0)}) + std::string(10, 'x'));
    ASSERT_TRUE(in.ReadHeader().IsOk());
    LogEvent e;
    EXPECT_EQ(in.Next(e), RecordReader::Status::Event);
    EXPECT_EQ(in.Next(e), RecordReader::Status::Partial);
    // The 10 bytes that do not fill an event are counted in the result, and it is a warning: the
    // events before them remain valid.
    const StreamResult end = in.EndResult();
    EXPECT_EQ(end.status, StreamStatus::PartialEvent);
    EXPECT_EQ(end.bytes, 10u);
    EXPECT_TRUE(end.IsWarning());
}

TEST_F(RecordReaderTest, ShortHeaderSaysHowMuchCame)
{
    // Empty input counts as a short header too, and 3071 is the largest size that is still too
    // short.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, RecordHeaderSize - 1}) {
        RecordReader& in = Over(std::string(size, 'v'));
        const StreamResult r = in.ReadHeader();
        EXPECT_EQ(r.status, StreamStatus::ShortHeader);
        EXPECT_EQ(r.bytes, size);
        EXPECT_NE(StreamResultText(r).find(std::to_string(size) + " bytes"), std::string::npos);
    }
}

// A folder as input is a read error, not an empty input.
TEST_F(RecordReaderTest, FolderIsAReadError)
{
    const int fd = ::open(temp_.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Opening a folder for reading works, and the failure shows at the first read. So it has to
    // surface from ReadHeader, with the system's error code.
    RecordReader in(fd);
    const StreamResult r = in.ReadHeader();
    ::close(fd);
    EXPECT_EQ(r.status, StreamStatus::ReadFailed);
    EXPECT_EQ(r.error, EISDIR);
}

TEST_F(RecordReaderTest, OpenByNameOrDash)
{
    WriteFile(temp_.File("rec.qvxlog"), Block("version:7.0.12\nhighres:1\n"));
    RecordReader in;
    StreamResult r;
    ASSERT_TRUE(in.Open(temp_.File("rec.qvxlog"), r));
    EXPECT_TRUE(in.ReadHeader().IsOk());
    EXPECT_FALSE(in.Open(temp_.File("missing.qvxlog"), r));
    EXPECT_EQ(r.status, StreamStatus::CannotOpen);
    EXPECT_NE(StreamResultText(r).find("missing.qvxlog"), std::string::npos);
    // No file of this name was made, yet opening succeeds. Nothing is read afterwards, as that
    // could wait for input.
    EXPECT_TRUE(in.Open("-", r));
}

// What is no record header is told apart, so the tools can warn; the
// configuration path counts even when the version is not one we know.
TEST_F(RecordReaderTest, HeaderThatIsNone)
{
    struct Case {
        std::string block;
        bool noKey;
        bool noTerminator;
        bool converts;
    };
    // The two lines of the fourth case take 15 + 10 = 25 bytes, so the filler reaches the last
    // byte and no zero is left. Events count as old wherever "highres:1" is not found, even behind
    // garbage.
    const Case cases[] = {
        {std::string(RecordHeaderSize, '\x7f'), true, true, true},
        {Block("garbage\nmore:1\n"), true, false, true},
        {Block("version:1.0\nconfigfile:/x.config\n"), false, false, true},
        {std::string("version:7.0.12\nhighres:1\n") + std::string(RecordHeaderSize - 25, 'y'), false, true, false},
        {Block("version:7.0.12\nhighres:1\n"), false, false, false},
    };
    for (const Case& c : cases) {
        RecordReader& in = Over(c.block);
        // A full block passes whatever it holds. Callers have to ask the questions below to detect
        // a foreign file.
        ASSERT_TRUE(in.ReadHeader().IsOk());
        EXPECT_EQ(in.HeaderHasNoKnownKey(), c.noKey) << c.block.substr(0, 20);
        EXPECT_EQ(in.HeaderHasNoTerminator(), c.noTerminator) << c.block.substr(0, 20);
        EXPECT_EQ(in.ConvertsOldEvents(), c.converts) << c.block.substr(0, 20);
    }
    RecordReader& in = Over(cases[2].block);
    in.ReadHeader();
    EXPECT_EQ(in.Header().ConfigFile(), "/x.config");
}

// The hook runs before a read that would wait, not while input is waiting.
// The hook ends the input; without it, a guard ends it after 10 s, so a
// hook that never runs fails the test instead of hanging it.
TEST(RecordReaderPipe, BeforeWaitRunsOnlyWhenNoInputWaits)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string stream = Block("version:7.0.12\nhighres:1\n") + Bytes({Event(0, 1, 1, 0), Event(0, 2, 2, 1)});
    // The 3120 bytes fit into the buffer of a Linux pipe, so this write returns although nobody is
    // reading yet.
    ASSERT_EQ(::write(fds[1], stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    std::atomic<bool> closed{false};
    auto endInput = [&] {
        // The hook and the guard thread may both get here. The exchange lets one of them close the
        // descriptor, since a second close could hit a number that is in use again.
        if (!closed.exchange(true))
            ::close(fds[1]);
    };
    std::promise<void> hooked;
    std::thread guard([&, ran = hooked.get_future()] {
        ran.wait_for(std::chrono::seconds(10));
        endInput();
    });
    int waits = 0;
    RecordReader in(fds[0]);
    in.SetBeforeWait([&] {
        // A promise can be fulfilled once; a second set_value would throw.
        if (++waits == 1)
            hooked.set_value();
        // Closing the write end turns the read that would have waited into an end of input.
        endInput();
    });
    ASSERT_TRUE(in.ReadHeader().IsOk());
    LogEvent e;
    EXPECT_EQ(in.Next(e), RecordReader::Status::Event);
    EXPECT_EQ(in.Next(e), RecordReader::Status::Event);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(in.Next(e), RecordReader::Status::End);
    EXPECT_EQ(waits, 1);
    // If the hook did not run, this releases the guard, so that the join does not sit out its 10
    // seconds.
    if (waits == 0)
        hooked.set_value();
    // The guard uses local variables by reference and must be finished before they go.
    guard.join();
    ::close(fds[0]);
}

} // namespace
