// Scenario files come from the user's disk: the parser must refuse any text
// cleanly, and a scenario it takes must play without crashing or running
// away. Each parsed scenario is played under the virtual clock: every device
// is set streaming and started, its stream is read for a bounded number of
// bytes and of record time, and every item goes through the decoder, as the
// recorder would take it.
#include "device/AnalyzerModels.h"
#include "device/RawEventDecoder.h"
#include "device/sim/Scenario.h"
#include "device/sim/Simulator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace qvx::device;

constexpr size_t kMaxDevices = 4;
constexpr int kMaxReads = 4;
constexpr uint32_t kReadSize = 4096;
constexpr uint64_t kMaxVirtualNs = 60ull * 1000000000ull;

void Play(sim::SimulatedAnalyzer& device)
{
    if (!device.TryOpen())
        return;
    const AnalyzerModel* model = FindAnalyzerModel(device.Spec().description);
    const DeviceDescriptor descriptor(device.Spec().description, device.Spec().serialNumber);
    auto analyzer = model ? model->create(nullptr, descriptor) : nullptr;
    if (analyzer)
        analyzer->EnablePlusFeature(true);
    // Everything on: line states, meters, both inputs; then the start.
    std::string commands = analyzer ? analyzer->ModeWordCommand(true, true, true, true, true) : "28bfhlm";
    commands += "5w";
    uint32_t written = 0;
    device.Write(commands.data(), static_cast<uint32_t>(commands.size()), written);

    RawEventDecoder decoder;
    decoder.SetTimeScale(model ? model->TickNs(true) : kStandardTickNs);
    uint64_t carry = 0;
    uint64_t reached = 0; // record time of the last event
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> chunk(kReadSize);
    for (int i = 0; i < kMaxReads && reached < kMaxVirtualNs; ++i) {
        uint32_t waiting = 0, got = 0;
        if (device.QueueStatus(waiting) != 0 || waiting == 0)
            break;
        if (device.Read(chunk.data(), kReadSize, got) != 0)
            break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        size_t at = 0;
        while (at + 4 <= bytes.size()) {
            qvx::common::LogEvent event;
            const int r = decoder.Decode(bytes.data() + at, event, carry, false);
            if (r == RawEventDecoder::kEvent)
                reached = event.Timestamp();
            at += r < 0 ? static_cast<size_t>(-r) : 4;
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    device.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::Scenario scenario;
    std::string error;
    uint64_t ns = 0;
    sim::ParseTimeNs(text.substr(0, 32), ns);
    sim::LineFraming framing;
    sim::ParseFraming(text.substr(0, 3), framing);
    if (!sim::ParseScenario(text, scenario, error))
        return 0;
    if (scenario.devices.empty())
        __builtin_trap(); // a parsed scenario always has a device
    scenario.realTime = false; // the wall clock has no place in a fuzz run
    if (scenario.devices.size() > kMaxDevices)
        scenario.devices.resize(kMaxDevices);
    sim::SimulatedBus bus(scenario, "");
    for (size_t i = 0; i < bus.DeviceCount(); ++i)
        Play(bus.Device(i));
    return 0;
}
