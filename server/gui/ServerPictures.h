#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/string.h>

namespace qvx::server {

// The main window's pictures, drawn at run time: the tool bar buttons in
// their four looks and the status panel's end caps and spinner frames.
enum class ToolLook { Normal, Hover, Pressed, Disabled };

// The quit button (32 x 32).
wxBitmap QuitPicture(ToolLook look);
// The record buttons: start (46 x 30), pause (47 x 30), stop (45 x 30).
wxBitmap RecordPicture(int command, ToolLook look);
// The preferences button (28 x 28).
wxBitmap PreferencesPicture(ToolLook look);
// A view button (50 x 40): a glyph for the view and its short name under it.
wxBitmap ViewPicture(int command, ToolLook look);
// A view button's short name, in the program's language, and the font it is
// drawn in.
wxString ViewButtonLabel(int command);
wxFont ViewButtonLabelFont();

// Status panel: the curved ends (8 x 48), the spinner frames (16 x 16) and
// the still spinner.
wxBitmap PanelCap(bool left);
wxBitmap SpinnerFrame(int frame);
wxBitmap StillSpinner();

} // namespace qvx::server
