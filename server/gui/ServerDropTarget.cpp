/*
 * Turns a file drop into a synchronous menu command, so the drop's result is returned only after
 * the window's handlers have run.
 */
#include "server/gui/ServerDropTarget.h"

#include "server/core/MenuRules.h"

#include <wx/window.h>

namespace qvx::server {

bool ServerDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (files.empty() || window_ == nullptr)
        return false;
    wxCommandEvent event(wxEVT_MENU, kCmdOpen);
    event.SetString(files[0]);
    event.SetEventObject(window_);
    window_->GetEventHandler()->ProcessEvent(event);
    return true;
}

} // namespace qvx::server
