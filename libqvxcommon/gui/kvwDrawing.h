#pragma once
// Colours shared by the owner-drawn kvw controls.

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/settings.h>

namespace kvw_drawing {

inline wxColour ButtonFace()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}
inline const wxColour kFrameFill(232, 232, 232);
inline const wxColour kFrameLight(255, 255, 255);
inline const wxColour kFrameShadow(128, 128, 128);
inline const wxColour kGrooveLight(192, 192, 192);
inline const wxColour kGrooveDark(100, 100, 100);

// Frames, grooves and bands are one-pixel lines on whole pixels: without
// antialiasing the cairo back end would smear their ends over two pixels.
inline void UseCrispLines(wxDC& dc)
{
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
}

} // namespace kvw_drawing
