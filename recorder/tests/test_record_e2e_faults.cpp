// End to end: qvx_record when the analyzer or the output fails.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Scenarios.h"
#include "recorder/tests/RecordE2e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qvx::testsupport;
using namespace qvx::recordertest;
namespace fs = std::filesystem;

namespace {

// A busy machine may take long before the recorder has filled the pipe: wait
// until a writer of the fifo finds no room, as the recorder then does, rather
// than for a time.
bool WaitUntilPipeIsFull(const std::string& fifo, std::chrono::seconds timeout)
{
    const int probe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (probe < 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    bool full = false;
    while (!full && std::chrono::steady_clock::now() < end) {
        pollfd room{probe, POLLOUT, 0};
        full = poll(&room, 1, 0) == 0;
        if (!full)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(probe);
    return full;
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

TEST(RecorderFaults, UnpluggedAnalyzerWithASlowReaderKeepsWhatArrived)
{
    // Everything reaches the recorder long before the cable goes, but its
    // reader takes nothing until after the failure: the events waiting in the
    // recorder are still written, then the failure is reported. The flood
    // takes a tenth of a second; the cable goes five seconds later, which a
    // loaded machine's recorder (under ThreadSanitizer) still needs at times.
    Sandbox sandbox;
    sandbox.SetScenario(R"(clock realtime
device "QVX-RS232" QVX00007 loaded
line A 20000000 8N1
wait 1ms
flood A 200000
wait 5s
fault unplug
)");
    Process recorder(sandbox, "qvx_record", {"-b", "20000000", "-p", "8N1"});
    ASSERT_TRUE(sandbox.WaitForCommandCount("5w", 1, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::seconds(8)); // the reader sleeps until after the unplug
    EXPECT_EQ(recorder.Wait(), kError);
    EXPECT_NE(recorder.ErrorText().find("Reading from the analyzer fails"), std::string::npos) << recorder.ErrorText();
    const RecordStream stream = ParseStream(recorder.Output());
    ASSERT_TRUE(stream.headerOk);
    EXPECT_EQ(stream.trailingBytes, 0u);
    EXPECT_EQ(stream.events.size(), 200000u);
    EXPECT_EQ(stream.events.empty() ? 0u : stream.events.back().Number(), 199999u);
}

TEST(RecorderFaults, StopSignalReachesARecorderWhoseReaderTakesNothing)
{
    // qvx_record | a reader that never reads: the pipe fills, the recorder
    // waits for room, and a SIGTERM must still stop the analyzer and end it.
    Sandbox sandbox;
    sandbox.SetScenario("clock virtual\ndevice \"QVX-RS232\" QVX00007 loaded\nline A 19200 8N1\nflood AB forever\n");
    const std::string fifo = sandbox.Path("stream.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int held = open(fifo.c_str(), O_RDONLY | O_NONBLOCK); // open, never read until the end
    ASSERT_GE(held, 0);
    Process recorder(sandbox, Pipeline{"exec qvx_record -b 19200 -p 8N1 > stream.fifo"});
    ASSERT_TRUE(sandbox.WaitForCommandCount("5w", 1, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitUntilPipeIsFull(fifo, std::chrono::seconds(60))) << "the recorder wrote nothing";
    recorder.Signal(SIGTERM);
    const int status = recorder.Wait(std::chrono::seconds(15));
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = read(held, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(held);
    ASSERT_NE(status, -1) << "the recorder still waits for its reader";
    EXPECT_GE(Count(sandbox.Commands(), "6w"), 1) << "the analyzer is stopped";
    const RecordStream stream = ParseStream(bytes);
    ASSERT_TRUE(stream.headerOk);
    EXPECT_EQ(stream.trailingBytes, 0u) << "what fits is written, never a part of an event";
    EXPECT_GT(stream.events.size(), 0u);
    EXPECT_EQ(status, kError) << "events were left unwritten: " << recorder.ErrorText();
    EXPECT_NE(recorder.ErrorText().find("Cannot write the record stream"), std::string::npos) << recorder.ErrorText();
}

TEST(RecorderFaults, GapsAreReportedAndTheRecordingGoesOn)
{
    // Two overflows of the analyzer's buffer: the data in them is lost, the
    // recording is not. At the end the recorder says so; -v names each gap.
    Sandbox sandbox;
    sandbox.SetScenario(R"(clock virtual
device "QVX-RS232" QVX00007 loaded
line A 19200 8N1
wait 1ms
send A "ab"
fault overrun 100ms
send A "cd"
wait 200ms
send A "ef"
fault overrun 50ms
wait 100ms
send A "gh"
)");
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "-v" : "quiet");
        std::vector<std::string> arguments = {"-b", "19200", "-p", "8N1"};
        if (verbose) {
            arguments.push_back("-v");
        }
        Process recorder(sandbox, "qvx_record", arguments);
        ASSERT_TRUE(recorder.WaitForOutput(kHeader + 10 * 24)) << recorder.ErrorText();
        recorder.Signal(SIGINT);
        EXPECT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
        const std::string err = recorder.ErrorText();
        EXPECT_NE(err.find("The analyzer lost data: 2 gaps cover "), std::string::npos) << err;
        std::size_t named = 0;
        for (std::size_t at = err.find("gap at "); at != std::string::npos; at = err.find("gap at ", at + 1)) {
            ++named;
        }
        EXPECT_EQ(named, verbose ? 2u : 0u) << err;
        // The gap events stay in the stream, between the data around them.
        const RecordStream stream = ParseStream(recorder.Output());
        std::string kinds;
        for (const auto& e : stream.events) {
            kinds += e.Type() == qvx::common::EventGap ? '|' : static_cast<char>(e.Data());
        }
        EXPECT_EQ(kinds, "ab||ef||gh");
    }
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
