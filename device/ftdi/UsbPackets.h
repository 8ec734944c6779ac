#pragma once

#include <cstddef>
#include <cstdint>

namespace qvx::device::ftdi {

// An FTDI chip leads every USB packet of its bulk-in stream with two
// modem-status bytes, also a packet that carries nothing else (the latency
// timer sends one when no data waits). A transfer holds whole packets of the
// endpoint's size (512 bytes on high speed, 64 on full speed) and a last one
// that may be shorter.

constexpr size_t kModemStatusBytes = 2;

// Copies the payload of `n` received bytes to `out` (which may be `in`: the
// copy only moves bytes forward) and returns its length. A last packet shorter
// than the status bytes carries nothing.
size_t RemoveModemStatus(const uint8_t* in, size_t n, size_t packetSize, uint8_t* out);

// Room for payload in a transfer of `transferBytes`.
constexpr size_t PayloadRoom(size_t transferBytes, size_t packetSize)
{
    const size_t whole = transferBytes / packetSize;
    const size_t rest = transferBytes % packetSize;
    return whole * (packetSize - kModemStatusBytes) + (rest > kModemStatusBytes ? rest - kModemStatusBytes : 0);
}

} // namespace qvx::device::ftdi
