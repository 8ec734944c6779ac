/*
 * Checks on a real child process that the end of a server is noticed, with at most one look per
 * interval.
 */
#include "viewer/frame/core/ServerWatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using qvx::app::ServerWatch;
using Clock = std::chrono::steady_clock;

namespace {

pid_t StartSleeper()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        // _exit skips the exit handlers copied from the test program.
        _exit(0);
    }
    return child;
}

} // namespace

TEST(ServerWatch, AKilledServerHasEndedAtTheNextLookAlsoBeforeItIsReaped)
{
    const pid_t server = StartSleeper();
    ASSERT_GT(server, 0);
    ServerWatch watch(server);
    // The time is passed in, so the test can step over an interval without waiting.
    auto now = Clock::now();
    EXPECT_FALSE(watch.HasEnded(now));
    ::kill(server, SIGKILL);
    // Not reaped yet: a zombie is no server.
    for (int i = 0; i < 200 && ServerWatch::ProcessStartTime(server) != 0; ++i)
        ::usleep(10000);
    // The process is already dead here, but the last look was only 10 ms ago, so its answer still
    // stands.
    EXPECT_FALSE(watch.HasEnded(now + std::chrono::milliseconds(10))) << "one look per interval";
    now += ServerWatch::kInterval;
    EXPECT_TRUE(watch.HasEnded(now));
    int status = 0;
    ::waitpid(server, &status, 0);
    EXPECT_TRUE(watch.HasEnded(now + 2 * ServerWatch::kInterval)) << "and it stays ended";
}

TEST(ServerWatch, AProcessIdOfNoProcessIsNoServer)
{
    EXPECT_TRUE(ServerWatch(0).HasEnded());
    EXPECT_TRUE(ServerWatch(-1).HasEnded());
    EXPECT_NE(ServerWatch::ProcessStartTime(::getpid()), 0u);
}
