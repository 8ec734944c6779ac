#pragma once

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>

namespace qvx::common {

// The colour questions of the programs go through one replaceable function,
// as the file questions do (FileNamePrompt.h): GTK's colour chooser can be
// ended by a modal-dialog hook but never filled in, so tests put their answer
// in its place. The chosen colour, or an invalid one when cancelled.
using ColourPicker = std::function<wxColour(wxWindow* parent, const wxColour& initial, const wxString& caption)>;

// The toolkit's chooser, or what a test put in its place.
wxColour PickColour(wxWindow* parent, const wxColour& initial, const wxString& caption);
// An empty picker puts the chooser back.
void SetColourPicker(ColourPicker picker);

} // namespace qvx::common
