#pragma once
// A status bar that paints a changed text with the window's next paint (the
// toolkit's bar paints itself at once on every text), draws only the fields in
// the part being painted (laying out the others' texts costs as much as
// drawing them, and the paint shows none of it), and keeps the theme's look
// once it is on the screen (KeptLook), which every paint would ask for.

#include "viewer/frame/gui/KeptLook.h"

#include <wx/statusbr.h>

namespace qvx::app {

class DeferredStatusBar : public KeptLook<wxStatusBar> {
public:
    DeferredStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

protected:
    void DoUpdateStatusText(int number) override;
    void DrawField(wxDC& dc, int i, int textHeight) override;
};

} // namespace qvx::app
