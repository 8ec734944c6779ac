#pragma once

#include <cstdint>

namespace qvx::device {

// The analyzer's word stream: every item is a start word with a 4-bit item
// code and 8 data bits, then a time word (RawEventDecoder reads items,
// EncodeItem writes them).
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

// Data values of control items, in the order the decoder tests them.
constexpr uint8_t kControlMarkerMask = 0xF8;
constexpr uint8_t kControlLinkBase = 0x90; // | link state 0..3
constexpr uint8_t kControlValueBase = 0x88; // | value 0..7
constexpr uint8_t kControlCarry = 0x01;
constexpr uint8_t kControlErrorFlags = 0x1E;
constexpr uint8_t kControlRecording = 0x20;
constexpr uint8_t kControlStopped = 0x40;
constexpr uint8_t kControlPaused = 0x60;

// Error flags of the next character: input A bits 1-2, input B bits 3-4.
constexpr uint8_t ErrorFlagsControl(int input, int flags)
{
    return static_cast<uint8_t>((flags & 3) << (input == 0 ? 1 : 3));
}

// What a record-state marker (common::EventMarkerRecordState) carries.
enum RecordState : uint8_t {
    RecordStopped = 1,
    RecordPaused = 2,
    RecordRecording = 3,
};

// The error code of a character (the flags the control items announced).
enum CharacterError : uint8_t {
    CharacterOk = 0,
    CharacterFraming = 1,
    CharacterParity = 2,
    CharacterBreak = 3,
};

} // namespace qvx::device
