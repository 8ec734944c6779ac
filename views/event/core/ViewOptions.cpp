/*
 * Carries the event view's options between the command line, the argument map and EventViewState.
 * AddEventViewOptions declares them, StoreEventViewOptions copies the parsed ones into the map,
 * and ReadEventViewState and WriteEventViewState convert between map and state. The map holds the
 * find rule hex-escaped, and only the last two functions decode and encode it.
 */
#include "views/event/core/ViewOptions.h"

#include "libqvxcommon/core/NumberText.h"
#include "views/event/core/HexText.h"

#include <climits>

namespace qvx::app::eventview {

namespace {

long LeadingNumber(const wxString& text)
{
    const std::int64_t value = qvx::common::ParseLeadingInt64(text.utf8_string());
    // Clamped to the int range because long has only 32 bits on Windows: 5000000000 becomes
    // 2147483647 instead of a cut-off value.
    return static_cast<long>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

} // namespace

void AddEventViewOptions(wxCmdLineParser& parser)
{
    parser.AddOption("c", "columns", "width of each columns", wxCMD_LINE_VAL_STRING);
    parser.AddOption("f", "font", "native font description", wxCMD_LINE_VAL_STRING);
    parser.AddLongOption("findRule", "finder event rule", wxCMD_LINE_VAL_STRING);
    parser.AddOption("i", "index", "set cursor index (position)", wxCMD_LINE_VAL_NUMBER);
    parser.AddOption("o", "offset", "View offset", wxCMD_LINE_VAL_NUMBER);
}

// The parser must know "s" and "m" as well, which AddEventViewOptions does not declare;
// wxCmdLineParser asserts when asked for an option it was never given.
void StoreEventViewOptions(const wxCmdLineParser& parser, ArgumentMap& map)
{
    wxString text;
    if (parser.Found("c", &text))
        map.Set("-c", text);
    if (parser.Found("f", &text)) {
        text.Replace("_", " ");
        map.Set("-f", text);
    }
    if (parser.Found("findRule", &text))
        map.Set("--findRule=", text);
    long number = 0;
    if (parser.Found("i", &number))
        map.SetNumber("-i", number);
    map.SetNumber("-s", parser.Found("s", &number) ? number : 1);
    // A rejected number leaves the key as it was: -m 7 sets nothing, and ReadEventViewState reads
    // 0 if the map had no "-m" before.
    if (parser.Found("m", &number) && number >= 0 && number <= 2)
        map.SetNumber("-m", number);
    if (parser.Found("o", &number) && number > 0)
        map.SetNumber("-o", number);
}

EventViewState ReadEventViewState(const ArgumentMap& map)
{
    EventViewState state;
    state.syncMode = LeadingNumber(map.Get("-s"));
    state.viewMode = LeadingNumber(map.Get("-m"));
    state.topRow = LeadingNumber(map.Get("-o"));
    state.cursorRow = LeadingNumber(map.Get("-i"));
    state.font = map.Get("-f");
    state.columnWidths = map.Get("-c");
    state.findRule = DecodeHexText(map.Get("--findRule=").utf8_string());
    return state;
}

void WriteEventViewState(const EventViewState& state, ArgumentMap& map)
{
    map.SetNumber("-s", state.syncMode);
    map.SetNumber("-m", state.viewMode);
    map.SetNumber("-o", state.topRow);
    map.SetNumber("-i", state.cursorRow);
    wxString font = state.font;
    // Works on a copy, as the state is const; StoreEventViewOptions turns the "_" back into
    // blanks.
    font.Replace(" ", "_");
    map.Set("-f", font);
    map.Set("-c", state.columnWidths);
    map.Set("--findRule=", wxString::FromUTF8(EncodeHexText(state.findRule)));
}

} // namespace qvx::app::eventview
