// The file channel: names split at every NUL however the reads cut them, the
// pipe moved off standard input, and a channel at its end that stays quiet.
#include "editor/core/FileChannel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using qvx::editor::FileChannel;
using qvx::editor::FileChannelReader;

namespace {

// The length is passed because a string built from the bare pointer would end at the first NUL,
// and the NULs are what these tests are about.
std::string Bytes(const char* text, std::size_t n)
{
    return std::string(text, n);
}

} // namespace

TEST(FileChannelReader, SplitsAtEveryNulHoweverTheReadsCutTheNames)
{
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> names;
    };
    // The names and their NULs take 18 + 17 = 35 bytes; the 36th is the literal's own terminator,
    // which reads as one more empty name and is skipped.
    const std::string twoNames = Bytes("DataView/a.qvxtml\0Modules/b.qvxtml\0", 36);
    const Case cases[] = {
        {"one name", {Bytes("a.qvxtml\0", 9)}, {"a.qvxtml"}},
        {"two names in one read", {twoNames}, {"DataView/a.qvxtml", "Modules/b.qvxtml"}},
        {"a name split across reads", {"DataVi", Bytes("ew/a.qvxtml\0", 12)}, {"DataView/a.qvxtml"}},
        {"the NUL alone in the next read", {"a.qvxtml", Bytes("\0", 1)}, {"a.qvxtml"}},
        {"empty names skipped", {Bytes("\0\0a\0\0", 5)}, {"a"}},
        {"no NUL yet", {"a.qvxtml"}, {}},
        {"every byte its own read", {"x", "/", "y", Bytes("\0", 1), "z", Bytes("\0", 1)}, {"x/y", "z"}},
    };
    for (const Case& c : cases) {
        // One reader serves all reads of a case, as it must carry an unfinished name from one Feed
        // to the next.
        FileChannelReader reader;
        std::vector<std::string> names;
        for (const std::string& read : c.reads)
            for (std::string& name : reader.Feed(read.data(), read.size()))
                names.push_back(std::move(name));
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(FileChannelReader, DropsANameThatNeverEndsAndRecoversAtTheNextNul)
{
    // The limit bounds what is held while no NUL comes. "tail" still belongs to the overlong name,
    // so it goes with it, and the NUL after it starts a fresh name.
    FileChannelReader reader;
    const std::string endless(FileChannelReader::kMaxNameBytes + 10, 'x');
    EXPECT_TRUE(reader.Feed(endless.data(), endless.size()).empty());
    EXPECT_LE(reader.Pending(), FileChannelReader::kMaxNameBytes);
    const std::string rest = Bytes("tail\0next.qvxtml\0", 17);
    EXPECT_EQ(reader.Feed(rest.data(), rest.size()), std::vector<std::string>{"next.qvxtml"});
    EXPECT_EQ(reader.Pending(), 0u);
}

TEST(FileChannel, ReadsWhatWaitsAndClosesAtTheEndOfInput)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FileChannel channel(fds[0]);
    EXPECT_TRUE(channel.Poll().empty()); // nothing waits: no block, no close
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_EQ(fcntl(channel.Fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    // The first write ends inside the second name: "b.qv" has to wait in the channel until "xtml"
    // and its NUL arrive.
    const std::string names = Bytes("a.qvxtml\0b.qv", 13);
    ASSERT_EQ(write(fds[1], names.data(), names.size()), static_cast<ssize_t>(names.size()));
    EXPECT_EQ(channel.Poll(), std::vector<std::string>{"a.qvxtml"});
    ASSERT_EQ(write(fds[1], "xtml\0", 5), 5);
    // Bytes already in the pipe outlive the writer, so the next poll still delivers b.qvxtml
    // before the end of input shows.
    close(fds[1]); // the server goes away
    EXPECT_EQ(channel.Poll(), std::vector<std::string>{"b.qvxtml"});
    EXPECT_TRUE(channel.Poll().empty());
    EXPECT_FALSE(channel.IsOpen()) << "a channel at its end would be ready on every poll";
    EXPECT_TRUE(channel.Poll().empty());
}

TEST(FileChannel, ReadsAtMostOneBufferPerPoll)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FileChannel channel(fds[0]);
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "name" + std::to_string(i) + std::string(1, '\0');
    // All 2290 bytes go in before the first poll; they fit in the pipe's buffer, otherwise this
    // write would block with nobody reading.
    ASSERT_EQ(write(fds[1], many.data(), many.size()), static_cast<ssize_t>(many.size()));
    std::vector<std::string> all;
    int polls = 0;
    // The count of polls ends the loop if names go missing. Names cut between two polls must still
    // come out whole and in order.
    while (all.size() < 300 && polls < 100) {
        for (std::string& name : channel.Poll())
            all.push_back(std::move(name));
        ++polls;
    }
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(all.front(), "name0");
    EXPECT_EQ(all.back(), "name299");
    EXPECT_GT(polls, 1);
    close(fds[1]);
}

TEST(FileChannel, TakingStandardInputLeavesTheNullDeviceThere)
{
    // The test replaces the process's real standard input, so a duplicate is kept to put back at
    // the end.
    const int savedStdin = dup(STDIN_FILENO);
    ASSERT_GE(savedStdin, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    close(fds[0]);
    {
        FileChannel channel = FileChannel::TakeStandardInput();
        ASSERT_TRUE(channel.IsOpen());
        EXPECT_NE(channel.Fd(), STDIN_FILENO);
        EXPECT_EQ(fcntl(channel.Fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ASSERT_EQ(write(fds[1], "x.qvxtml\0", 9), 9);
        char byte = 0;
        // With the pipe still on descriptor 0 this would return 1 and swallow the "x" just
        // written; the null device reports end of input at once.
        EXPECT_EQ(read(STDIN_FILENO, &byte, 1), 0) << "standard input must be the null device";
        EXPECT_EQ(channel.Poll(), std::vector<std::string>{"x.qvxtml"});
    }
    close(fds[1]);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
}
