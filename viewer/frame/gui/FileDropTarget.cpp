/*
 * Hands a dropped file on as a synchronous menu command; true means the command was sent, not that
 * a handler took it.
 */
#include "viewer/frame/gui/FileDropTarget.h"

#include <wx/window.h>

namespace qvx::app {

bool FileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (files.size() != 1 || window_ == nullptr)
        return false;
    wxCommandEvent event(wxEVT_MENU, kDropCommand);
    event.SetString(files[0]);
    event.SetEventObject(window_);
    window_->GetEventHandler()->ProcessEvent(event);
    return true;
}

} // namespace qvx::app
