/*
 * Tests the command channel between a sender and running recorders, a named shared-memory block
 * that carries start, stop and quit. A listener calls Create and then Poll; a sender calls
 * OpenForSending, then Post, and may ask WaitUntilTaken whether a listener took the command. Both
 * ends live in one process here, so the order of posts and polls is exact. Several tests also look
 * at, remove or occupy the shared-memory name itself to check who owns it and how a listener
 * recovers when it is gone.
 */
#include "recorder/RemoteChannel.h"

#include "libqvxcommon/ipc/SharedNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qvx::app;

namespace {

// The process id keeps test runs at the same time apart, and what keeps the tests of one run
// apart.
wxString TestName(const char* what)
{
    return wxString::Format("qvx-test-cmdline.%d.%s", static_cast<int>(getpid()), what);
}

// Opens without O_CREAT, so that looking for the name does not create it. Any failure to open
// counts as a missing name.
bool NameExists(const wxString& name)
{
    const std::string path = "/" + name.utf8_string();
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

void RemoveName(const wxString& name)
{
    // Only the name goes away; a block that is still mapped stays usable for those who mapped it.
    // The result is ignored because the name may not exist.
    shm_unlink(("/" + name.utf8_string()).c_str());
}

// Polls until a command arrives or a generous time has passed.
int PollFor(RemoteChannel& channel)
{
    // A zero from Poll counts as no command, and zero is also the result when time runs out.
    // Polling takes the command, so the caller has to use the returned value.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (const int c = channel.Poll()) {
            return c;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

TEST(RemoteChannel, NameIsPerUser)
{
    unsetenv("QVX_REMOTE_CHANNEL");
    EXPECT_EQ(RemoteChannelName(), "qvx-cmdline." + qvx::ipc::Crc32Text(qvx::ipc::LoginName()));
    // A value in the variable adds a second checksum after a dash, so recorders of one user can be
    // split into separate channels.
    setenv("QVX_REMOTE_CHANNEL", "group", 1);
    EXPECT_EQ(RemoteChannelName(),
              "qvx-cmdline." + qvx::ipc::Crc32Text(qvx::ipc::LoginName()) + "-" + qvx::ipc::Crc32Text("group"));
    // The environment belongs to the whole process, so the variable is cleared for the tests that
    // run after this one.
    unsetenv("QVX_REMOTE_CHANNEL");
}

TEST(RemoteChannel, PostedCommandsArriveOnce)
{
    const wxString name = TestName("post");
    RemoteChannel listener(name);
    ASSERT_TRUE(listener.Create());
    EXPECT_EQ(listener.Poll(), RemoteNone) << "a fresh channel holds no command";

    RemoteChannel sender(name);
    ASSERT_TRUE(sender.OpenForSending());
    struct Case {
        const char* word;
        int command;
    };
    for (const Case& c : {Case{"quit", RemoteQuit}, Case{"start", RemoteStart}, Case{"stop", RemoteStop}}) {
        ASSERT_TRUE(sender.Post(c.word));
        EXPECT_EQ(listener.Poll(), c.command) << c.word;
        // The second poll proves that a listener reports one post only once.
        EXPECT_EQ(listener.Poll(), RemoteNone) << c.word;
    }
    // Words have to match exactly: a capital letter, an empty word or a trailing space is enough
    // for a refusal.
    for (const char* word : {"Start", "QUIT", "", "halt", "stop "}) {
        EXPECT_FALSE(sender.Post(word)) << word;
    }
    EXPECT_EQ(listener.Poll(), RemoteNone) << "refused words write nothing";

    // Posts faster than the polls merge into the last one.
    sender.Post("start");
    sender.Post("quit");
    EXPECT_EQ(listener.Poll(), RemoteQuit);
    EXPECT_EQ(listener.Poll(), RemoteNone);
}

TEST(RemoteChannel, EveryListenerHearsACommand)
{
    const wxString name = TestName("two");
    RemoteChannel first(name);
    RemoteChannel second(name);
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    RemoteChannel sender(name);
    ASSERT_TRUE(sender.OpenForSending());
    ASSERT_TRUE(sender.Post("stop"));
    // Each listener keeps track of what it has seen by itself, so the first poll does not use up
    // the command for the second listener.
    EXPECT_EQ(first.Poll(), RemoteStop);
    EXPECT_EQ(second.Poll(), RemoteStop);
}

TEST(RemoteChannel, OnlyAListenerKeepsTheName)
{
    const wxString name = TestName("names");
    // A leftover block under this name would not be the sender's own, and the check for its
    // removal below would mean nothing.
    RemoveName(name);
    {
        // No recorder listens: the sender takes the block it made with it.
        RemoteChannel sender(name);
        ASSERT_TRUE(sender.OpenForSending());
        ASSERT_TRUE(sender.Post("quit"));
    }
    EXPECT_FALSE(NameExists(name)) << "a lone sender leaves nothing behind";
    {
        RemoteChannel listener(name);
        ASSERT_TRUE(listener.Create());
        {
            RemoteChannel sender(name);
            ASSERT_TRUE(sender.OpenForSending());
            ASSERT_TRUE(sender.Post("stop"));
        }
        EXPECT_TRUE(NameExists(name)) << "the recorder's block stays for the next sender";
        // The command outlives the sender that posted it, because it lies in the listener's block.
        EXPECT_EQ(listener.Poll(), RemoteStop);
    }
    EXPECT_FALSE(NameExists(name)) << "the listener removes the name as it ends";
}

TEST(RemoteChannel, OldCommandIsNotReplayed)
{
    // A block left with a command in it (a sender that was killed).
    const wxString name = TestName("old");
    RemoveName(name);
    // Writes the block directly, without a RemoteChannel, to get a counter and a command that no
    // running sender posted. Create has to accept the counter of 7 as already seen; a listener
    // that started from zero would take it for a new post and quit at once.
    qvx::ipc::SharedType<Info> left(name, qvx::ipc::kSharedWriter);
    left.Open();
    left->counter = 7;
    left->command = RemoteQuit;
    RemoteChannel listener(name);
    ASSERT_TRUE(listener.Create());
    EXPECT_EQ(listener.Poll(), RemoteNone);
    RemoveName(name);
}

TEST(RemoteChannel, SenderLearnsThatItsCommandWasTaken)
{
    const wxString name = TestName("taken");
    RemoveName(name);
    {
        RemoteChannel sender(name);
        ASSERT_TRUE(sender.OpenForSending());
        ASSERT_TRUE(sender.Post("quit"));
        // With no listener the wait runs its full 100 milliseconds and then returns false.
        EXPECT_FALSE(sender.WaitUntilTaken(std::chrono::milliseconds(100))) << "nobody listens";
    }
    RemoteChannel first(name);
    RemoteChannel second(name);
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    RemoteChannel sender(name);
    ASSERT_TRUE(sender.OpenForSending());
    ASSERT_TRUE(sender.Post("start"));
    // A wait of zero only asks for the present state. The command is posted but not yet polled, so
    // the answer is no.
    EXPECT_FALSE(sender.WaitUntilTaken(std::chrono::milliseconds(0)));
    EXPECT_EQ(first.Poll(), RemoteStart);
    // One recorder is enough for the command to count as taken; second has not polled yet.
    EXPECT_TRUE(sender.WaitUntilTaken(std::chrono::milliseconds(0)));
    // Taking it leaves the command for every other recorder of the channel.
    EXPECT_EQ(second.Poll(), RemoteStart);

    // A recorder that is slower than the next post never takes the
    // acknowledgement back.
    RemoteChannel later(name);
    ASSERT_TRUE(later.OpenForSending());
    ASSERT_TRUE(sender.Post("stop"));
    EXPECT_EQ(first.Poll(), RemoteStop);
    ASSERT_TRUE(later.Post("quit"));
    // This listener never sees the stop, because quit replaced it before the poll. Both senders
    // must still find their commands taken afterwards.
    EXPECT_EQ(second.Poll(), RemoteQuit);
    EXPECT_EQ(first.Poll(), RemoteQuit);
    EXPECT_TRUE(sender.WaitUntilTaken(std::chrono::milliseconds(0)));
    EXPECT_TRUE(later.WaitUntilTaken(std::chrono::milliseconds(0)));
}

TEST(RemoteChannel, ForeignObjectAtTheNameIsNamedWithTheReason)
{
    struct Case {
        const char* what;
        bool link; // else a folder
        const char* reason;
    };
    for (const Case& c : {Case{"link", true, "is a symbolic link, not a command block"},
                          Case{"folder", false, "is no command block (not a shared-memory object)"}}) {
        const wxString name = TestName(c.what);
        // On Linux shared-memory objects appear as files in /dev/shm, so a link or folder made
        // there occupies the name that Create will try to open.
        const std::string path = "/dev/shm/" + name.utf8_string();
        RemoveName(name);
        if (c.link) {
            ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
        } else {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        RemoteChannel channel(name);
        // The capture has to begin before Create prints, and it is fetched in every round because
        // gtest allows only one capture of a stream at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(channel.Create()) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("the remote command channel " + path + " " + c.reason), std::string::npos) << err;
        // A folder cannot be removed with unlink, so each kind needs its own call.
        c.link ? unlink(path.c_str()) : rmdir(path.c_str());
    }
}

TEST(RemoteChannel, SurvivesAnotherRecorderRemovingTheName)
{
    const wxString name = TestName("survive");
    RemoteChannel stays(name);
    ASSERT_TRUE(stays.Create());
    {
        RemoteChannel leaves(name);
        ASSERT_TRUE(leaves.Create());
    } // removes the name of the block both mapped
    EXPECT_FALSE(NameExists(name));

    // Within a poll interval the remaining listener puts a block under the name.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Poll itself restores the name, so the loop has to keep polling and not just wait. The polls
    // must return no command, since a new block is not a new post.
    while (!NameExists(name) && std::chrono::steady_clock::now() < end) {
        EXPECT_EQ(stays.Poll(), RemoteNone);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(NameExists(name));
    RemoteChannel sender(name);
    ASSERT_TRUE(sender.OpenForSending());
    ASSERT_TRUE(sender.Post("stop"));
    EXPECT_EQ(PollFor(stays), RemoteStop);
}

TEST(RemoteChannel, CommandPostedWhileTheNameWasGoneIsNotLost)
{
    const wxString name = TestName("gap");
    RemoteChannel stays(name);
    ASSERT_TRUE(stays.Create());
    // The listener still maps the old block, which now has no name, so a sender opening the name
    // cannot reach it there.
    RemoveName(name);
    // A sender in the gap creates a new block, posts into it and waits for a
    // recorder to take the command.
    RemoteChannel sender(name);
    ASSERT_TRUE(sender.OpenForSending());
    ASSERT_TRUE(sender.Post("quit"));
    // The listener has to notice that the name leads to another block and move to it. Unlike a
    // command found by Create, one found during this move is reported, as it was posted while the
    // recorder was running. PollFor allows for the move not happening on the first poll.
    EXPECT_EQ(PollFor(stays), RemoteQuit);
    EXPECT_TRUE(sender.WaitUntilTaken(std::chrono::milliseconds(0)));
}

TEST(RemoteChannel, LayerFailureIsReported)
{
    // A name that cannot be a shared object at all stands in for any failure
    // of the layer: reported, not thrown.
    RemoteChannel broken("bad/name");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(broken.Create());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot open shared memory"), std::string::npos) << err;
    // After a failed Create the object can still be used: it polls as empty and refuses to post.
    EXPECT_EQ(broken.Poll(), RemoteNone);
    EXPECT_FALSE(broken.Post("quit"));
}

} // namespace
