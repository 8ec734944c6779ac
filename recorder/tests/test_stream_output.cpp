/*
 * Tests the buffered output that recordings are written through, to a file or to standard output.
 * Small writes collect in a buffer, so an error of the target may show only at Flush or Close, and
 * once it has happened the later calls fail as well. The tests compare file contents after Close,
 * check how names are chosen when a file already exists, and provoke failures with a full device
 * and a broken pipe.
 */
#include "recorder/StreamOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace qvx::app;
namespace fs = std::filesystem;

namespace {

class StreamOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together give each test a folder of its own, even when several
        // runs share the temporary folder.
        dir = fs::temp_directory_path() /
            ("qvx_stream_output_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // gtest calls this after a failed ASSERT too, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(dir); }

    static std::string Slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

TEST_F(StreamOutputTest, WritesWholeBlocksToTheFile)
{
    const auto path = dir / "out.qvxlog";
    std::string expected;
    {
        StreamOutput out;
        ASSERT_TRUE(out.OpenFile(path.string(), false));
        // 20000 pieces of 24 bytes make 480000 bytes. The fill byte changes with each piece, so a
        // lost or repeated one shows in the comparison.
        for (int i = 0; i < 20000; ++i) {
            const std::string piece(24, static_cast<char>(i));
            expected += piece;
            ASSERT_TRUE(out.Write(piece.data(), piece.size()));
        }
        // More than two buffers in a single call, with 5 bytes left over, covers a write that
        // cannot fit into the buffer.
        const std::string big(StreamOutput::kBufferSize * 2 + 5, 'x');
        expected += big;
        ASSERT_TRUE(out.Write(big.data(), big.size()));
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(Slurp(path), expected);
}

TEST_F(StreamOutputTest, ExclusiveNamesGetASuffix)
{
    struct Case {
        const char* name;
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {"20260101-10h00m00s.qvxlog", "20260101-10h00m00s-1.qvxlog", "20260101-10h00m00s-2.qvxlog"},
        {"plain", "plain-1", "plain-2"},
    };
    for (const auto& c : cases) {
        // All three stay open together, and an existing file is enough to move on to the next
        // suffix even while it is empty. The suffix goes before the extension, if there is one.
        StreamOutput first, second, third;
        ASSERT_TRUE(first.OpenFile((dir / c.name).string(), true));
        ASSERT_TRUE(second.OpenFile((dir / c.name).string(), true));
        ASSERT_TRUE(third.OpenFile((dir / c.name).string(), true));
        EXPECT_EQ(fs::path(second.Path()).filename(), c.second);
        EXPECT_EQ(fs::path(third.Path()).filename(), c.third);
        first.Write("1", 1);
        second.Write("2", 1);
        EXPECT_TRUE(first.Close());
        EXPECT_TRUE(second.Close());
        EXPECT_EQ(Slurp(dir / c.name), "1");
        EXPECT_EQ(Slurp(dir / c.second), "2");
    }
}

TEST_F(StreamOutputTest, PlainOpenTruncates)
{
    const auto path = dir / "again.bin";
    // The temporary stream is closed at the end of this statement, so the old contents are in the
    // file before it is opened again.
    std::ofstream(path) << "old contents";
    StreamOutput out;
    ASSERT_TRUE(out.OpenFile(path.string(), false));
    EXPECT_EQ(out.Path(), path.string());
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(StreamOutputTest, OpenFailureHasAReason)
{
    StreamOutput out;
    EXPECT_FALSE(out.OpenFile((dir / "missing" / "x.bin").string(), false));
    EXPECT_FALSE(out.Error().empty());
}

TEST_F(StreamOutputTest, WriteErrorsAreReported)
{
    // A full disk.
    if (fs::exists("/dev/full")) {
        StreamOutput out;
        ASSERT_TRUE(out.OpenFile("/dev/full", false));
        EXPECT_TRUE(out.Write("abc", 3)); // buffered
        EXPECT_FALSE(out.Flush());
        EXPECT_TRUE(out.Failed());
        EXPECT_FALSE(out.Write("abc", 3));
        EXPECT_FALSE(out.Close());
    }
    // A reader that went away, with SIGPIPE ignored as the recorder does.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With the only reading end closed, a write into the pipe fails at once.
    close(fds[0]);
    // An output without OpenFile writes to descriptor 1, so the pipe takes its place for a while.
    // The saved copy brings the real standard output back.
    const int saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    // Checked only after descriptor 1 is restored, because gtest prints its failures there.
    bool flushed = true;
    {
        StreamOutput out;
        out.Write("abc", 3);
        flushed = out.Flush();
        EXPECT_NE(out.Error().find("pipe"), std::string::npos) << out.Error();
    }
    dup2(saved, 1);
    close(saved);
    EXPECT_FALSE(flushed);
}

TEST_F(StreamOutputTest, WriteAfterCloseFails)
{
    StreamOutput out;
    ASSERT_TRUE(out.OpenFile((dir / "closed.bin").string(), false));
    ASSERT_TRUE(out.Close());
    // The result is not looked at; the failure has to show at the Flush at the latest.
    out.Write("x", 1);
    EXPECT_FALSE(out.Flush());
}

} // namespace
