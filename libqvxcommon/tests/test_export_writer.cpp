#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/stream/ExportWriter.h"
#include "libqvxcommon/stream/FdExportWriter.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qvx::common;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

namespace {

TEST(ExportWriter, NumbersAndLargeWrites)
{
    StringExportWriter out;
    out.PutUnsigned(18446744073709551615u);
    out.Put(' ');
    out.PutSigned(-42);
    out.Put(' ');
    out.PutHex(0xabc, 6);
    out.Put(' ');
    out.PutNanosecondsAsSeconds(72057594037927935u); // the largest 56-bit time
    std::string big(10000, 'z');
    out.Put(big);
    EXPECT_EQ(out.Text(), "18446744073709551615 -42 000abc 72057594.037927935" + big);
}

TEST(ExportWriter, DecimalDigitsAtEveryLength)
{
    uint64_t value = 1;
    for (int digits = 1; digits <= 20; ++digits) {
        for (uint64_t v : {value, value * 10 - 1 > value ? value * 10 - 1 : value}) {
            StringExportWriter out;
            out.PutUnsigned(v);
            EXPECT_EQ(out.Text(), std::to_string(v));
        }
        if (digits < 20)
            value *= 10;
    }
    const std::pair<uint64_t, int> filled[] = {{5, 9}, {12345, 3}, {7, 1}, {7, 0}, {4294967296u, 12}, {999999999, 9}};
    const char* expected[] = {"000000005", "345", "7", "", "004294967296", "999999999"};
    for (std::size_t i = 0; i < std::size(filled); ++i) {
        StringExportWriter out;
        out.PutZeroFilled(filled[i].first, filled[i].second);
        EXPECT_EQ(out.Text(), expected[i]) << filled[i].first;
    }
    // Every digit position takes every digit: a stride through the nine-digit
    // range that is prime to ten, in each form that writes eight digits at once.
    for (uint64_t v = 0; v < 1000000000u; v += 7919 * 13) {
        StringExportWriter out;
        out.PutUnsigned(v);
        out.Put(' ');
        out.PutNineDigits(static_cast<uint32_t>(v));
        out.Put(' ');
        out.PutZeroFilled(v, 12);
        const std::string digits = std::to_string(v);
        const std::string nine = std::string(9 - digits.size(), '0') + digits;
        ASSERT_EQ(out.Text(), digits + " " + nine + " 000" + nine) << v;
    }
}

// Records the size of every write to the sink.
class ChunkWriter : public ExportWriter {
public:
    explicit ChunkWriter(std::size_t capacity) : ExportWriter(capacity) {}
    std::vector<std::size_t> chunks;

protected:
    bool WriteOut(const char*, std::size_t size) override
    {
        chunks.push_back(size);
        return true;
    }
};

// A put that fits into the buffer is never split between two writes: a record
// stream hands on whole events only.
TEST(ExportWriter, PutsAreNeverSplitBetweenWrites)
{
    ChunkWriter out(100);
    const char event[24] = {};
    for (int i = 0; i < 20; ++i)
        out.PutBytes(event, sizeof event);
    struct Raw {
        char bytes[24];
    } raw{};
    for (int i = 0; i < 20; ++i)
        out.PutRaw(raw);
    out.Flush();
    std::size_t total = 0;
    for (std::size_t chunk : out.chunks) {
        EXPECT_EQ(chunk % 24, 0u) << chunk;
        total += chunk;
    }
    EXPECT_EQ(total, 40u * 24u);
}

class FdWriterTest : public ::testing::Test {
protected:
    TempFolder temp_;
};

// A write that fails on a regular file (here a file size limit, as a full disk)
// cuts the file back to its last whole unit: events after the header block, or
// the rows the caller marked.
TEST_F(FdWriterTest, FailedWriteCutsTheFileBackToTheLastWholeUnit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct Case {
        bool rows;
        uint64_t limit;
        uint64_t kept;
    };
    const Case cases[] = {
        {false, 3072 + 100, 3072 + 96}, // 4 whole events and 4 bytes of the fifth
        {false, 3000, 0}, // inside the header block
        {true, 25, 20}, // rows of 10 bytes
    };
    for (const Case& c : cases) {
        const std::string path = temp_.File("out");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        rlimit limit = saved;
        limit.rlim_cur = c.limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        {
            FdExportWriter out(fd, 1024);
            if (c.rows) {
                out.SetMarkedUnits();
                for (int i = 0; i < 10; ++i) {
                    out.Put("row 12345\n");
                    out.MarkUnitEnd();
                }
            } else {
                out.SetFixedUnits(3072, 24);
                out.PutBytes(std::string(3072, 'h').data(), 3072);
                for (int i = 0; i < 10; ++i)
                    out.PutBytes(std::string(24, 'e').data(), 24);
            }
            EXPECT_FALSE(out.Flush());
            EXPECT_EQ(out.Error(), EFBIG);
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::close(fd);
        EXPECT_EQ(std::filesystem::file_size(path), c.kept) << c.limit;
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

// A pipe whose reader takes nothing: giving up on a stop, the writer sees the
// stop between its waits and gives up, and what went into the pipe is whole
// events: pieces of at most 4080 bytes, each on an event boundary. A writer
// that stays blocked is a failure here, not a hung test: the pipe is then
// drained so that it can end.
TEST(FdWriter, StopWhileThePipeIsFullLeavesWholeEvents)
{
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    ASSERT_FALSE(IsStopRequested());
    bool flushed = true;
    int error = 0;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread writer([&] {
        {
            FdExportWriter out(fds[1]);
            out.SetFixedUnits(3072, 24);
            out.GiveUpOnStop(true);
            out.PutBytes(std::string(3072, 'h').data(), 3072);
            for (int i = 0; i < 1000; ++i)
                out.PutBytes(std::string(24, 'e').data(), 24);
            flushed = out.Flush();
            error = out.Error();
        }
        ::close(fds[1]);
        done.set_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RequestStop();
    const bool gaveUp = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(gaveUp) << "the writer still blocks 10 s after the stop";
    std::string got;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    writer.join();
    ::close(fds[0]);
    if (!gaveUp)
        return;
    EXPECT_FALSE(flushed);
    EXPECT_EQ(error, ECANCELED);
    ASSERT_GE(got.size(), 3072u);
    EXPECT_EQ((got.size() - 3072) % 24, 0u) << got.size();
    EXPECT_LT(got.size(), 3072u + 1000u * 24u);
}

// A reader that is only slow after the stop (a busy machine: it reads again
// half a second later) still gets the whole stream. It comes after the test
// above, which needs the stop not yet requested.
TEST(FdWriter, StopWhileTheReaderIsSlowLosesNothing)
{
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    RequestStop();
    const std::string expected = std::string(3072, 'h') + std::string(24 * 1000, 'e');
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        char buffer[8192];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
    });
    {
        FdExportWriter out(fds[1]);
        out.SetFixedUnits(3072, 24);
        out.GiveUpOnStop(true);
        out.PutLarge(expected.data(), expected.size());
        EXPECT_TRUE(out.Flush()) << "gave up with " << out.Error();
    }
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(got.size(), expected.size());
}

// Otherwise a blocked write waits, and everything arrives in order.
TEST(FdWriter, PipeGetsEverythingInOrder)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += std::string(24, static_cast<char>('a' + i % 26));
    std::string got;
    std::thread reader([&] {
        char buffer[1000];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
    });
    {
        FdExportWriter out(fds[1]);
        EXPECT_TRUE(out.IsPipe());
        out.PutLarge(expected.data(), expected.size());
        EXPECT_TRUE(out.Flush());
    }
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(got, expected);
}

} // namespace
