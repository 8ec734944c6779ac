#include "device/ftdi/FtdiBackend.h"

namespace qvx::device::ftdi {

Backend* LibFtdiBackend() { return nullptr; }

} // namespace qvx::device::ftdi
