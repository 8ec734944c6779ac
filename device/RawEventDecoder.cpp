#include "device/RawEventDecoder.h"

#include "libqvxcommon/core/LogEvent.h"

namespace qvx::device {

void RawEventDecoder::Reset() {
    lastLogic_ = lastValid_ = line4Level_ = pendingA_ = pendingB_ = 0;
}

int RawEventDecoder::Decode(const uint8_t* item, common::LogEvent& event, uint64_t& carry, bool nineBit) {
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
    if (code <= 1) {
        uint8_t& pending = code == 0 ? pendingA_ : pendingB_;
        uint16_t data = d;
        unsigned error = pending;
        if (pending == 2 && nineBit) {
            data = static_cast<uint16_t>(0x100 | d);
            error = 0;
        }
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

    switch (code) {
    case 0:
    case 1: {
        // Each character carries only its own error and flag bits.
        event.SetTopBit(line4Level_);
        event.SetData(d);
        uint8_t& pending = code == 0 ? pendingA_ : pendingB_;
        if (pending == 2 && nineBit) {
            event.SetData(static_cast<uint16_t>(0x100 | d));
            event.SetError(0);
        } else {
            event.SetError(pending);
        }
        pending = 0;
        break;
    }
    case 2:
        event.SetLogicState(d);
        event.SetValidState(lastValid_);
        event.SetError(0);
        event.SetTopBit(0);
        lastLogic_ = d;
        if (lastValid_ & 0x10)
            line4Level_ = (d & 0x10) ? 1 : 0;
        break;
    case 3:
        event.SetValidState(d);
        lastValid_ = d;
        return kConsumed;
    case 4:
        if ((d & 0xF8) == 0x90) {
            event.SetType(254);
            event.SetData(d & 3);
        } else if ((d & 0xF8) == 0x88) {
            event.SetType(251);
            event.SetData(d & 7);
        } else if (d & 0x01) {
            ++carry;
        } else if (d & 0x1E) {
            pendingA_ = static_cast<uint8_t>(pendingA_ | ((d >> 1) & 3));
            pendingB_ = static_cast<uint8_t>(pendingB_ | ((d >> 3) & 3));
        } else if (d == 0x20) {
            event.SetType(253);
            event.SetData(3);
        } else if (d == 0x40) {
            event.SetType(253);
            event.SetData(1);
        } else if (d == 0x60) {
            event.SetType(253);
            event.SetData(2);
        }
        return kConsumed;
    case 5:
    case 8:
        event.SetData(d);
        event.SetError(0);
        event.SetTopBit(0);
        break;
    case 6:
        event.SetData(d);
        event.SetError(0);
        event.SetTopBit(0);
        carry += d;
        break;
    case 9:
        event.SetType(252);
        event.SetData(d);
        return kConsumed;
    default:
        return kInvalid;
    }

    if ((w1 & 0x70) != 0x70)
        return kInvalid;
    const uint64_t t13 = ((w1 >> 8) & 0x7F) | ((w1 & 0x0F) << 7) | (((w0 >> 1) & 3) << 11);
    event.SetTimestamp(((carry << 13) | t13) * timeScale_);
    return kEvent;
}

} // namespace qvx::device
