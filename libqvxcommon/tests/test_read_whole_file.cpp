/*
 * Checks ReadWholeFile, which returns all bytes of a file up to a bound or a reason why not. The
 * fixture gives each test a folder of its own and a helper to write files there. Regular files,
 * folders, devices and missing paths come first, then pipes, which are refused unless the caller
 * passes PipeRule::ReadToEnd. The last test stops a read that would otherwise wait for good, and
 * runs it in a forked child because a stop request holds for the whole process.
 */
#include "libqvxcommon/files/ReadWholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "libqvxcommon/core/StopSignals.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using qvx::common::PipeRule;
using qvx::common::ReadWholeFile;
namespace fs = std::filesystem;

namespace {

class ReadWholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep apart tests that run at the same time in several
        // processes.
        folder = fs::temp_directory_path() / ("qvx-wholefile-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = folder / name;
        // The unnamed stream is flushed and closed here, so the bytes are on file before the path
        // is returned. An existing file of that name is replaced, which lets a loop reuse one
        // name.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder;
};

TEST_F(ReadWholeFileTest, RegularFilesUpToTheBound)
{
    struct Case {
        std::string bytes;
        std::size_t bound;
        bool ok;
    };
    // The bound is inclusive: 200000 bytes pass at 200000 and 200001 fail. The text with a NUL
    // needs its length of 5, as a plain literal would end after the a; it also shows that \r\n is
    // not converted.
    const Case cases[] = {
        {"", 0, true},
        {std::string("a\0b\r\n", 5), 5, true},
        {std::string(10, 'x'), 9, false},
        {std::string(200000, 'y'), 200000, true}, // more than one read
        {std::string(200001, 'y'), 200000, false},
    };
    for (const Case& c : cases) {
        const auto file = ReadWholeFile(Write("f", c.bytes), c.bound);
        EXPECT_EQ(file.ok, c.ok) << c.bytes.size() << " of " << c.bound;
        if (c.ok) {
            EXPECT_EQ(file.bytes, c.bytes);
        } else {
            EXPECT_EQ(file.error, "is larger than " + std::to_string(c.bound) + " bytes");
        }
    }
}

TEST_F(ReadWholeFileTest, OtherKindsAreRefusedWithoutReading)
{
    struct Case {
        std::string path;
        std::string error;
    };
    // The last error is the system's own text for a missing file; the others name the kind of
    // file.
    const Case cases[] = {
        {folder.string(), "is a folder"},
        {"/dev/zero", "is a device"}, // would never end
        {"/dev/null", "is a device"},
        {(folder / "missing").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto file = ReadWholeFile(c.path, 1 << 20);
        EXPECT_FALSE(file.ok) << c.path;
        EXPECT_EQ(file.error, c.error) << c.path;
        EXPECT_TRUE(file.bytes.empty());
    }
}

TEST_F(ReadWholeFileTest, PipesAreReadToTheirEndOrTheBound)
{
    // A pipe's size is not known ahead: what "-c <(...)" gives.
    for (const std::size_t bound : {std::size_t{100}, std::size_t{99}}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string bytes(100, 'p');
        // 100 bytes fit into the pipe's buffer, so the write returns although nobody reads yet.
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), 100);
        // Must come before the read: the reader sees the end of a pipe only once no writer has it
        // open.
        close(fds[1]);
        const auto file = ReadWholeFile("/proc/self/fd/" + std::to_string(fds[0]), bound, PipeRule::ReadToEnd);
        close(fds[0]);
        EXPECT_EQ(file.ok, bound == 100);
        // Past the bound nothing is kept: with a bound of 99 the result is empty, not the first 99
        // bytes.
        EXPECT_EQ(file.bytes, file.ok ? bytes : "");
    }
}

TEST_F(ReadWholeFileTest, PipesAreRefusedUnlessAsked)
{
    // A FIFO nobody writes: a plain open() would wait for a writer for good.
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Opening this path leads to the same pipe, so an unnamed pipe can be tested through an
    // interface that takes a path.
    const std::string anonymous = "/proc/self/fd/" + std::to_string(fds[0]);
    for (const std::string& path : {fifo, anonymous}) {
        const auto file = ReadWholeFile(path, 1 << 20);
        EXPECT_FALSE(file.ok) << path;
        EXPECT_EQ(file.error, "is a pipe, not a file") << path;
        EXPECT_EQ(qvx::common::WhyNotReadable(path), "is a pipe, not a file") << path;
        // An empty text means there is no reason against reading, so the same path changes its
        // answer with the rule alone.
        EXPECT_EQ(qvx::common::WhyNotReadable(path, PipeRule::ReadToEnd), "") << path;
    }
    close(fds[1]);
    close(fds[0]);
    // Asked for, a FIFO without a writer reads as empty instead of waiting.
    const auto file = ReadWholeFile(fifo, 1 << 20, PipeRule::ReadToEnd);
    EXPECT_TRUE(file.ok);
    EXPECT_EQ(file.bytes, "");
}

TEST_F(ReadWholeFileTest, AWriterThatNeverWritesEndsAtAStop)
{
    // In a child: the stop request is for the whole process.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child inherits both pipe ends and never closes the writing one, so its read cannot reach
    // an end by itself.
    if (child == 0) {
        std::thread stopper([] {
            // The delay gives the read time to begin and wait, so the stop has to break into a
            // wait already under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            qvx::common::RequestStop();
        });
        const auto file = ReadWholeFile("/proc/self/fd/" + std::to_string(fds[0]), 1 << 20, PipeRule::ReadToEnd);
        stopper.join();
        // _exit leaves without running the exit handlers and buffered output copied from the
        // parent. Code 0 stands for the expected refusal, 1 for any other result, since a failed
        // EXPECT in the child would not reach the parent's count.
        _exit(!file.ok && file.error == "was not read: the program is stopping" ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child); // the writer end stays open here all along
    close(fds[0]);
    close(fds[1]);
    // WIFEXITED comes first because the exit code has a meaning only for a normal end; a child
    // killed by a signal fails the test too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
