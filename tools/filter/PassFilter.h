#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvx::app {

using qvx::common::LogEvent;

// Event selection bits: lines 1-8, data of input A, data of input B.
inline constexpr int32_t kPassLines = 0xFF;
inline constexpr int32_t kPassDataA = 0x100;
inline constexpr int32_t kPassDataB = 0x200;

// A range of time (kind 1) or event numbers (kind 2); kind 0 none.
struct PassRange {
    int32_t kind = 0;
    double from = 0.0; // event numbers (kind 2)
    double to = 0.0;
    int64_t fromNs = 0; // nanoseconds (kind 1), read exactly from the seconds
    int64_t toNs = 0;
};

// "from,to": stored into range with the kind only when from < to. Returns
// what was taken when that is not what the text says ("" when it is): an item
// that is no number (its leading number counts, else 0), more than two
// items, no range at all.
std::string ParseRange(const std::string& text, int32_t kind, PassRange& range);

// The filter state while events flow.
class PassFilter {
public:
    PassFilter(int32_t mask, const PassRange& range);

    // Classifies the event against the previous one (any type), keeps it as
    // the previous one and says whether it passes.
    bool Pass(const LogEvent& event)
    {
        State state = state_;
        bool pass = Passes(state, event);
        state_ = state;
        return pass;
    }
    // Passes the raw events at data in order up to the first that does not
    // pass (it is taken as well); returns how many passed before it (count
    // when all did). The loop keeps the state in locals: the raw bytes could
    // otherwise alias it, which forces a reload for every event.
    std::size_t PassRun(const char* data, std::size_t count)
    {
        State state = state_;
        std::size_t i = 0;
        if (state.kind == 0) {
            // Without a range only the type and line bytes count: read just them.
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data) + kTypeOffset;
            while (i < count && Classify(state, bytes[0], bytes[1], bytes[2])) {
                ++i;
                bytes += sizeof(LogEvent);
            }
        } else {
            while (i < count && Passes(state, LogEvent::FromBytes(data + i * sizeof(LogEvent))))
                ++i;
        }
        state_ = state;
        return i;
    }
    // The event as written: without a data bit in the mask the unselected lines read as 0.
    LogEvent Output(const LogEvent& event) const;
    // With a data bit in the mask every passed event is written as it is.
    bool WritesUnchanged() const { return mask_ > kPassLines; }

private:
    struct State {
        int32_t mask;
        int32_t kind;
        int64_t from;
        int64_t to;
        // The line bytes of the previous event (any type): all a line-state class needs.
        uint8_t previousLogic;
        uint8_t previousValid;
    };

    // Where the type, logic and valid bytes lie in the stream's 24 bytes of an
    // event: right after the 8-byte time word.
    static constexpr std::size_t kTypeOffset = 8;

    // The class of the event against the previous one (any type) and the mask;
    // the event becomes the previous one.
    static bool Classify(State& state, uint8_t type, uint8_t logic, uint8_t valid)
    {
        int32_t cls = 0;
        switch (type) {
            case qvx::common::EventDataA: cls = kPassDataA; break;
            case qvx::common::EventDataB: cls = kPassDataB; break;
            case qvx::common::EventLineState:
                cls = static_cast<uint8_t>((logic ^ state.previousLogic) | (valid ^ state.previousValid));
                break;
            default: break;
        }
        state.previousLogic = logic;
        state.previousValid = valid;
        return (cls & state.mask) != 0;
    }

    static bool Passes(State& state, const LogEvent& event)
    {
        if (!Classify(state, event.Type(), event.LogicState(), event.ValidState()))
            return false;
        switch (state.kind) {
            case 1:
                return static_cast<uint64_t>(state.from) <= event.Timestamp() &&
                    event.Timestamp() <= static_cast<uint64_t>(state.to);
            case 2:
                return static_cast<uint32_t>(state.from) <= event.Number() &&
                    event.Number() <= static_cast<uint32_t>(state.to);
            default: return true;
        }
    }

    int32_t mask_;
    State state_;
};

} // namespace qvx::app
