// The two answers to stop signals, each run in a child process of its own.
#include "libqvxcommon/core/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using qvx::common::StopRule;

// Installs the rule, raises the signal count times and exits with 0 when the
// program is still alive with the stop requested (3 when it is not requested).
void RaiseAndReport(StopRule rule, int sig, int count)
{
    qvx::common::InstallStopSignals(rule);
    if (qvx::common::IsStopRequested()) {
        _exit(2);
    }
    for (int i = 0; i < count; ++i) {
        std::raise(sig);
    }
    _exit(qvx::common::IsStopRequested() ? 0 : 3);
}

TEST(StopSignals, EachRuleAnswersOneAndTwoSignals)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        StopRule rule;
        int sig;
        int count;
        bool killed; // else alive with the stop requested
    };
    const Case cases[] = {
        {StopRule::StopAtFirst, SIGINT, 1, false},   {StopRule::StopAtFirst, SIGTERM, 1, false},
        {StopRule::StopAtFirst, SIGHUP, 1, false},   {StopRule::StopAtFirst, SIGTERM, 3, false},
        {StopRule::FinishThenEnd, SIGINT, 1, false}, {StopRule::FinishThenEnd, SIGTERM, 1, false},
        {StopRule::FinishThenEnd, SIGINT, 2, true},  {StopRule::FinishThenEnd, SIGHUP, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.sig << " x" << c.count);
        if (c.killed) {
            EXPECT_EXIT(RaiseAndReport(c.rule, c.sig, c.count), ::testing::KilledBySignal(c.sig), "");
        } else {
            EXPECT_EXIT(RaiseAndReport(c.rule, c.sig, c.count), ::testing::ExitedWithCode(0), "");
        }
    }
}

TEST(StopSignals, RequestFromInsideAndABrokenPipe)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A write to a pipe without a reader fails with EPIPE instead of ending
    // the program; RequestStop sets the same flag as a signal.
    EXPECT_EXIT(
        {
            qvx::common::InstallStopSignals(StopRule::FinishThenEnd);
            int fds[2];
            if (pipe(fds) != 0) {
                _exit(4);
            }
            close(fds[0]);
            const bool failed = write(fds[1], "x", 1) < 0;
            qvx::common::RequestStop();
            _exit(failed && qvx::common::IsStopRequested() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
