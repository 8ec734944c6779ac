// Decoder throughput over mixed items, and the whole road under the stress
// scenario: simulated analyzer (real-time) -> port -> reader -> fifo -> decoder.
#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/RawEventDecoder.h"
#include "device/WordEncoder.h"
#include "device/WorkerThread.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/ProtocolParameters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

using namespace qvx::device;

namespace {

// Builds count encoded items back to back, four bytes each. The fixed seed gives the same stream
// on each run, so timings can be compared.
std::vector<uint8_t> MixedItems(size_t count)
{
    std::vector<uint8_t> bytes(count * 4);
    std::mt19937 random(7);
    for (size_t i = 0; i < count; ++i) {
        const unsigned r = random() % 100;
        // Out of 100 draws about 45 give code 0, 45 code 1, 5 code 2 and 5 code 4. For code 4 the
        // random byte is replaced: r of 95, 97 and 99 makes a carry, 96 and 98 make error flags,
        // which the decoder holds until a later character.
        uint8_t code = r < 45 ? 0 : r < 90 ? 1 : r < 95 ? 2 : 4;
        uint8_t data = static_cast<uint8_t>(random());
        if (code == 4)
            data = (r & 1) ? kControlCarry : ErrorFlagsControl(r & 2 ? 0 : 1, 2);
        // The tick counts up and wraps at 8192, the range of the 13-bit time field. Carries fall
        // at random places, not at the wraps, so the decoded times are not in order.
        EncodeItem(code, data, static_cast<uint32_t>(i & 8191), &bytes[i * 4]);
    }
    return bytes;
}

// Measures Decode alone: the items are encoded before the timed loop. The decoder and the carry
// live across iterations, and the events counter adds up over them.
void DecodeMixedItems(benchmark::State& state)
{
    const size_t count = 1 << 20;
    const std::vector<uint8_t> bytes = MixedItems(count);
    RawEventDecoder decoder;
    decoder.SetTimeScale(10);
    uint64_t carry = 0;
    qvx::common::LogEvent event;
    uint64_t events = 0;
    for (auto _ : state) {
        // A fixed step of four is enough here because the buffer holds whole items; a byte stream
        // needs the resynchronizing loop of StressPipeline.
        for (size_t i = 0; i < bytes.size(); i += 4)
            events += decoder.Decode(bytes.data() + i, event, carry, false) == 4;
        // Keeps the compiler from dropping the decoding as unused work.
        benchmark::DoNotOptimize(event);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(DecodeMixedItems)->Unit(benchmark::kMillisecond);

double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Runs the simulated analyzer for the given number of seconds, with this thread as the fifo's
// consumer. The setup order matters: the scenario is installed before the search, and the reader
// runs before the analyzer is started.
void StressPipeline(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        auto bus = sim::InstallScenario(sim::BuiltinScenarioText("stress"));
        AnalyzerFinder finder(nullptr, 0, 0, true);
        finder.Search("");
        FtdiPort port;
        auto analyzer = finder.CreateAnalyzer(&port);
        analyzer->EnablePlusFeature(true);
        zrb::Fifo fifo(10000000);
        // Declared after the port and the fifo, so on leaving the scope its destructor joins the
        // thread before either of them goes.
        WorkerConnected reader(&port, &fifo);
        reader.Run();
        // The reader purges the port before it reports that it is reading; data sent before that
        // point could be thrown away.
        while (!reader.IsReading())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        analyzer->SendTransmission(qvx::common::UartParameters{20000000, 8, 0, false, false});
        analyzer->SendModeWord(false, false, false, true, true);
        // Taken just before the start command, so that the simulator's work during setup is not
        // counted.
        const double pacerBefore = bus->PacerCpuSeconds();
        analyzer->SendStart();

        RawEventDecoder decoder;
        decoder.SetTimeScale(10);
        uint64_t carry = 0;
        uint64_t events = 0, gaps = 0, invalid = 0;
        std::vector<char> buffer(24000);
        size_t pending = 0;
        const double cpuBefore = ThreadCpu();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        qvx::common::LogEvent event;
        while (std::chrono::steady_clock::now() < end) {
            // New bytes go behind the up to three left from the last round, so there is always
            // room and 0 means an empty fifo.
            const int n = fifo.Read(buffer.data() + pending, static_cast<int>(buffer.size() - pending));
            if (n == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            pending += static_cast<size_t>(n);
            size_t i = 0;
            while (i + 4 <= pending) {
                const int r = decoder.Decode(reinterpret_cast<const uint8_t*>(buffer.data()) + i, event, carry, false);
                // The negative result is also the number of bytes to skip: -1 moves on one byte,
                // in case the words are split at the wrong byte, and -2 skips the refused start
                // word so that the next word is tried.
                if (r < 0) {
                    ++invalid;
                    i += static_cast<size_t>(-r);
                    continue;
                }
                i += 4;
                if (r == 4) {
                    ++events;
                    gaps += event.Type() == qvx::common::EventGap;
                }
            }
            // Moves the incomplete item to the front, where the next read completes it. With 10
            // bytes and two items decoded, i is 8 and 2 bytes stay.
            std::memmove(buffer.data(), buffer.data() + i, pending - i);
            pending -= i;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double decoderCpu = ThreadCpu() - cpuBefore;
        const double pacerCpu = bus->PacerCpuSeconds() - pacerBefore;
        analyzer->SendStop();
        // Has to come before CpuSeconds, which is set when the thread ends, and before the port is
        // closed under the reader.
        reader.Delete();
        state.SetIterationTime(elapsed);
        state.counters["events_per_s"] = static_cast<double>(events) / elapsed;
        state.counters["gap_items"] = static_cast<double>(gaps);
        state.counters["invalid"] = static_cast<double>(invalid);
        // CPU seconds per elapsed second: 0.25 is a quarter of one core. The reader's figure
        // covers its whole life, with setup and final drain, the decoder's just the loop above.
        state.counters["reader_cpu"] = reader.CpuSeconds() / elapsed;
        state.counters["decoder_cpu"] = decoderCpu / elapsed;
        state.counters["simulator_cpu"] = pacerCpu / elapsed;
        // Taken down in reverse: the analyzer was created on the port, and the port was opened
        // within the scenario.
        analyzer.reset();
        port.Close();
        sim::RemoveScenario();
    }
}
// One iteration of three seconds; the time reported is the measured loop, without setup and
// teardown.
BENCHMARK(StressPipeline)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
