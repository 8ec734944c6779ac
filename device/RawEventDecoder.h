#pragma once

#include "device/ItemCodes.h"
#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>

namespace qvx::device {

// Turns one 4-byte item of the analyzer's word stream (two 16-bit little-endian
// words) into one event or consumes it as a state change or marker. The state
// (time scale, last line and valid states, line-4 level, pending error flags)
// lives in the object; the carry belongs to the caller.
class RawEventDecoder {
public:
    static constexpr int kEvent = 4;
    static constexpr int kConsumed = 0;
    static constexpr int kNoStartWord = -1;
    static constexpr int kInvalid = -2;

    // 4 event completed; 0 consumed (the markers, EventMarkerValue to
    // EventMarkerLinkState, carry their value in the data byte); -1 the first
    // word is no start word; -2 invalid code or no continuation.
    inline int Decode(const uint8_t* item, common::LogEvent& event, uint64_t& carry, bool nineBit);

    void SetTimeScale(uint64_t nanosecondsPerTick) { timeScale_ = nanosecondsPerTick; }
    uint64_t TimeScale() const { return timeScale_; }
    uint8_t LastLogicState() const { return lastLogic_; }
    uint8_t LastValidState() const { return lastValid_; }
    // Back to the state after construction (the time scale is kept).
    void Reset();

private:
    uint64_t timeScale_ = 1;
    uint8_t lastLogic_ = 0;
    uint8_t lastValid_ = 0;
    uint8_t line4Level_ = 0;
    uint8_t pending_[2] = {0, 0}; // error flags waiting for the next character of A, B
};

// Inline: the decoder runs once per item of a stream of millions a second.
inline int RawEventDecoder::Decode(const uint8_t* item, common::LogEvent& event, uint64_t& carry, bool nineBit)
{
    const unsigned w0 = item[0] | (item[1] << 8);
    if (!(w0 & 0x0080) || (w0 & 0x8000))
        return kNoStartWord;
    const unsigned w1 = item[2] | (item[3] << 8);
    const uint8_t code = static_cast<uint8_t>(((w0 >> 4) & 7) | (((w0 >> 3) & 1) << 3));
    const uint8_t d = static_cast<uint8_t>(((w0 >> 8) & 0x7F) | ((w0 & 1) << 7));

    event.SetLogicState(lastLogic_);
    event.SetValidState(lastValid_);
    event.SetType(code);

    // Characters are nearly all of the stream: their own short road.
    if (code <= kItemCharB) {
        uint8_t& pending = pending_[code];
        uint16_t data = d;
        unsigned error = pending;
        // With nine data bits the parity flag carries the ninth bit.
        if (pending == CharacterParity && nineBit) {
            data = static_cast<uint16_t>(0x100 | d);
            error = CharacterOk;
        }
        // Cleared only when set: a store on every character would make the
        // next character's load wait for it.
        if (pending != 0)
            pending = 0;
        event.SetData(data);
        event.SetError(static_cast<uint16_t>(error));
        event.SetTopBit(line4Level_);
        if ((w1 & 0x70) != 0x70)
            return kInvalid;
        const uint64_t t13 = ((w1 >> 8) & 0x7F) | ((w1 & 0x0F) << 7) | (((w0 >> 1) & 3) << 11);
        event.SetTimestamp(((carry << 13) | t13) * timeScale_);
        return kEvent;
    }
    event.SetData(0);
    // Items taken without their time still carry a time word: when it is
    // missing (a word was lost), the item is refused before it changes any
    // state, so the word after its start word is tried as the next item.
    const bool timeWord = (w1 & 0x70) == 0x70;

    switch (code) {
        case kItemLineState:
            event.SetLogicState(d);
            event.SetValidState(lastValid_);
            event.SetError(CharacterOk);
            event.SetTopBit(0);
            lastLogic_ = d;
            if (lastValid_ & 0x10)
                line4Level_ = (d & 0x10) ? 1 : 0;
            break;
        case kItemValidState:
            if (!timeWord)
                return kInvalid;
            event.SetValidState(d);
            lastValid_ = d;
            return kConsumed;
        case kItemControl:
            if (!timeWord)
                return kInvalid;
            if ((d & kControlMarkerMask) == kControlLinkBase) {
                event.SetType(common::EventMarkerLinkState);
                event.SetData(d & 3);
            } else if ((d & kControlMarkerMask) == kControlValueBase) {
                event.SetType(common::EventMarkerValue);
                event.SetData(d & 7);
            } else if (d & kControlCarry) {
                ++carry;
            } else if (d & kControlErrorFlags) {
                pending_[0] = static_cast<uint8_t>(pending_[0] | ((d >> 1) & 3));
                pending_[1] = static_cast<uint8_t>(pending_[1] | ((d >> 3) & 3));
            } else if (d == kControlRecording) {
                event.SetType(common::EventMarkerRecordState);
                event.SetData(RecordRecording);
            } else if (d == kControlStopped) {
                event.SetType(common::EventMarkerRecordState);
                event.SetData(RecordStopped);
            } else if (d == kControlPaused) {
                event.SetType(common::EventMarkerRecordState);
                event.SetData(RecordPaused);
            }
            return kConsumed;
        case kItemCpu:
        case kItemMeter:
            event.SetData(d);
            event.SetError(CharacterOk);
            event.SetTopBit(0);
            break;
        case kItemGap:
            event.SetData(d);
            event.SetError(CharacterOk);
            event.SetTopBit(0);
            carry += d;
            break;
        case kItemStartNibble:
            if (!timeWord)
                return kInvalid;
            event.SetType(common::EventMarkerStartTime);
            event.SetData(d);
            return kConsumed;
        default: return kInvalid;
    }

    if (!timeWord)
        return kInvalid;
    const uint64_t t13 = ((w1 >> 8) & 0x7F) | ((w1 & 0x0F) << 7) | (((w0 >> 1) & 3) << 11);
    event.SetTimestamp(((carry << 13) | t13) * timeScale_);
    return kEvent;
}

} // namespace qvx::device
