#pragma once
// The signal view's status bar: the framework's bar that paints a new text with
// the window's next paint, together with the canvas and the ruler that show the
// same window, and draws only the fields a paint shows. Its own: it measures the
// font's height once per font and leaves the size grip alone when it lies
// outside the paint.

#include "viewer/frame/gui/DeferredStatusBar.h"

namespace qvx::app::signal {

class SignalStatusBar : public qvx::app::DeferredStatusBar {
public:
    SignalStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

    // Times the font's height was measured (the tests count them).
    int FontMeasures() const { return fontMeasures_; }

private:
    // A paint that does not reach the size grip is drawn here, as the
    // toolkit's own paint would draw it; the others are the toolkit's.
    void OnPaint(wxPaintEvent& event);

    wxFont measuredFont_;
    int textHeight_ = 0;
    int fontMeasures_ = 0;
};

} // namespace qvx::app::signal
