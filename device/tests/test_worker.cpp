#include "DeviceTestSupport.h"

#include "device/AnalyzerModels.h"
#include "device/BugTrace.h"
#include "device/ReadPace.h"
#include "device/WorkerThread.h"
#include "libqvxcommon/core/ProtocolParameters.h"

#include <chrono>
#include <memory>
#include <utility>
#include <thread>

using namespace qvx::device;
using qvx::device::test::WaitUntil;

namespace {

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Buffers the process trace (level 3) for one test.
struct TraceCapture {
    TraceCapture()
    {
        BugTrace::Global().SetFileName(test::UniqueTempPath("qvx-trace"));
        BugTrace::Global().SetLevel(3);
    }
    ~TraceCapture()
    {
        BugTrace::Global().SetLevel(0);
        std::filesystem::remove(BugTrace::Global().FileName());
        BugTrace::Global().SetFileName("");
    }
};

// A reader on a simulated analyzer that sends input A of its scenario: how often
// it reads while the line trickles in.
struct SlowLine {
    FtdiPort port;
    zrb::Fifo fifo{1 << 16};
    std::unique_ptr<QvxRS232> analyzer;
    std::unique_ptr<WorkerConnected> reader;

    // Opens the serial number's port (with a latency timer when one is given) and
    // starts recording; false when it fails (the test's asserts say where).
    bool Start(const char* serial, int latencyTimer = 0)
    {
        if (!port.Open(serial) || (latencyTimer > 0 && !port.SetLatencyTimer(latencyTimer)))
            return false;
        analyzer = std::make_unique<QvxRS232>(&port, port.Descriptor());
        reader = std::make_unique<WorkerConnected>(&port, &fifo);
        if (!reader->Run() || !WaitUntil([&] { return reader->IsReading(); }))
            return false;
        analyzer->SendTransmission(qvx::common::UartParameters{115200, 8, 0, false, false});
        analyzer->SendModeWord(false, false, false, true, false);
        analyzer->SendStart();
        return WaitUntil([&] { return fifo.ReadAvailable() > 0; });
    }

    // The reads over about this long, and how long it really was.
    std::pair<std::uint64_t, long> ReadsOver(std::chrono::milliseconds span)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = reader->Reads();
        std::this_thread::sleep_for(span);
        const std::uint64_t reads = reader->Reads() - before;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return {reads, static_cast<long>(ms.count())};
    }
};

TEST(WorkerThread, ReadAheadIsCutToMultiplesOf510)
{
    WorkerDisconnected worker(nullptr, nullptr);
    EXPECT_EQ(worker.ReadSize(), 8192);
    const std::pair<int, int> cases[] = {{100000, 65280}, {8192, 8160}, {1024, 1020}, {510, 510}, {500, 0}, {-5, 0}};
    for (auto [bytes, size] : cases) {
        worker.SetReadAhead(bytes);
        EXPECT_EQ(worker.ReadSize(), size) << bytes;
    }
}

TEST(WorkerThread, ReadsOfTheReadSize)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" RS000001 loaded\n");
    FtdiPort port;
    ASSERT_TRUE(port.Open("RS000001"));
    std::string queries;
    for (int i = 0; i < 5000; ++i)
        queries += "05R";
    port.WriteString(queries); // 20,000 answer bytes wait
    std::vector<char> buffer(8192);
    EXPECT_EQ(port.Read(buffer.data(), 8192), 8192);
    EXPECT_EQ(port.Read(buffer.data(), 8192), 8192);
    EXPECT_EQ(port.Read(buffer.data(), 8192), 3616);
}

TEST(WorkerThread, StopsPromptlyWithAFullFifoWhileTheDeviceStreams)
{
    TraceCapture trace;
    test::ScopedScenario scenario(R"(
clock realtime
device "QVX-RS232-PLUS" FULL0001 loaded
line A 2000000 8N1
flood A forever
)");
    FtdiPort port;
    ASSERT_TRUE(port.Open("FULL0001"));
    zrb::Fifo fifo(1024);
    {
        QvxRS232c analyzer(&port, port.Descriptor());
        WorkerConnected reader(&port, &fifo);
        ASSERT_TRUE(reader.Run());
        ASSERT_TRUE(WaitUntil([&] { return reader.IsReading(); }));
        analyzer.SendTransmission(qvx::common::UartParameters{2000000, 8, 0, false, false});
        analyzer.SendModeWord(false, false, false, true, false);
        analyzer.SendStart();
        // Nobody empties the fifo: it fills again and again.
        ASSERT_TRUE(WaitUntil([&] { return reader.FifoCounter() >= 3; }));
        reader.Delete(); // returns although the fifo is full and the device streams on
        EXPECT_FALSE(reader.IsRunning());
        reader.ResetCounter();
        EXPECT_EQ(reader.FifoCounter(), 0u);
        analyzer.SendStop();
    }
    EXPECT_EQ(Count(BugTrace::Global().Buffer(), "Worker fifo full!"), 1);
    EXPECT_EQ(Count(BugTrace::Global().Buffer(), "Start worker thread"), 1);
}

TEST(WorkerThread, ASlowStreamIsReadOnceAQuickPauseAndArrivesWhole)
{
    // A character every 2 ms: each read takes what there is, well below the read size.
    test::ScopedScenario scenario(R"(
clock realtime
device "QVX-RS232" SLOW0001 loaded
line A 115200 8N1
repeat 150
  send A 55
  wait 2ms
end
)");
    SlowLine line;
    ASSERT_TRUE(line.Start("SLOW0001"));
    const auto [reads, ms] = line.ReadsOver(std::chrono::milliseconds(200));
    // An upper bound only: every read is followed by at least the quick pause
    // (a busy machine reads less often, never more).
    EXPECT_LE(reads, static_cast<std::uint64_t>(ms / WorkerConnected::kQuickReadMs + 5)) << "reads in " << ms << " ms";
    ASSERT_TRUE(WaitUntil([&] { return line.fifo.ReadAvailable() >= 150u * 4; })) << "every character came";
    line.analyzer->SendStop();
}

TEST(WorkerThread, AStopEmptiesWhatThePortStillHolds)
{
    test::ScopedScenario scenario(R"(
device "QVX-RS232" DRAIN001 loaded
line A 1000000 8N1
repeat 2000
  send A 55
end
)");
    FtdiPort port;
    ASSERT_TRUE(port.Open("DRAIN001"));
    zrb::Fifo fifo(64);
    QvxRS232 analyzer(&port, port.Descriptor());
    WorkerConnected reader(&port, &fifo);
    ASSERT_TRUE(reader.Run());
    ASSERT_TRUE(WaitUntil([&] { return reader.IsReading(); }));
    analyzer.SendTransmission(qvx::common::UartParameters{1000000, 8, 0, false, false});
    analyzer.SendModeWord(false, false, false, true, false);
    analyzer.SendStart();
    ASSERT_TRUE(WaitUntil([&] { return reader.FifoCounter() >= 1; }));
    reader.Delete();
    char buffer[64];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
}

TEST(WorkerThread, AQuietPortIsReadAtTheIdlePaceAndAnswersAfterItArriveWhole)
{
    test::ScopedScenario scenario("device \"QVX-RS232\" IDLE0001 loaded\n");
    FtdiPort port;
    ASSERT_TRUE(port.Open("IDLE0001"));
    zrb::Fifo fifo(1 << 16);
    WorkerConnected reader(&port, &fifo);
    ASSERT_TRUE(reader.Run());
    ASSERT_TRUE(WaitUntil([&] { return reader.IsReading(); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitUntil([&] { return reader.ReadPause() == ReadPace::kIdleMs; }))
            << "the quiet port is read at the idle pace, not " << reader.ReadPause() << " ms";
        std::string queries;
        for (int i = 0; i < 5000; ++i)
            queries += "05R";
        port.WriteString(queries); // 20,000 answer bytes
        EXPECT_TRUE(WaitUntil([&] { return fifo.ReadAvailable() >= 20000u; }));
        std::vector<char> taken(fifo.ReadAvailable());
        EXPECT_EQ(fifo.Read(taken.data(), static_cast<int>(taken.size())), 20000) << "every answer byte, none twice";
    }
    reader.Delete();
    EXPECT_EQ(reader.FifoCounter(), 0u);
}

TEST(WorkerThread, FailingReadsAreTracedOnceAndPaused)
{
    TraceCapture trace;
    test::ScopedScenario scenario(R"(
device "QVX-RS232" FAIL0001 loaded
fault read-error
)");
    FtdiPort port;
    ASSERT_TRUE(port.Open("FAIL0001"));
    QvxRS232 analyzer(&port, port.Descriptor());
    analyzer.SendModeWord(false, false, false, true, true);
    analyzer.SendStart();
    zrb::Fifo fifo(4096);
    WorkerConnected reader(&port, &fifo);
    ASSERT_TRUE(reader.Run());
    ASSERT_TRUE(WaitUntil([&] { return reader.ReadFailures() >= 3; }));
    reader.Delete();
    EXPECT_EQ(Count(BugTrace::Global().Buffer(), "USB Read returns -1 (I/O Error)"), 1);
}

TEST(WorkerThread, OfflineReadersRunOverPortsThatAreNotOpen)
{
    FtdiPort unopened;
    zrb::Fifo fifo(100);
    WorkerConnected connected(&unopened, &fifo);
    WorkerDisconnected disconnected(&unopened, &fifo);
    ASSERT_TRUE(connected.Run());
    ASSERT_TRUE(disconnected.Run());
    EXPECT_FALSE(connected.Run()); // already running
    ASSERT_TRUE(WaitUntil([&] { return connected.IsReading() && disconnected.IsReading(); }));
    connected.Delete();
    disconnected.Delete();
    EXPECT_EQ(fifo.ReadAvailable(), 0u);
    EXPECT_EQ(connected.ReadFailures(), 0u);
}

} // namespace

TEST(WorkerThread, ASlowLineIsReadOnceForEachPacketTheBridgeSends)
{
    // A character every millisecond: the bridge sends a short packet once a latency timer.
    test::ScopedScenario scenario(R"(
clock realtime
device "QVX-RS232" SLOW0002 loaded
line A 115200 8N1
repeat 400
  send A 55
  wait 1ms
end
)");
    SlowLine line;
    ASSERT_TRUE(line.Start("SLOW0002", 8)); // a latency timer shorter than the reader's longest wait
    const auto [reads, ms] = line.ReadsOver(std::chrono::milliseconds(300));
    // An upper bound only: the reader waits for each packet instead of
    // looking once a quick pause (a busy machine reads less often, never more).
    EXPECT_LE(reads, static_cast<std::uint64_t>(ms / 8 + 5)) << "reads in " << ms << " ms";
    ASSERT_TRUE(WaitUntil([&] { return line.fifo.ReadAvailable() >= 400u * 4; })) << "every character came";
    line.analyzer->SendStop();
}
