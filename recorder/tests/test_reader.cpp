/*
 * Runs the Reader thread against a simulated analyzer and checks the ways it can end: a requested
 * stop, failing reads and destruction. The reader moves bytes from the port to a fifo that no test
 * empties, so a flooding device brings it to a full fifo. In the tests the reader runs before the
 * analyzer is started.
 */
#include "recorder/Reader.h"

#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/sim/Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace qvx::app;
namespace dev = qvx::device;

namespace {

using Clock = std::chrono::steady_clock;

// A simulated analyzer of this test process, streaming once started.
class StreamingAnalyzer {
public:
    explicit StreamingAnalyzer(const std::string& scenario)
    {
        std::string error;
        bus = dev::sim::InstallScenario(scenario, &error);
        EXPECT_TRUE(bus) << error;
        EXPECT_EQ(finder.Search(""), 1);
        analyzer = finder.CreateAnalyzer(&port);
        EXPECT_TRUE(port.IsOpen());
    }
    // Taken down from the user to the used: the analyzer goes before the port it was created with,
    // and the scenario is removed last.
    ~StreamingAnalyzer()
    {
        analyzer.reset();
        port.Close();
        bus.reset();
        dev::sim::RemoveScenario();
    }
    void Start()
    {
        analyzer->SendEventMask(0xFF);
        analyzer->SendModeWord(false, false, false, true, true);
        analyzer->SendStartTime(0);
        analyzer->SendStart();
    }

    std::shared_ptr<dev::sim::SimulatedBus> bus;
    dev::AnalyzerFinder finder{nullptr, 0, 0, true};
    dev::FtdiPort port;
    std::unique_ptr<dev::Analyzer> analyzer;
};

// Polls every 5 ms and gives up after the timeout, so a hanging thread fails the test instead of
// blocking it.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    const auto end = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

const char* kFlood = "clock virtual\ndevice \"QVX-RS232\" QVX00001 loaded\nline A 1000000 8N1\nflood A forever\n";

TEST(Reader, StopEndsTheWaitOnAFullFifo)
{
    StreamingAnalyzer sim(kFlood);
    zrb::Fifo fifo(4096); // nobody reads it: it fills at once
    Reader reader(&sim.port, &fifo, 1);
    reader.Run();
    sim.Start();
    // A full fifo holds one byte less than its size, here 4095 of 4096.
    ASSERT_TRUE(WaitUntil([&] { return fifo.ReadAvailable() == fifo.Size() - 1; }));
    sim.analyzer->SendStop();
    reader.RequestStop();
    ASSERT_TRUE(WaitUntil([&] { return reader.IsFinished(); })) << "the reader hangs on the full fifo";
    reader.Join();
    // A requested stop must not be reported as a lost analyzer.
    EXPECT_FALSE(reader.HasFailed());
}

TEST(Reader, FailingReadsMeanTheAnalyzerIsGone)
{
    StreamingAnalyzer sim("clock virtual\ndevice \"QVX-RS232\" QVX00001 loaded\nwait 1ms\nfault read-error\n");
    zrb::Fifo fifo(1 << 16);
    Reader reader(&sim.port, &fifo, 1);
    reader.Run();
    sim.Start();
    ASSERT_TRUE(WaitUntil([&] { return reader.HasFailed(); }));
    // Checked without another wait: once the failure is visible, the reader has to count as
    // finished.
    EXPECT_TRUE(reader.IsFinished());
    reader.Join();
}

TEST(Reader, DestructorEndsTheThread)
{
    StreamingAnalyzer sim(kFlood);
    zrb::Fifo fifo(4096);
    {
        // The inner block destroys the reader while the fifo and the port still exist.
        Reader reader(&sim.port, &fifo, 0);
        reader.Run();
        sim.Start();
        // Makes sure that the thread is really moving data when the destructor runs.
        ASSERT_TRUE(WaitUntil([&] { return fifo.ReadAvailable() > 0; }));
    } // joins here, whatever the fifo holds
    SUCCEED();
}

} // namespace
