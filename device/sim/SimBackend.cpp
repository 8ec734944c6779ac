#include "device/ftdi/FtdiBackend.h"

namespace qvx::device::ftdi {

Backend* SimulatorBackend() { return nullptr; }

} // namespace qvx::device::ftdi
