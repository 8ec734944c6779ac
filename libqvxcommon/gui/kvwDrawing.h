#pragma once
// Colours shared by the owner-drawn kvw controls.

#include <wx/colour.h>
#include <wx/settings.h>

namespace kvw_drawing {

inline wxColour ButtonFace() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE); }
inline const wxColour kFrameFill(232, 232, 232);
inline const wxColour kFrameLight(255, 255, 255);
inline const wxColour kFrameShadow(128, 128, 128);
inline const wxColour kGrooveLight(192, 192, 192);
inline const wxColour kGrooveDark(100, 100, 100);

} // namespace kvw_drawing
