// The pump as the main window runs it, without the window: events per second
// through decode, count and store; and under the stress scenario the whole
// road (port, reader thread, fifo, pump, shared record) with the CPU time of
// the thread that runs the pump and the gap items the analyzer had to send.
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
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/PumpCore.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/settings/AnalyzerSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unistd.h>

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

// A simulated analyzer on an open port, a record of `capacity` events over a
// file in /tmp, and the pump between them, recording.
struct Rig {
    explicit Rig(const std::string& scenario, std::uint32_t capacity)
        : file((std::filesystem::temp_directory_path() / ("qvx-bench-" + std::to_string(getpid()))).string()),
          fifo(64u << 20)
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

} // namespace

BENCHMARK_MAIN();
