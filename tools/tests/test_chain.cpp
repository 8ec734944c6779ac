// The whole console chain with the recorder on the simulated analyzer: real
// programs, real pipes and a terminal's Ctrl-C sent to the whole process group.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/Scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvx::testsupport;

namespace {

TEST(Chain, RecordFilterFormatPrintsTheSelectedEvents)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    Process chain(sandbox, Pipeline{"qvx_record -b 19200 -p 8E1 | qvx_filter -A | qvx_format -F 'P t B'"},
                  {.pipeStdin = false});
    ASSERT_TRUE(chain.WaitForOutputLines(11, std::chrono::seconds(60))) << chain.Output() << chain.ErrorText();
    chain.SignalGroup(SIGINT); // Ctrl-C reaches every tool of the chain
    EXPECT_EQ(chain.Wait(), 0) << chain.ErrorText();
    const int bytes[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD, 0x11, 0x22, 0x33};
    std::string expected;
    const int numbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 17, 18, 19};
    for (int i = 0; i < 11; ++i)
        expected += std::to_string(numbers[i]) + " A " + std::to_string(bytes[i]) + "\n";
    EXPECT_EQ(chain.Output(), expected) << chain.ErrorText();
}

// Each event reaches the file while the chain runs (the tools flush whenever no
// further input waits); after the first Ctrl-C every tool finishes the input
// already sent to it and exits 0, so the tail of the recording stays.
TEST(Chain, InterruptKeepsTheTail)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    const std::string& dir = sandbox.Dir();
    WriteFile(dir + "/t.lua", "function trigger() return false end");
    Process chain(sandbox,
                  Pipeline{"qvx_record -b 19200 -p 8E1 | qvx_trigger --pass-through '" + dir +
                           "/t.lua' | qvx_split --dir '" + dir + "' -n 100"},
                  {.pipeStdin = false});
    const std::string file = dir + "/xaa.qvxlog";
    for (int i = 0; i < 1200 && ReadFile(file).size() < 3072 + 20 * 24; ++i)
        usleep(50000);
    EXPECT_EQ(ReadFile(file).size(), 3072u + 20u * 24u);
    chain.SignalGroup(SIGINT);
    EXPECT_EQ(chain.Wait(), 0) << chain.ErrorText();
    std::string split = ReadFile(file);
    ASSERT_EQ(split.size(), 3072u + 20u * 24u);
    EXPECT_NE(split.substr(0, 3072).find("highres:1"), std::string::npos);
    std::vector<LogEvent> events = ParseEvents(split.substr(3072));
    EXPECT_EQ(events.back().Data(), 0x33);
    EXPECT_EQ(events.back().Number(), 19u);
}

// A next tool that takes nothing: the recorder's output pipe is full. A stop
// signal still ends the recorder: the analyzer is stopped, and the pipe holds
// the header and whole events only.
TEST(Chain, StopWhileTheReaderTakesNothing)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    const std::string fifo = sandbox.Path("stalled");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Process recorder(sandbox, Pipeline{"exec qvx_record -b 19200 -p 8E1 > '" + fifo + "'"}, {.pipeStdin = false});
    // Full: the traffic goes on, but for a second nothing more came in.
    int waiting = 0;
    int last = -1;
    for (int i = 0, still = 0; i < 600 && still < 10; ++i) {
        usleep(100000);
        ioctl(reader, FIONREAD, &waiting);
        still = waiting > 0 && waiting == last ? still + 1 : 0;
        last = waiting;
    }
    ASSERT_GE(waiting, 32768) << "the pipe did not fill";
    recorder.Signal(SIGTERM);
    EXPECT_EQ(recorder.Wait(std::chrono::seconds(20)), 255)
        << "the recorder did not see the stop while its output was full";
    EXPECT_NE(recorder.ErrorText().find("the stop came while its reader took no more data"), std::string::npos)
        << recorder.ErrorText();
    std::string stream;
    char buffer[65536];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        stream.append(buffer, static_cast<std::size_t>(n));
    close(reader);
    ASSERT_GE(stream.size(), 3072u);
    EXPECT_EQ((stream.size() - 3072) % 24, 0u) << "no partial event";
    const std::vector<std::string> commands = sandbox.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "6w"), commands.end()) << "the analyzer is stopped";
}

} // namespace

namespace {

// After the first Ctrl-C a tool still takes everything the tool before it
// sends until that one closes the pipe; a second Ctrl-C ends it at once.
TEST(Interrupt, FirstFinishesTheInputSecondEndsAtOnce)
{
    const std::string header = StandardHeader();
    auto event = [](uint32_t n) { return EventBytes({MakeEvent(0, n, 'x', 0, 0, n)}); };
    {
        Sandbox sandbox;
        Process filter(sandbox, Pipeline{"exec qvx_filter -a"});
        filter.WriteStdin(header + event(0));
        ASSERT_TRUE(filter.WaitForOutput(3072 + 24, std::chrono::seconds(60))) << filter.ErrorText();
        filter.SignalGroup(SIGINT);
        filter.WriteStdin(event(1) + event(2));
        ASSERT_TRUE(filter.WaitForOutput(3072 + 3 * 24, std::chrono::seconds(60))) << filter.ErrorText();
        filter.WriteStdin(event(3));
        filter.CloseStdin();
        EXPECT_EQ(filter.Wait(), 0) << filter.ErrorText();
        EXPECT_EQ(filter.Output().size(), 3072u + 4u * 24u);
    }
    {
        Sandbox sandbox;
        Process filter(sandbox, Pipeline{"exec qvx_filter -a"});
        filter.WriteStdin(header + event(0));
        ASSERT_TRUE(filter.WaitForOutput(3072 + 24, std::chrono::seconds(60))) << filter.ErrorText();
        filter.SignalGroup(SIGINT);
        // Once this event came through, the first signal was taken.
        filter.WriteStdin(event(1));
        ASSERT_TRUE(filter.WaitForOutput(3072 + 2 * 24, std::chrono::seconds(60))) << filter.ErrorText();
        filter.SignalGroup(SIGINT);
        EXPECT_EQ(filter.Wait(), 128 + SIGINT); // the input is still open
    }
}

} // namespace
