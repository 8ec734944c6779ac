// The whole console chain with the recorder on the simulated analyzer: real
// programs, real pipes and a terminal's Ctrl-C sent to the whole process group.
#include "recorder/tests/Scenarios.h"
#include "tools/tests/ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace qvx::testing_tools;

namespace {

std::vector<std::string> Environment(const std::string& dir)
{
    WriteFile(dir + "/scenario.txt", scenarios::kScripted);
    return {"QVX_SIMULATOR=" + dir + "/scenario.txt", "QVX_SIMULATOR_LOG=" + dir + "/simulator.log",
            "QVX_REMOTE_CHANNEL=tools-chain-" + std::to_string(getpid()), "TMP=" + dir, "HOME=" + dir};
}

TEST(Chain, RecordFilterFormatPrintsTheSelectedEvents)
{
    std::string dir = MakeTempFolder("chain");
    PipelineProcess chain("qvx_record -b 19200 -p 8E1 | qvx_filter -A | qvx_format -F 'P t B'", Environment(dir));
    ASSERT_TRUE(chain.WaitForLines(11, 60000)) << chain.Output() << chain.Errors();
    chain.SignalGroup(SIGINT); // Ctrl-C reaches every tool of the chain
    EXPECT_EQ(chain.Wait(), 0) << chain.Errors();
    const int bytes[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD, 0x11, 0x22, 0x33};
    std::string expected;
    const int numbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 17, 18, 19};
    for (int i = 0; i < 11; ++i)
        expected += std::to_string(numbers[i]) + " A " + std::to_string(bytes[i]) + "\n";
    EXPECT_EQ(chain.Output(), expected) << chain.Errors();
}

// Each event reaches the file while the chain runs (the tools flush whenever no
// further input waits); after the first Ctrl-C every tool finishes the input
// already sent to it and exits 0, so the tail of the recording stays.
TEST(Chain, InterruptKeepsTheTail)
{
    std::string dir = MakeTempFolder("chain-split");
    WriteFile(dir + "/t.lua", "function trigger() return false end");
    PipelineProcess chain("qvx_record -b 19200 -p 8E1 | qvx_trigger --pass-through '" + dir +
                              "/t.lua' | qvx_split --dir '" + dir + "' -n 100",
                          Environment(dir));
    const std::string file = dir + "/xaa.qvxlog";
    for (int i = 0; i < 1200 && ReadFile(file).size() < 3072 + 20 * 24; ++i)
        usleep(50000);
    EXPECT_EQ(ReadFile(file).size(), 3072u + 20u * 24u);
    chain.SignalGroup(SIGINT);
    EXPECT_EQ(chain.Wait(), 0) << chain.Errors();
    std::string split = ReadFile(file);
    ASSERT_EQ(split.size(), 3072u + 20u * 24u);
    EXPECT_NE(split.substr(0, 3072).find("highres:1"), std::string::npos);
    std::vector<LogEvent> events = ParseEvents(split.substr(3072));
    EXPECT_EQ(events.back().Data(), 0x33);
    EXPECT_EQ(events.back().Number(), 19u);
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
        PipelineProcess filter("exec qvx_filter -a", {}, true);
        filter.WriteInput(header + event(0));
        ASSERT_TRUE(filter.WaitForBytes(3072 + 24, 60000)) << filter.Errors();
        filter.SignalGroup(SIGINT);
        filter.WriteInput(event(1) + event(2));
        ASSERT_TRUE(filter.WaitForBytes(3072 + 3 * 24, 60000)) << filter.Errors();
        filter.WriteInput(event(3));
        filter.CloseInput();
        EXPECT_EQ(filter.Wait(), 0) << filter.Errors();
        EXPECT_EQ(filter.Output().size(), 3072u + 4u * 24u);
    }
    {
        PipelineProcess filter("exec qvx_filter -a", {}, true);
        filter.WriteInput(header + event(0));
        ASSERT_TRUE(filter.WaitForBytes(3072 + 24, 60000)) << filter.Errors();
        filter.SignalGroup(SIGINT);
        // Once this event came through, the first signal was taken.
        filter.WriteInput(event(1));
        ASSERT_TRUE(filter.WaitForBytes(3072 + 2 * 24, 60000)) << filter.Errors();
        filter.SignalGroup(SIGINT);
        EXPECT_EQ(filter.Wait(), 128 + SIGINT); // the input is still open
    }
}

} // namespace
