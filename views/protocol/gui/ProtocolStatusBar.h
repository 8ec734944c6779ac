#pragma once
// The protocol view's status bar: the framework's bar with the export's progress. A
// changed text is painted with the window's next paint (the toolkit's own bar paints
// itself at once on every text, a paint of its own four times a second while the view
// follows a line), a paint draws only the fields it shows, and the bar keeps the
// theme's font and text colour as its own, which every paint would ask for.

#include "viewer/frame/gui/wxProgressStatusBar.h"

namespace qvx::protocol {

class ProtocolStatusBar : public qvx::app::wxProgressStatusBar {
public:
    ProtocolStatusBar(wxWindow* parent, wxWindowID id, long style, int gaugeWidth);

protected:
    void DoUpdateStatusText(int number) override;
    void DrawField(wxDC& dc, int i, int textHeight) override;
};

} // namespace qvx::protocol
