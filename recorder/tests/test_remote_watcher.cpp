#include "recorder/RemoteWatcher.h"

#include "recorder/RemoteChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace qvx::app;

namespace {

// The watcher takes commands on its own, while the main thread is busy.
TEST(RemoteWatcher, TakesCommandsWhileTheMainThreadIsBusy)
{
    const wxString name = wxString::Format("qvx-test-watcher.%d", static_cast<int>(getpid()));
    RemoteChannel channel(name);
    ASSERT_TRUE(channel.Create());
    std::atomic<int> quits{0};
    RemoteWatcher watcher(channel, [&quits] { ++quits; });

    struct Case {
        const char* word;
        int pending; // what the main thread takes afterwards
        int quits;
    };
    for (const Case& c : {Case{"start", RemoteStart, 0}, Case{"stop", RemoteStop, 0}, Case{"quit", RemoteNone, 1}}) {
        RemoteChannel sender(name);
        ASSERT_TRUE(sender.OpenForSending());
        ASSERT_TRUE(sender.Post(c.word));
        // Nobody but the watcher polls: the acknowledgement is its own.
        EXPECT_TRUE(sender.WaitUntilTaken(std::chrono::seconds(10))) << c.word;
        // The channel's poll acknowledges; the watcher acts right after it.
        int taken = RemoteNone;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end &&
               (c.pending != RemoteNone ? (taken = watcher.TakeCommand()) == RemoteNone : quits.load() < c.quits))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(taken, c.pending) << c.word;
        EXPECT_EQ(watcher.TakeCommand(), RemoteNone) << c.word;
        EXPECT_EQ(quits.load(), c.quits) << c.word;
    }
}

} // namespace
