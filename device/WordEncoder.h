#pragma once

#include <cstdint>

namespace qvx::device {

// Item codes of the analyzer's word stream.
enum ItemCode : uint8_t {
    kItemCharA = 0,
    kItemCharB = 1,
    kItemLineState = 2,
    kItemValidState = 3,
    kItemControl = 4,
    kItemCpu = 5,
    kItemGap = 6,
    kItemMeter = 8,
    kItemStartNibble = 9,
};

// Data values of control words.
constexpr uint8_t kControlCarry = 0x01;
constexpr uint8_t kControlRecording = 0x20;
constexpr uint8_t kControlStopped = 0x40;
constexpr uint8_t kControlPaused = 0x60;
constexpr uint8_t kControlLinkBase = 0x90; // | link state 0..3
// Error flags of the next character: input A bits 1-2, input B bits 3-4.
constexpr uint8_t ErrorFlagsControl(int input, int flags)
{
    return static_cast<uint8_t>((flags & 3) << (input == 0 ? 1 : 3));
}

// Writes one item (start word, time word; little-endian); unused bits stay 0.
inline void EncodeItem(uint8_t code, uint8_t data, uint32_t tick13, uint8_t out[4])
{
    const uint16_t w0 = static_cast<uint16_t>(0x80 | ((code & 7) << 4) | (((code >> 3) & 1) << 3) |
                                              (((tick13 >> 11) & 3) << 1) | ((data >> 7) & 1) | ((data & 0x7F) << 8));
    const uint16_t w1 = static_cast<uint16_t>(0x70 | ((tick13 >> 7) & 0x0F) | ((tick13 & 0x7F) << 8));
    out[0] = static_cast<uint8_t>(w0);
    out[1] = static_cast<uint8_t>(w0 >> 8);
    out[2] = static_cast<uint8_t>(w1);
    out[3] = static_cast<uint8_t>(w1 >> 8);
}

} // namespace qvx::device
