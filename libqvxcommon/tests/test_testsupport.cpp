// The test-support library: what every end-to-end test relies on without
// seeing it (a sandbox that shields the programs from the user's environment,
// pipes that neither deadlock nor end the test, scopes that restore).
#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TraceCapture.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

using namespace qvx::testsupport;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

// The folders come from one compiled file: they must still be the ones of the
// tree this test program was built in and from.
TEST(TreeFolders, AreTheFoldersOfTheTreeThisProgramWasBuiltIn)
{
    namespace fs = std::filesystem;
    const fs::path buildTree = fs::canonical("/proc/self/exe").parent_path().parent_path();
    EXPECT_EQ(fs::canonical(ProgramFolder()).parent_path(), buildTree);
    EXPECT_TRUE(fs::exists(fs::path(ProgramFolder()) / "qvx_filter"));
    EXPECT_EQ(fs::weakly_canonical(TestOutputFolder()).parent_path(), buildTree);
    EXPECT_TRUE(fs::exists(fs::path(SourceFolder()) / "libqvxcommon/tests/test_testsupport.cpp"));
    EXPECT_EQ(fs::canonical(SourceDataFolder()), fs::canonical(fs::path(SourceFolder()) / "data"));
    EXPECT_TRUE(fs::is_directory(fs::path(SourceDataFolder()) / "Defaults"));
}

TEST(EnvironmentGuard, RestoresEveryVariableAsItWas)
{
    setenv("QVX_TS_A", "outer", 1);
    unsetenv("QVX_TS_B");
    {
        EnvironmentGuard env;
        env.Set("QVX_TS_A", "first");
        env.Set("QVX_TS_A", "second"); // the same name twice: the first value is restored last
        env.Set("QVX_TS_B", "new");
        EXPECT_EQ(Env("QVX_TS_A"), "second");
        EnvironmentGuard unset("QVX_TS_A", nullptr);
        EXPECT_EQ(Env("QVX_TS_A"), "<unset>");
    }
    EXPECT_EQ(Env("QVX_TS_A"), "outer");
    EXPECT_EQ(Env("QVX_TS_B"), "<unset>");
    unsetenv("QVX_TS_A");
}

TraceCapture::Sink installedSink;
TraceCapture::Sink SwapSink(TraceCapture::Sink sink)
{
    std::swap(sink, installedSink);
    return sink;
}

TEST(TraceCapture, CollectsLinesAndPutsThePreviousSinkBack)
{
    std::string outer;
    installedSink = [&](const std::string& line) { outer += line; };
    {
        TraceCapture trace(SwapSink);
        installedSink("one");
        installedSink("two");
        EXPECT_EQ(trace.Text(), "one\ntwo\n");
    }
    installedSink("after");
    EXPECT_EQ(outer, "after");
    installedSink = nullptr;
}

TEST(EventMaker, StreamRoundTripKeepsEventsAndCountsTheTail)
{
    const std::vector<LogEvent> events{MakeEvent(0, 5, 0x41, 0, 0, 0), MakeEvent(2, 9, 0, 0x7F, 0x03, 1, 2)};
    const RecordStream stream = ParseStream(StandardHeader(1234) + EventBytes(events) + "xyz");
    ASSERT_TRUE(stream.headerOk);
    EXPECT_EQ(stream.header.StartTime(), 1234u);
    EXPECT_EQ(stream.events, events);
    EXPECT_EQ(stream.trailingBytes, 3u);
    EXPECT_FALSE(ParseStream(std::string(100, 'x')).headerOk);
}

// The programs see the sandbox, not the user who runs the tests.
TEST(Sandbox, ProgramsGetItsFoldersAndNoneOfTheCallersSettings)
{
    EnvironmentGuard env;
    env.Set("QVX_DEBUG_LEVEL", "3");
    env.Set("XDG_CONFIG_HOME", "/somewhere/else");
    Sandbox sandbox;
    sandbox.SetScenario("clock virtual\n");
    sandbox.SetEnv("QVX_EXTRA", "yes");
    const RunResult r = RunProgram(sandbox, "/bin/sh",
                                   {"-c",
                                    "echo \"$PWD|$HOME|$TMP|${QVX_DEBUG_LEVEL-none}|${XDG_CONFIG_HOME-none}|"
                                    "$QVX_SIMULATOR|$QVX_REMOTE_CHANNEL|$QVX_EXTRA\"; echo oops >&2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              sandbox.Dir() + "|" + sandbox.HomeDir() + "|" + sandbox.TempDir() + "|none|none|" +
                  sandbox.ScenarioPath() + "|" + sandbox.ChannelGroup() + "|yes\n");
    EXPECT_EQ(r.err, "oops\n");
    Sandbox other;
    EXPECT_NE(other.Dir(), sandbox.Dir());
    EXPECT_NE(other.ChannelGroup(), sandbox.ChannelGroup());
}

TEST(Sandbox, ProgramsOfTheTreeRunByTheirBareNames)
{
    const RunResult r = RunPipeline("command -v qvx_filter");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ProgramPath("qvx_filter") + "\n");
}

// Megabytes through a program that answers as it reads: writing all the input
// before reading would fill both pipes and hang.
TEST(Process, LargeInputAndOutputFlowTogether)
{
    const std::string input(8 << 20, 'q');
    const RunResult r = RunProgram("/bin/cat", {}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), input.size());
}

// A program that ends without reading its input (SIGPIPE in the test would end
// it), one whose reader goes away, and one that ends by a signal.
TEST(Process, EarlyEndsAreStatusesNotCrashes)
{
    EXPECT_EQ(RunProgram("/bin/sh", {"-c", "exit 3"}, std::string(1 << 20, 'x')).status, 3);

    ProcessOptions closing;
    closing.closeStdoutAfter = 1000;
    const RunResult yes = RunProgram("/usr/bin/yes", {}, {}, closing);
    EXPECT_EQ(yes.status, 128 + SIGPIPE);
    EXPECT_GE(yes.out.size(), 1000u);

    Sandbox sandbox;
    Process sleeper(sandbox, "/bin/sleep", {"60"});
    sleeper.Signal(SIGTERM);
    EXPECT_EQ(sleeper.Wait(), 128 + SIGTERM);
}

// Ctrl-C of a terminal: the signal reaches every program of the pipe line, so
// none of them is left running.
TEST(Process, PipelineSignalReachesTheWholeGroup)
{
    Sandbox sandbox;
    Process line(sandbox, Pipeline{"echo ready; sleep 60 | sleep 60"}, {.pipeStdin = false});
    ASSERT_TRUE(line.WaitForOutputLines(1));
    line.SignalGroup(SIGINT);
    EXPECT_EQ(line.Wait(std::chrono::seconds(30)), 128 + SIGINT) << line.ErrorText();
}

TEST(Process, OutputIntoAFileIsReadAtTheEnd)
{
    Sandbox sandbox;
    const RunResult r = RunProgram(sandbox, "/bin/echo", {"to a file"}, {}, {.pipeStdout = false});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "to a file\n");
}

} // namespace
