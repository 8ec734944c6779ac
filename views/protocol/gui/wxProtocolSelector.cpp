/*
 * Starts the template selector with no entry chosen and handles wheel events without Skip, so they
 * end here.
 */
#include "views/protocol/gui/wxProtocolSelector.h"

namespace qvx::protocol {

wxProtocolSelector::wxProtocolSelector(wxWindow* parent, wxWindowID id, const wxString& folder)
    : wxScriptSelector(parent, id, folder)
{
    SetSelection(wxNOT_FOUND);
    Bind(wxEVT_MOUSEWHEEL, &wxProtocolSelector::OnWheel, this);
}

void wxProtocolSelector::OnWheel(wxMouseEvent&) {}

} // namespace qvx::protocol
