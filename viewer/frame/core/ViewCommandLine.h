#pragma once

#include "libqvxcommon/core/WindowGeometry.h"
#include "viewer/frame/core/ArgumentMap.h"

#include <wx/cmdline.h>

namespace qvx::app {

// The options that every viewer declares (g, h, l, m, s, x); each view adds
// its own rows to the same parser before it parses.
void AddSharedViewOptions(wxCmdLineParser& parser);

struct SharedViewOptions {
    bool showUsage = false; // -h, or no -x: the usage text, and the program ends
    long serverPid = 0;
    bool hasGeometry = false; // -g parsed; `geometry` is fitted onto the display
    wxString geometryText;
    qvx::common::GeometryRect geometry;
    long language = 0; // -l, 0 when absent
    bool hasLanguage = false;
};

// Reads the shared rows of a parsed command line.
SharedViewOptions ReadSharedViewOptions(const wxCmdLineParser& parser, int displayWidth, int displayHeight);

// Stores the number of option `name` under `key` ("%ld") when it was given.
bool StoreNumberOption(const wxCmdLineParser& parser, const wxString& name, ArgumentMap& map, const wxString& key);

} // namespace qvx::app
