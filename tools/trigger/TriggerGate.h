#pragma once
// What qvx_trigger writes, given the script's answers: nothing while it waits, the
// header, the events kept before the trigger (the pre-trigger buffer) and the events
// from the trigger on up to the post-trigger count; with multi-trigger it waits again
// after each window and marks the window's end; with pass-through it writes everything
// and the answers change nothing. Runs without a script and without a stream.

#include "libqvxcommon/core/LogEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace qvx::app::trigger {

using qvx::common::LogEvent;

// The events the script is asked about.
enum class TriggerSource { Data, Signal };

// True for the events of the source: data of input A or B, or line states.
bool IsFromSource(TriggerSource source, const LogEvent& event);

struct GateSettings {
    TriggerSource source = TriggerSource::Data;
    std::size_t preTrigger = 4096; // events kept before a trigger
    std::int32_t postTrigger = -1; // events written from the trigger on; -1: to the end
    bool multiTrigger = false;
    bool passThrough = false;
};

// Where the gate writes: the record writer in the tool, a list in tests.
class GateOutput {
public:
    virtual ~GateOutput() = default;
    // The stream's header block; the gate asks for it once, before any event.
    virtual void WriteHeader() = 0;
    virtual void WriteEvent(const LogEvent& event) = 0;
};

// The two events that end a window with multi-trigger: copies of the window's last
// event with the type of a fifo overrun (which also marks trigger windows), data 0
// then 1, data bit 8 cleared.
LogEvent WindowEndMarker(const LogEvent& last, std::uint16_t data);

class TriggerGate {
public:
    TriggerGate(const GateSettings& settings, GateOutput& output);

    // Before the first event: with pass-through the header goes out at once.
    void Begin();
    // Whether the script is asked about the event: it is of the source and the gate
    // waits for a trigger (always, with pass-through).
    bool AsksScript(const LogEvent& event) const;
    // The next event, with the script's answer (false when it was not asked).
    void Take(const LogEvent& event, bool triggers);
    // The window is written and no other follows: the run ends.
    bool Done() const { return done_; }

private:
    void WriteHeaderOnce();

    GateSettings settings_;
    GateOutput& output_;
    std::deque<LogEvent> preBuffer_;
    bool headerWritten_ = false;
    bool triggered_ = false;
    bool done_ = false;
    std::int32_t postCount_;
};

} // namespace qvx::app::trigger
