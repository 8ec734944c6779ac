#pragma once

#include <wx/dnd.h>

namespace qvx::server {

// The main window's drop target: the first dropped file becomes the open
// command (kCmdOpen) with its path as the text, handled at once by the window;
// further files of the same drop are ignored, an empty drop is refused.
class ServerDropTarget : public wxFileDropTarget {
public:
    explicit ServerDropTarget(wxWindow* window) : window_(window) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxWindow* window_;
};

} // namespace qvx::server
