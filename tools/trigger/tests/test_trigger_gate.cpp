// The trigger tool's window rules over event sequences, without a script or a stream:
// which events the script is asked about and what is written for its answers.

#include "tools/trigger/TriggerGate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qvx::app::trigger;
using namespace qvx::common;

namespace {

// Events by type letter: A and B data, L line state, g gap, s start-time marker.
LogEvent EventOf(char kind, std::uint32_t number)
{
    LogEvent event;
    switch (kind) {
        case 'A': event.SetType(EventDataA); break;
        case 'B': event.SetType(EventDataB); break;
        case 'L': event.SetType(EventLineState); break;
        case 'g': event.SetType(EventGap); break;
        default: event.SetType(EventMarkerStartTime); break;
    }
    event.SetNumber(number);
    event.SetTimestamp(1000u * (number + 1));
    // Bit 8 is set in every event, so event 41 carries 0x129; the marker test relies on this to
    // see the bit cleared.
    event.SetData(static_cast<std::uint16_t>(0x100 | number));
    return event;
}

// What the gate wrote: "H" for the header, event numbers, "m0"/"m1" for the end markers.
class Written final : public GateOutput {
public:
    void WriteHeader() override { Add("H"); }
    void WriteEvent(const LogEvent& event) override
    {
        // An end marker is a gap event too and carries the number of the window's last event, so
        // the type alone cannot tell it from an input gap. After a window ending at event 4 the
        // markers read m0 m1, not 4 4. Only one gap number is kept, so a case holds at most one
        // 'g'.
        Add(event.Type() == EventGap && event.Number() != inputGap_ ? "m" + std::to_string(event.Data())
                                                                    : std::to_string(event.Number()));
    }
    // The gap event of the input: written as its number, not as a marker.
    void SetInputGap(std::uint32_t number) { inputGap_ = number; }
    const std::string& Text() const { return text_; }

private:
    void Add(const std::string& item) { text_ += (text_.empty() ? "" : " ") + item; }

    std::string text_;
    // No event of the cases has this number, so until a gap is announced a written gap event
    // counts as a marker.
    std::uint32_t inputGap_ = UINT32_MAX;
};

struct GateCase {
    const char* name;
    GateSettings settings;
    const char* events; // one letter per event, numbered from 0
    std::set<int> triggers; // the events the script answers true to, when asked
    // Numbers of the events for which AsksScript returned true, joined by spaces; written uses the
    // notation of Written. Both are compared as whole strings, so order and spacing count.
    const char* asked;
    const char* written;
};

// The post count includes the trigger itself, and 0 gives the same output as 1; -1 keeps the
// window open to the end of the events.
GateSettings Settings(std::size_t pre, std::int32_t post, bool multi = false, bool passThrough = false,
                      TriggerSource source = TriggerSource::Data)
{
    GateSettings settings;
    settings.source = source;
    settings.preTrigger = pre;
    settings.postTrigger = post;
    settings.multiTrigger = multi;
    settings.passThrough = passThrough;
    return settings;
}

// In "pre 2 post 3" the trigger at 4 brings out 2 and 3 from before it, then 4, 5 and 6, and the
// gate is done, so 7 and 8 are not offered. Line states and gaps take up pre-trigger places like
// data: with pre 3 and a trigger at 5, the gap at 3 is one of the three events kept.
const GateCase Cases[] = {
    {"never", Settings(4096, -1), "AABL", {}, "0 1 2", ""},
    {"defaults: everything before and after", Settings(4096, -1), "AALBAgA", {4}, "0 1 3 4", "H 0 1 2 3 4 5 6"},
    {"pre 2 post 3: then the run ends", Settings(2, 3), "AAAAAAAAA", {4}, "0 1 2 3 4", "H 2 3 4 5 6"},
    {"post 0 and 1 write the trigger only", Settings(1, 0), "AAAAA", {2}, "0 1 2", "H 1 2"},
    {"post 1", Settings(1, 1), "AAAAA", {2}, "0 1 2", "H 1 2"},
    {"pre 0 keeps nothing", Settings(0, 2), "AAAA", {1}, "0 1", "H 1 2"},
    {"only the last events before the trigger", Settings(3, 1), "ALAgAAA", {5}, "0 2 4 5", "H 2 3 4 5"},
    {"the script is not asked inside a window", Settings(0, 3), "AAAAAA", {1, 2, 3}, "0 1", "H 1 2 3"},
    {"multi: markers after each window, the header once",
     Settings(2, 1, true),
     "AAAAAAAAAA",
     {4, 8},
     "0 1 2 3 4 5 6 7 8 9",
     "H 2 3 4 m0 m1 6 7 8 m0 m1"},
    {"multi: the script is asked again after the markers",
     Settings(0, 2, true),
     "AAAAAA",
     {1, 3},
     "0 1 3 5",
     "H 1 2 m0 m1 3 4 m0 m1"},
    {"multi without a post count: one window to the end", Settings(1, -1, true), "AAAAA", {1, 3}, "0 1", "H 0 1 2 3 4"},
    {"signal source: data is kept and written, never asked",
     Settings(4096, -1, false, false, TriggerSource::Signal),
     "AALBLA",
     {4},
     "2 4",
     "H 0 1 2 3 4 5"},
    {"pass-through: the header first, everything, answers ignored",
     Settings(1, 1, false, true),
     "AgLBA",
     {0, 4},
     "0 3 4",
     "H 0 1 2 3 4"},
};

TEST(TriggerGate, WindowsOverEventSequences)
{
    for (const GateCase& c : Cases) {
        Written out;
        TriggerGate gate(c.settings, out);
        gate.Begin();
        std::string asked;
        const std::string events = c.events;
        // Same order of calls as the tool's main loop: Done, then AsksScript, then Take for each
        // event, asked or not.
        for (std::size_t i = 0; i < events.size() && !gate.Done(); ++i) {
            const LogEvent event = EventOf(events[i], static_cast<std::uint32_t>(i));
            if (events[i] == 'g') {
                // Must come before Take, which may write the gap at once.
                out.SetInputGap(event.Number());
            }
            const bool asks = gate.AsksScript(event);
            if (asks) {
                asked += (asked.empty() ? "" : " ") + std::to_string(i);
            }
            // An event listed in triggers counts only when the gate asked about it. In "the script
            // is not asked inside a window" 2 and 3 are listed too, but the window opened at 1 is
            // still running, so they reach Take as false.
            gate.Take(event, asks && c.triggers.count(static_cast<int>(i)) != 0);
        }
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(out.Text(), c.written) << c.name;
    }
}

TEST(TriggerGate, WindowEndMarkersCopyTheLastEvent)
{
    // An input B data event with data 0x129, so its type and data both differ from what the
    // markers must have, while error and logic state get values that show they were copied.
    LogEvent last = EventOf('B', 41);
    last.SetError(2);
    last.SetLogicState(0x5A);
    for (std::uint16_t data : {0, 1}) {
        const LogEvent marker = WindowEndMarker(last, data);
        EXPECT_EQ(marker.Type(), EventGap);
        // Compares the whole data word: a marker that kept the event's bit 8 would give 0x100 or
        // 0x101 here.
        EXPECT_EQ(marker.Data(), data) << "data bit 8 cleared";
        EXPECT_EQ(marker.Number(), 41u);
        EXPECT_EQ(marker.Timestamp(), last.Timestamp());
        EXPECT_EQ(marker.Error(), 2);
        EXPECT_EQ(marker.LogicState(), 0x5A);
    }
}

} // namespace
