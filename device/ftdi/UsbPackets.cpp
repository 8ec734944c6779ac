/*
 * Strips the status bytes from each packet and closes the gaps between payloads.
 */
#include "device/ftdi/UsbPackets.h"

#include <cstring>

namespace qvx::device::ftdi {

size_t RemoveModemStatus(const uint8_t* in, size_t n, size_t packetSize, uint8_t* out)
{
    if (packetSize <= kModemStatusBytes)
        return 0;
    size_t written = 0;
    for (size_t at = 0; at < n; at += packetSize) {
        const size_t packet = n - at < packetSize ? n - at : packetSize;
        if (packet <= kModemStatusBytes)
            continue;
        const size_t payload = packet - kModemStatusBytes;
        // Source and destination may overlap, hence memmove. With n 70 and packetSize 64, 62 bytes
        // and then 4 are written.
        std::memmove(out + written, in + at + kModemStatusBytes, payload);
        written += payload;
    }
    return written;
}

} // namespace qvx::device::ftdi
