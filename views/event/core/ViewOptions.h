#pragma once

#include "viewer/frame/core/ArgumentMap.h"

#include <wx/cmdline.h>
#include <wx/string.h>

#include <string>

namespace qvx::app::eventview {

// The event view's own rows of the command line (the shared rows g, h, l, m,
// s and x come from the framework).
void AddEventViewOptions(wxCmdLineParser& parser);

// The start-up options into the view's argument map: -c, -f (every "_" read
// as a blank), --findRule= (still hex-escaped), -i, -s (1, auto, when
// absent; no range test), -m (only 0..2) and -o (only above 0).
void StoreEventViewOptions(const wxCmdLineParser& parser, ArgumentMap& map);

// The frame's state behind the view's argument keys.
struct EventViewState {
    long syncMode = 0; // -s
    long viewMode = 0; // -m
    long topRow = 0; // -o
    long cursorRow = 0; // -i
    wxString font; // -f: the native font description (blanks travel as "_")
    wxString columnWidths; // -c
    std::string findRule; // --findRule=, the rule text itself (hex-escaped in the map)
};

// Numbers by the leading-digits rule: a missing key or a text without digits
// reads 0, digits after a sign count, the rest is ignored. "-f" is not read
// back: the list keeps its default font.
EventViewState ReadEventViewState(const ArgumentMap& map);
// Everything but "-g" (the framework's).
void WriteEventViewState(const EventViewState& state, ArgumentMap& map);

} // namespace qvx::app::eventview
