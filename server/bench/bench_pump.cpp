// The pump as the main window runs it, without the window: events per second
// through decode, count and store; and under the stress scenario the whole
// road (port, reader thread, fifo, pump, shared record) with the CPU time of
// the thread that runs the pump and the gap items the analyzer had to send;
// and the delay from the analyzer to a reader of the shared record.
#include "device/Analyzer.h"
#include "device/AnalyzerModels.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/RawEventDecoder.h"
#include "device/WordEncoder.h"
#include "device/WorkerThread.h"
#include "device/sim/Scenario.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/InfoPublication.h"
#include "server/core/PumpCore.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/settings/AnalyzerSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qvx;
using namespace qvx::server;

namespace {

class QuietWindow : public RecordUi, public PumpUi {
public:
    void ShowRecordState(int, int) override {}
    void ShowLinkState(int, int) override {}
    void ResetRecordButtons() override {}
    void EnableViewLaunch(bool) override {}
    void ReopenViews() override {}
    int AskSaveUnsavedData() override { return kAnswerNo; }
    std::string AskRecordSavePath(const std::string&) override { return {}; }
    bool SaveRecord(const std::string&, int) override { return false; }
    bool NormalizeProgress(int) override { return true; }
    void EndNormalizeProgress() override {}
    void ShowMeterValue(int) override {}
    void ShowCpuValue(int) override {}
    void RefreshStatus(const PumpStatus&) override {}
};

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Where the record files go: QVX_BENCH_FOLDER (/dev/shm for the big ones),
// else the temporary folder.
std::string BenchFolder()
{
    const char* folder = std::getenv("QVX_BENCH_FOLDER");
    return folder != nullptr ? std::string(folder) : common::GetTempFolder().utf8_string();
}

// A simulated analyzer on an open port, a record of `capacity` events over a
// file in the bench folder, and the pump between them, recording.
struct Rig {
    explicit Rig(const std::string& scenario, std::uint32_t capacity)
        : file(BenchFolder() + "/qvx-bench-pump-" + std::to_string(getpid())), fifo(64u << 20)
    {
        std::string error;
        bus = device::sim::InstallScenario(scenario, &error);
        port.Open("QVX00001");
        analyzer = device::FindAnalyzerModel("QVX-RS232-PLUS")
                       ->create(&port, device::DeviceDescriptor("QVX-RS232-PLUS", "QVX00001"));
        info->Clear();
        events = std::make_unique<ipc::SharedArray<common::LogEvent>>(wxString::FromUTF8(file), ipc::kSharedWriter);
        events->Create(capacity);
        events->Open();
        store = std::make_unique<RecordStore>(*info, *events);
        control = std::make_unique<RecordControl>(*analyzer, settings, *store, window);
        control->SetRecordState(kRecording);
        decoder.SetTimeScale(10);
        pump = std::make_unique<PumpCore>(fifo, decoder, *analyzer, settings, *store, *control, window);
    }
    ~Rig()
    {
        pump.reset();
        control.reset();
        store.reset();
        events.reset();
        analyzer.reset();
        port.Close();
        bus.reset();
        device::sim::RemoveScenario();
        std::filesystem::remove(file);
    }

    std::string file;
    std::shared_ptr<device::sim::SimulatedBus> bus;
    device::FtdiPort port;
    std::unique_ptr<device::Analyzer> analyzer;
    app::AnalyzerSettings settings;
    QuietWindow window;
    zrb::Fifo fifo;
    device::RawEventDecoder decoder;
    std::unique_ptr<common::LogInfo> info = std::make_unique<common::LogInfo>();
    std::unique_ptr<ipc::SharedArray<common::LogEvent>> events;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<RecordControl> control;
    std::unique_ptr<PumpCore> pump;
};

void BM_PumpRunsOverAFullFifo(benchmark::State& state)
{
    constexpr std::uint32_t kItems = 1u << 20;
    Rig rig("device \"QVX-RS232-PLUS\" QVX00001 loaded\n", kItems + 16);
    std::vector<std::uint8_t> bytes(kItems * 4);
    for (std::uint32_t i = 0; i < kItems; ++i)
        device::EncodeItem(static_cast<std::uint8_t>(i & 1), static_cast<std::uint8_t>(i), i * 7, &bytes[i * 4]);
    std::uint64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.store->ClearRecord();
        rig.fifo.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        state.ResumeTiming();
        std::size_t taken = 0;
        do {
            const PumpRun run = rig.pump->Run();
            taken = run.taken;
            events += run.stored;
        } while (taken != 0);
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PumpRunsOverAFullFifo)->Unit(benchmark::kMillisecond);

// The stress scenario in real time for two seconds: the reader thread fills
// the fifo, this thread runs the pump as the GUI thread would (1 ms timer).
void BM_StressRoadIntoTheSharedRecord(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig(device::sim::BuiltinScenarioText("stress"), 20u << 20);
        // The scenario floods at 20 Mbit/s: the analyzer must be set to it.
        common::UartParameters uart = rig.settings.GetUart();
        uart.bitrate = 20000000;
        rig.settings.SetParameters(app::AnalyzerSettings::TransmissionUart, &uart);
        ConfigureAnalyzer(*rig.analyzer, rig.settings);
        device::WorkerConnected reader(&rig.port, &rig.fifo);
        reader.SetReadAhead(65536);
        reader.Run();
        rig.analyzer->SendCommandText("28BFH");
        rig.analyzer->SendStart();
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t stored = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            const PumpRun run = rig.pump->Run();
            stored += run.stored;
            if (run.recordFull)
                break;
            if (run.taken < PumpCore::kReceiveBufferSize)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ThreadCpuSeconds() - cpuStart;
        rig.analyzer->SendStop();
        reader.Delete();
        state.counters["events/s"] = static_cast<double>(stored) / seconds;
        state.counters["pump CPU %"] = 100.0 * cpu / seconds;
        state.counters["gap items"] = static_cast<double>(rig.bus->Device(0).GapItems());
    }
}
BENCHMARK(BM_StressRoadIntoTheSharedRecord)->Iterations(1)->Unit(benchmark::kSecond);

// The delay from the simulated analyzer to a viewer: a character every 2 ms
// in real time, the reader thread on the port, the pump on the main window's
// timer ("Tuning.GetGuiIdleTime", 1 ms), and a reader of the shared record
// (its own mapping, as a viewer has) polling every 50 us. An event's delay is
// when the reader first sees it minus when the analyzer had it: the record
// start (taken just before the start command, so the delay is never
// understated) plus the event's time stamp. The viewers redraw every 50 ms;
// the figure to compare with that is the 99th percentile.
void BM_AnalyzerToReaderDelay(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        Rig rig("clock realtime\ndevice \"QVX-RS232-PLUS\" QVX00001 loaded\nline A 115200 8N1\n"
                "repeat forever\n  send A 55\n  wait 2ms\nend\n",
                1u << 20);
        rig.analyzer->EnablePlusFeature(true);
        ConfigureAnalyzer(*rig.analyzer, rig.settings);
        device::WorkerConnected reader(&rig.port, &rig.fifo);
        reader.SetReadAhead(static_cast<int>(ReadAheadBytes(rig.settings.UsbReadAheadSize())));
        reader.Run();
        rig.analyzer->SendCommandText("28BFH");

        std::vector<double> delays; // seconds
        delays.reserve(4096);
        std::atomic<bool> done{false};
        const Clock::time_point recordStart = Clock::now();
        std::thread viewer([&] {
            ipc::SharedArray<common::LogEvent> view(*rig.events);
            view.Open();
            std::uint32_t seen = 0;
            while (!done.load(std::memory_order_acquire)) {
                const std::uint32_t count = view.Count();
                const double now = std::chrono::duration<double>(Clock::now() - recordStart).count();
                seen = std::min(seen, count); // a new record starts from nothing
                for (; seen < count; ++seen) {
                    const common::LogEvent e = *view.At(seen);
                    if (e.Type() == common::EventDataA)
                        delays.push_back(now - static_cast<double>(e.Timestamp()) * 1e-9);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        rig.analyzer->SendStart();
        const auto period = std::chrono::milliseconds(std::max(1, rig.settings.GuiIdleTime()));
        while (Clock::now() - recordStart < std::chrono::seconds(2)) {
            rig.pump->Run();
            std::this_thread::sleep_for(period);
        }
        done.store(true, std::memory_order_release);
        viewer.join();
        rig.analyzer->SendStop();
        reader.Delete();

        if (delays.empty()) {
            state.SkipWithError("the reader saw no event");
            break;
        }
        std::sort(delays.begin(), delays.end());
        const auto at = [&](double q) {
            return 1e3 *
                delays[std::min(delays.size() - 1, static_cast<std::size_t>(q * static_cast<double>(delays.size())))];
        };
        state.counters["events"] = static_cast<double>(delays.size());
        state.counters["median ms"] = at(0.5);
        state.counters["p99 ms"] = at(0.99);
        state.counters["min ms"] = 1e3 * delays.front();
        state.counters["max ms"] = 1e3 * delays.back();
    }
}
BENCHMARK(BM_AnalyzerToReaderDelay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
