/*
 * Works out the texts, positions and limits an editor window needs, without touching a window. The
 * results depend on the arguments alone, except for the wheel, which carries a remainder from one
 * event to the next. The autosave path and the instance name put the serial through the same
 * character filter.
 */
#include "switch/core/FrameRules.h"

#include "libqvxcommon/core/ControlMessage.h"
#include "switch/model/SchematicEditor.h"

#include <wx/translation.h>

#include <cstdio>

namespace qvx::app::sw {

const char* StatusHintFor(int state)
{
    // wxTRANSLATE only marks a literal for the catalogue and returns it unchanged, so the pointers
    // stay valid for the whole run.
    switch (state) {
        case SchematicEditor::kStateEdit: return wxTRANSLATE("Leftclick to select/move decal");
        case SchematicEditor::kStateDrawLines: return wxTRANSLATE("Leftclick decal connector to start new connection");
        case SchematicEditor::kStateLineFromInput:
            return wxTRANSLATE(
                "Finish line by LeftClick an Output connector, LeftClick adds a node, ESC removes last segment");
        case SchematicEditor::kStateLineFromOutput:
            return wxTRANSLATE(
                "Finish line by LeftClick a Input connector, LeftClick adds a node, ESC removes last segment");
        case SchematicEditor::kStateExecute: return wxTRANSLATE("LeftClick decal for execution (switch or input data)");
        case SchematicEditor::kStateRubberBand: return wxTRANSLATE("Select decals by press left and move mouse");
        default: return "";
    }
}

std::optional<HotSpotFlags> HotSpotsFor(int state)
{
    switch (state) {
        case SchematicEditor::kStateDrawLines: return HotSpotFlags{false, false};
        // A line begun at an input can only end at an output, so just the outputs show their
        // spots; the next case is the reverse.
        case SchematicEditor::kStateLineFromInput: return HotSpotFlags{true, false};
        case SchematicEditor::kStateLineFromOutput: return HotSpotFlags{false, true};
        default: return std::nullopt;
    }
}

std::string BuildTitle(const std::string& serial, const std::string& middle, const std::string& fileTitle)
{
    return serial + middle + fileTitle;
}

std::string MarkModified(std::string title, bool modified)
{
    // Looking at the first character keeps repeated calls from piling up stars.
    const bool marked = !title.empty() && title.front() == '*';
    if (modified && !marked)
        title.insert(title.begin(), '*');
    else if (!modified && marked)
        title.erase(title.begin());
    return title;
}

std::string LogLineText(long counter, const std::string& text)
{
    // Enough for a 64-bit counter: at most 20 characters, 3 for the separator and the NUL.
    char number[32];
    std::snprintf(number, sizeof number, "%04ld : ", counter);
    return number + text;
}

Point NewDecalPosition(Point origin, int spacing)
{
    if (spacing < 1)
        spacing = 1;
    auto down = [spacing](int v) {
        // The remainder of a negative number is negative in C++, so one more step is needed to
        // round down: with spacing 10, -3 becomes -10, while -20 stays.
        const int rest = v % spacing;
        return rest < 0 ? v - rest - spacing : v - rest;
    };
    return Point{down(origin.x + 20), down(origin.y + 20)};
}

int WheelScroll::Add(int rotation, int delta)
{
    return AddNotches(rotation, delta) * kPixelsPerNotch;
}

int WheelScroll::AddNotches(int rotation, int delta)
{
    // Keeps the division below from a zero delta; the remainder is left untouched.
    if (delta <= 0)
        return 0;
    rest_ += rotation;
    // With delta 120, three events of 50 give 0, 0 and 1 notch and leave 30. Division towards zero
    // treats the other direction alike.
    const int notches = rest_ / delta;
    rest_ -= notches * delta;
    return notches;
}

int ClampScrollPosition(int position, int range, int page)
{
    // Range 500 and page 200 end at 300; content that fits the page stays at 0.
    const int last = range > page ? range - page : 0;
    return position < 0 ? 0 : (position > last ? last : position);
}

std::string SafeFileNamePart(const std::string& text)
{
    std::string safe;
    // Works on bytes, so a UTF-8 letter of two bytes becomes "__".
    for (const unsigned char c : text) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        safe += plain ? static_cast<char>(c) : '_';
    }
    return safe.empty() ? "unknown" : safe;
}

std::string AutosavePath(const std::string& folder, const std::string& serial)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + ".autosave-" + SafeFileNamePart(serial) + ".qvxdrw";
}

std::string InstanceName(const std::string& serial)
{
    return "qvx_switch-" + SafeFileNamePart(serial);
}

bool FitsServerMessage(std::int32_t code, std::int32_t pid, const std::string& program, const std::string& arguments)
{
    // Cheap bound first: a huge text is never copied into a message.
    if (arguments.size() >= kServerMessageLimit)
        return false;
    const qvx::common::ControlMessage message(code, pid, program, arguments);
    // The added 1 is the closing NUL: a text of 65535 bytes still fits, one of 65536 does not.
    return message.ToText().size() + 1 <= kServerMessageLimit;
}

} // namespace qvx::app::sw
