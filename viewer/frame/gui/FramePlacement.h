#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace qvx::app {

// Shows a top-level window at its stored position the way a window manager
// honours it: the position is set before the first show, and once the window
// is mapped, set again when the manager put it elsewhere (openbox places a
// new normal window by its own rule and keeps only the size). Without a
// manager the first step alone holds.
void ShowAtPosition(wxTopLevelWindow* window, const wxPoint& position);

} // namespace qvx::app
