#pragma once

#include <wx/string.h>

class wxFrame;

namespace qvx::app {

// The about box of a view, filled in the same way for every view: the frame's
// icon, the view's name, the short version, the maker's line, the download
// page and "<description prefix><short version>\nBuild: <long version>".
// Both texts are translated by the caller.
void ShowViewAboutBox(wxFrame* frame, const wxString& name, const wxString& descriptionPrefix);

} // namespace qvx::app
