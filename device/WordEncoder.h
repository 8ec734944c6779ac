/*
 * Packs an item code, a data byte and a 13-bit tick into the four bytes that
 * RawEventDecoder::Decode takes apart.
 */
#pragma once

#include "device/ItemCodes.h"

#include <cstdint>

namespace qvx::device {

// Writes one item (start word, time word; little-endian); unused bits stay 0.
inline void EncodeItem(uint8_t code, uint8_t data, uint32_t tick13, uint8_t out[4])
{
    // Code 1, data 0x85 and tick 5000 give w0 = 0x0595 and w1 = 0x0877, so the bytes are 95 05 77
    // 08 in hex. Tick bits above the 13th are dropped.
    const uint16_t w0 = static_cast<uint16_t>(0x80 | ((code & 7) << 4) | (((code >> 3) & 1) << 3) |
                                              (((tick13 >> 11) & 3) << 1) | ((data >> 7) & 1) | ((data & 0x7F) << 8));
    const uint16_t w1 = static_cast<uint16_t>(0x70 | ((tick13 >> 7) & 0x0F) | ((tick13 & 0x7F) << 8));
    out[0] = static_cast<uint8_t>(w0);
    out[1] = static_cast<uint8_t>(w0 >> 8);
    out[2] = static_cast<uint8_t>(w1);
    out[3] = static_cast<uint8_t>(w1 >> 8);
}

} // namespace qvx::device
