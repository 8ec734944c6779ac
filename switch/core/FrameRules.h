#pragma once

#include "switch/model/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qvx::app::sw {

// The status hint of a canvas interaction state (1 to 6; empty for any other),
// untranslated: the frame passes it through the catalogue.
const char* StatusHintFor(int state);

// Which connectors show their hot spots in a state: states 2 to 4 set both
// flags, the other states leave them as they are.
struct HotSpotFlags {
    bool outputs = false;
    bool inputs = false;
};
std::optional<HotSpotFlags> HotSpotsFor(int state);

// "serial - Switch Editor - circuit.qvxdrw" (the middle part already translated).
std::string BuildTitle(const std::string& serial, const std::string& middle, const std::string& fileTitle);
// The title with a leading "*" while the circuit is modified, without it otherwise.
std::string MarkModified(std::string title, bool modified);

// "0001 : text": the line counter in at least four digits.
std::string LogLineText(long counter, const std::string& text);

// Where a new part goes: the view origin plus (20, 20), down to the spacing.
Point NewDecalPosition(Point origin, int spacing);

// The mouse wheel: every event adds its rotation; whole notches (delta each)
// scroll 10 pixels, the rest waits for the next event, so the small deltas of
// smooth scrolling add up instead of each being divided to 0.
class WheelScroll {
public:
    static constexpr int kPixelsPerNotch = 10;
    // The pixels to scroll for this event (positive: the wheel turned away).
    int Add(int rotation, int delta);
    // The same in whole notches, for lists that scroll an item a notch.
    int AddNotches(int rotation, int delta);

private:
    int rest_ = 0;
};

// The scroll position after moving by `step` pixels, inside 0..range-page.
int ClampScrollPosition(int position, int range, int page);

// The one autosave file of an analyzer: ".autosave-<serial>.qvxdrw" in the folder,
// the serial made safe as a file name.
std::string AutosavePath(const std::string& folder, const std::string& serial);
// The single-instance name of an analyzer's editor: "qvx_switch-<serial>", safe.
std::string InstanceName(const std::string& serial);
// Letters, digits, "-" and "_" kept, everything else "_"; "unknown" when empty.
std::string SafeFileNamePart(const std::string& text);

// What the server takes in one control message, its closing NUL included.
inline constexpr std::size_t kServerMessageLimit = 64 * 1024;
// The whole message text (code, pid, name, arguments) fits the server's limit.
bool FitsServerMessage(std::int32_t code, std::int32_t pid, const std::string& program, const std::string& arguments);

} // namespace qvx::app::sw
