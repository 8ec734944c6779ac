#pragma once

#include <wx/dnd.h>

namespace qvx::app {

// The drop target of the views that take a dropped script: one dropped file becomes
// the menu command kDropCommand with the file's path as its text, processed at once by
// the given window's event handler (it travels up to the frame); a drop of several
// files is refused.
class FileDropTarget : public wxFileDropTarget {
public:
    static constexpr int kDropCommand = 5000;

    explicit FileDropTarget(wxWindow* window) : window_(window) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxWindow* window_;
};

} // namespace qvx::app
