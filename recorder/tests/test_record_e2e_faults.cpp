// End to end: qvx_record when the analyzer or the output fails.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "recorder/tests/Scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

using namespace qvx::testsupport;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeader = qvx::common::RecordHeaderSize;
constexpr int kError = 255;

int Count(const std::vector<std::string>& commands, const std::string& c)
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), c));
}

std::string DataOf(const RecordStream& stream)
{
    std::string data;
    for (const auto& e : stream.events) {
        data += static_cast<char>(e.Data());
    }
    return data;
}

TEST(RecorderFaults, OneLostWordCostsOneEvent)
{
    Sandbox sandbox;
    sandbox.SetScenario(R"(clock virtual
device "QVX-RS232" QVX00007 loaded
line A 19200 8N1
wait 1ms
send A "abcdef"
fault lost-word
send A "ghijkl"
wait 1ms
send A "mnopqr"
)");
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8N1"});
    ASSERT_TRUE(recorder.WaitForOutput(kHeader + 17 * 24)) << recorder.ErrorText();
    recorder.Signal(SIGINT);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    const RecordStream stream = ParseStream(recorder.Output());
    ASSERT_TRUE(stream.headerOk);
    const std::string data = DataOf(stream);
    // Everything after the damaged item is still there.
    EXPECT_TRUE(data.starts_with("abcdef")) << data;
    EXPECT_TRUE(data.ends_with("hijklmnopqr")) << data;
    EXPECT_GE(data.size(), 17u);
    for (std::size_t i = 0; i < stream.events.size(); ++i) {
        EXPECT_EQ(stream.events[i].Number(), i);
    }
    EXPECT_EQ(recorder.ErrorText(), "") << "realigning is only reported in debug mode";
}

TEST(RecorderFaults, UnpluggedAnalyzerEndsTheRecording)
{
    Sandbox sandbox;
    // In real time, so that the recording runs before the cable goes.
    sandbox.SetScenario(R"(clock realtime
device "QVX-RS232" QVX00007 loaded
line A 19200 8N1
wait 1ms
send A "before"
wait 500ms
fault unplug
)");
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8N1"});
    EXPECT_EQ(recorder.Wait(std::chrono::seconds(60)), kError);
    EXPECT_NE(recorder.ErrorText().find("Reading from the analyzer fails"), std::string::npos) << recorder.ErrorText();
    const RecordStream stream = ParseStream(recorder.Output());
    ASSERT_TRUE(stream.headerOk);
    EXPECT_EQ(stream.trailingBytes, 0u);
    EXPECT_EQ(DataOf(stream), "before") << "what came before the fault is kept";
}

TEST(RecorderFaults, ReaderThatWentAwayStopsTheAnalyzer)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    ASSERT_TRUE(recorder.WaitForOutput(kHeader + 24));
    recorder.CloseStdout();
    EXPECT_EQ(recorder.Wait(), kError);
    EXPECT_NE(recorder.ErrorText().find("Cannot write the record stream"), std::string::npos) << recorder.ErrorText();
    EXPECT_GE(Count(sandbox.Commands(), "6w"), 1) << "the analyzer is not left streaming";
}

TEST(RecorderFaults, FullDiskStopsTheAnalyzer)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "-o", "/dev/full"});
    EXPECT_EQ(recorder.Wait(), kError);
    EXPECT_NE(recorder.ErrorText().find("No space left on device"), std::string::npos) << recorder.ErrorText();
    EXPECT_GE(Count(sandbox.Commands(), "6w"), 1);
}

TEST(RecorderFaults, TransferDelayReachesTheDownload)
{
    // An analyzer without firmware gets the image block by block, with the
    // transfer delay slept before each of its 4096-byte blocks.
    Sandbox sandbox;
    sandbox.SetScenario("clock virtual\ndevice \"QVX-RS232\" QVX00007 empty\n");
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = RunProgram(sandbox, "qvx_record", {"-t", "40", "--memory-test"});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Analyzer memory test: OK"), std::string::npos) << r.err;
    // 32 blocks of the standard image: at least 32 x 40 ms of delay.
    EXPECT_GE(elapsed, std::chrono::milliseconds(32 * 40));
}

} // namespace
