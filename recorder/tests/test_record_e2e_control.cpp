// End to end: stopping qvx_record by signals and remote commands, several
// recorders on one channel, and the detached start.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Scenarios.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "recorder/RemoteChannel.h"
#include "recorder/tests/RecordE2e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace qvx::testsupport;
using namespace qvx::recordertest;
namespace fs = std::filesystem;

namespace {

// A stream that ended cleanly: whole events numbered without gaps.
void ExpectWholeNumberedStream(const std::string& bytes, std::size_t atLeast)
{
    const RecordStream stream = ParseStream(bytes);
    ASSERT_TRUE(stream.headerOk);
    EXPECT_EQ(stream.trailingBytes, 0u);
    EXPECT_GE(stream.events.size(), atLeast);
    for (std::size_t i = 0; i < stream.events.size(); ++i) {
        ASSERT_EQ(stream.events[i].Number(), i);
    }
}

TEST(RecorderControl, SignalsStopARecordingCleanly)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Sandbox sandbox;
        sandbox.SetScenario(scenarios::kEndless);
        Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
        ASSERT_TRUE(recorder.WaitForOutput(kHeader + 40 * 24)) << recorder.ErrorText();
        recorder.Signal(sig);
        ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
        ExpectWholeNumberedStream(recorder.Output(), 40);
        const auto commands = sandbox.Commands();
        EXPECT_EQ(Count(commands, "5w"), 1);
        EXPECT_EQ(Count(commands, "6w"), 2) << "the stop sequence reached the analyzer";
        EXPECT_EQ(recorder.ErrorText(), "");
    }
}

TEST(RecorderControl, SignalWhileAMasterWaitsForEnter)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=master"});
    ASSERT_TRUE(recorder.WaitForError("press ENTER"));
    recorder.Signal(SIGTERM);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    const RecordStream stream = ParseStream(recorder.Output());
    EXPECT_TRUE(stream.headerOk);
    EXPECT_TRUE(stream.events.empty());
    EXPECT_GE(Count(sandbox.Commands(), "6w"), 1);
}

TEST(RecorderControl, OutputFileIsCompleteAfterASignal)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "-o", "out.qvxlog", "--output-buffering"});
    const std::string path = sandbox.Path("out.qvxlog");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!fs::exists(path) || fs::file_size(path) < kHeader + 24) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Buffered output still lands in the file at the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.Signal(SIGINT);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    ExpectWholeNumberedStream(ReadFile(path), 1);
}

TEST(RecorderControl, RemoteQuitEndsTheRecording)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    ASSERT_TRUE(recorder.WaitForOutput(kHeader + 24));
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"--remote=quit"}).status, 0);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    ExpectWholeNumberedStream(recorder.Output(), 1);
    EXPECT_EQ(Count(sandbox.Commands(), "6w"), 2);
}

// The recorder's command block of a sandbox, as the recorders there name it.
std::string ChannelObject(const Sandbox& sandbox)
{
    setenv("QVX_REMOTE_CHANNEL", sandbox.ChannelGroup().c_str(), 1);
    const std::string path = "/dev/shm/" + qvx::app::RemoteChannelName().utf8_string();
    unsetenv("QVX_REMOTE_CHANNEL");
    return path;
}

// Waits until a recorder of the sandbox has made its command block.
std::string WaitForChannel(const Sandbox& sandbox)
{
    const std::string channel = ChannelObject(sandbox);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(channel) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return channel;
}

TEST(RecorderControl, QuitPostedWhileTheRecorderStartsIsTaken)
{
    // The firmware download makes the start-up slow; the channel is there
    // from the start and the quit is taken at once, answered within the
    // sender's second, and the analyzer is never started.
    Sandbox sandbox;
    sandbox.SetScenario("clock virtual\ndevice \"QVX-RS232\" QVX00007 empty\nline A 19200 8E1\nsend A 41\n");
    sandbox.WriteFile("out.qvxlog", "what was there");
    Process recorder(sandbox, "qvx_record", {"-t", "100", "-b", "19200", "-p", "8E1", "-o", "out.qvxlog"});
    const std::string channel = WaitForChannel(sandbox);
    ASSERT_TRUE(fs::exists(channel)) << recorder.ErrorText();
    const RunResult quit = RunProgram(sandbox, "qvx_record", {"-r", "quit"});
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    EXPECT_EQ(Count(sandbox.Commands(), "5w"), 0) << "the recording never started";
    EXPECT_EQ(recorder.Output(), "");
    EXPECT_EQ(ReadFile(sandbox.Path("out.qvxlog")), "what was there") << "the output was never opened";
    EXPECT_FALSE(fs::exists(channel)) << "the recorder takes its block with it";
}

TEST(RecorderControl, QuitWhileWaitingForTheStartTimeEndsTheRun)
{
    // A slave waits for its master, which never starts it: a remote quit
    // ends the wait, the header is written without events.
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=slave"});
    // The last command of the configuration, then well into the wait.
    ASSERT_TRUE(sandbox.WaitForCommandCount("07o", 1, std::chrono::seconds(20))) << recorder.ErrorText();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"-r", "quit"}).status, 0);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    const RecordStream stream = ParseStream(recorder.Output());
    EXPECT_TRUE(stream.headerOk);
    EXPECT_TRUE(stream.events.empty());
    EXPECT_GE(Count(sandbox.Commands(), "6w"), 1);
}

TEST(RecorderControl, ALoneSenderSaysSoAndLeavesNothing)
{
    Sandbox sandbox;
    const RunResult r = RunProgram(sandbox, "qvx_record", {"-r", "stop"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("No recorder took the command \"stop\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(ChannelObject(sandbox))) << "no command block is left behind";
}

TEST(RecorderControl, ForeignObjectAtTheChannelIsNamed)
{
    // Something that is no command block under the channel's name: exit 1,
    // and the message says what and why.
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    const std::string channel = ChannelObject(sandbox);
    ASSERT_EQ(symlink("/dev/null", channel.c_str()), 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-r", "quit"}, std::vector<std::string>{"-b", "19200", "-o", "out.qvxlog"}}) {
        SCOPED_TRACE(arguments[0]);
        sandbox.WriteFile("out.qvxlog", "kept");
        const RunResult r = RunProgram(sandbox, "qvx_record", arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(channel + " is a symbolic link"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(sandbox.Path("out.qvxlog")), "kept");
        EXPECT_EQ(Count(sandbox.Commands(), "5w"), 0);
    }
    unlink(channel.c_str());
}

TEST(RecorderControl, CommandsReachTheRecorderThatStays)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process first(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    Process second(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    ASSERT_TRUE(first.WaitForOutput(kHeader + 24));
    ASSERT_TRUE(second.WaitForOutput(kHeader + 24));
    // The first one ends and takes the channel's name with it.
    first.Signal(SIGINT);
    ASSERT_EQ(first.Wait(), 0);
    // Give the second a few of its checks of the name, then command it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(second.WaitForOutput(second.Output().size() + 24));
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"--remote=quit"}).status, 0);
    EXPECT_EQ(second.Wait(), 0) << second.ErrorText();
    ExpectWholeNumberedStream(second.Output(), 1);
}

TEST(RecorderControl, OneCommandReachesEveryRecorder)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process first(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    Process second(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    ASSERT_TRUE(first.WaitForOutput(kHeader + 24));
    ASSERT_TRUE(second.WaitForOutput(kHeader + 24));
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"-r", "quit"}).status, 0);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
}

TEST(RecorderControl, BackgroundRunsDetachedWithTheSameArguments)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    // Whatever happens below, the detached recorder is told to end.
    struct QuitAtEnd {
        Sandbox& sandbox;
        ~QuitAtEnd()
        {
            RunProgram(sandbox, "qvx_record", {"--remote=quit"}, "", {.pipeStdout = false}, std::chrono::seconds(30));
        }
    } quitAtEnd{sandbox};
    // A name with a blank stays one argument in the detached run.
    const RunResult start = RunProgram(
        sandbox, "qvx_record", {"--background", "-b", "19200", "--background", "-p", "8E1", "-o", "out file.qvxlog"},
        "", {.pipeStdout = false}, std::chrono::seconds(30));
    EXPECT_EQ(start.status, 0) << start.err;
    const std::string path = sandbox.Path("out file.qvxlog");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!fs::exists(path) || fs::file_size(path) < kHeader + 24) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(sandbox.Path("out"))) << "the name was split";
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"--remote=quit"}).status, 0);
    // The second stop command follows the file's close.
    ASSERT_TRUE(sandbox.WaitForCommandCount("6w", 2, std::chrono::seconds(20)));
    ExpectWholeNumberedStream(ReadFile(path), 1);
}

} // namespace

namespace {

TEST(RecorderControl, DiscardModeReportsItsReadsUntilStopped)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    sandbox.SetEnv("QVX_DEBUG_LEVEL", "1");
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--debug", "--discard-data"});
    // The debug flag shows the set-up commands, then the diagnostic mode runs.
    ASSERT_TRUE(sandbox.WaitForCommandCount("5w", 1, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.Signal(SIGINT);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    const std::string err = recorder.ErrorText();
    EXPECT_NE(err.find("MIN rd: "), std::string::npos) << err;
    EXPECT_NE(err.find("MAX rd: "), std::string::npos) << err;
    EXPECT_NE(err.find("hlm"), std::string::npos) << "the command log of the set-up: " << err;
    EXPECT_EQ(recorder.Output(), "") << "no header and no events in this mode";
}

} // namespace
