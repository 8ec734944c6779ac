#pragma once

#include "viewer/frame/gui/wxScriptSelector.h"

namespace qvx::protocol {

// The protocol view's template choice: the framework's script selector (a
// read-only combo box that lists the folder again whenever it drops down) with
// no first selection (the frame selects the template it loads) and a mouse wheel
// that never changes the template (the wheel is consumed, it reaches no parent).
class wxProtocolSelector : public qvx::app::wxScriptSelector {
public:
    wxProtocolSelector(wxWindow* parent, wxWindowID id, const wxString& folder);

private:
    void OnWheel(wxMouseEvent& event);
};

} // namespace qvx::protocol
