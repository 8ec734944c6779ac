#pragma once
// Where a top-level window stands, in the terms of a "WxH+X+Y" placement: the
// screen position of the window manager's frame around the window (what the
// manager places, and what a move asks for) and the window's client size
// (what it lays out in; the frame's size is the manager's).

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace qvx::common {

// The place of the window now. A window on the screen is read from its
// frame; a hidden one gives where it stood last or was last put.
wxRect FramePlace(const wxTopLevelWindow& window);

// Puts the window at `place`. A window that is not on the screen yet (not
// shown, or hidden) is put there again once it is mapped: openbox places a
// window that is mapped by its own rule, whatever position was asked for
// before. Without a manager the first step alone holds.
void PlaceFrame(wxTopLevelWindow& window, const wxRect& place);

// Shows a top-level window at its stored position the way a window manager
// honours it: moved there before the show and again once it is mapped.
void ShowAtPosition(wxTopLevelWindow* window, const wxPoint& position);

} // namespace qvx::common
