// A firmware file comes from the user's disk (qvx_record -f, the server's
// firmware option): any bytes must give a clean result. The image's header is
// read for its date, checked for the placeholder mark and downloaded to a
// simulated analyzer without firmware; the first input byte chooses whether
// that analyzer's port reports itself as real (where a placeholder is refused).
#include "device/AnalyzerFinder.h"
#include "device/FirmwareImages.h"
#include "device/ftdi/FtdiBackend.h"
#include "device/sim/Simulator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace qvx::device;

// The fuzz run has no USB bus to scan: only the simulated analyzer. (This
// definition takes the place of the libftdi back end's.)
namespace qvx::device::ftdi {
Backend* LibFtdiBackend()
{
    return nullptr;
}
} // namespace qvx::device::ftdi

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0; // an empty file is never handed over as an image
    const bool real = data[0] & 1;
    const uint8_t* image = data + 1;
    const size_t n = size - 1;
    auto bus =
        sim::InstallScenario(std::string("device \"QVX-RS232\" FW000001 empty") + (real ? " real-bridge\n" : "\n"));
    if (!bus)
        __builtin_trap();

    AnalyzerFinder finder(image, n, 0, true);
    finder.SetSelectedDevice(DeviceDescriptor("QVX-RS232", "FW000001"));
    const std::string before = finder.FirmwareVersion();
    if (!before.empty() && before.size() != 10)
        __builtin_trap();
    const bool placeholder = finder.UsesPlaceholderImage();
    if (placeholder != IsPlaceholderImage(image, n))
        __builtin_trap();

    int percent = 0, result = 0;
    size_t steps = 0;
    while ((result = finder.DownloadFirmwareStep(percent)) == 0)
        if (++steps > n / 4096 + 2)
            __builtin_trap(); // a download that does not end
    // What goes to the analyzer: everything from the first 0xFF on.
    const size_t sent = static_cast<size_t>(image + n - std::find(image, image + n, 0xFF));
    const DownloadFailure why = finder.LastDownloadFailure();
    const uint64_t received = bus->Device(0).FirmwareBytesReceived();
    if (sent == 0) {
        if (result != -1 || why != DownloadFailure::NoConfigurationData || received != 0)
            __builtin_trap();
    } else if (placeholder && real) {
        if (result != -1 || why != DownloadFailure::PlaceholderRefused || received != 0)
            __builtin_trap();
    } else if (result != 1 || percent != 100 || why != DownloadFailure::None || received != sent) {
        __builtin_trap();
    }
    const std::string after = finder.FirmwareVersion();
    if (!after.empty() && after.size() != 10)
        __builtin_trap();
    bus.reset();
    sim::RemoveScenario();
    return 0;
}
