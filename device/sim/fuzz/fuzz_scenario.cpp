// Scenario files come from the user's disk: the parser must refuse any text
// cleanly, never crash or loop.
#include "device/sim/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qvx::device::sim::Scenario scenario;
    std::string error;
    if (qvx::device::sim::ParseScenario(text, scenario, error) && scenario.devices.empty())
        __builtin_trap(); // a parsed scenario always has a device
    uint64_t ns = 0;
    qvx::device::sim::ParseTimeNs(text.substr(0, 32), ns);
    qvx::device::sim::LineFraming framing;
    qvx::device::sim::ParseFraming(text.substr(0, 3), framing);
    return 0;
}
