#pragma once
// The signal view's status bar. A changed text is painted with the window's
// next paint, together with the canvas and the ruler that show the same
// window (the toolkit's own bar paints the whole window at once on every
// text), and a paint draws only the fields it shows, measuring the font's
// height once per font and leaving the size grip alone when it lies outside.

#include <wx/statusbr.h>

#include <optional>

namespace qvx::app::signal {

class SignalStatusBar : public wxStatusBar {
public:
    SignalStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

    // The theme's look, asked once and again only when the theme changes: the
    // toolkit asks for it on every paint, and GTK builds a style context for
    // each answer. (Held as the bar's own colour it would be painted in
    // another shade than the theme gives the bar.)
    wxVisualAttributes GetDefaultAttributes() const override;
    // Times the font's height was measured (the tests count them).
    int FontMeasures() const { return fontMeasures_; }

protected:
    void DoUpdateStatusText(int number) override;
    // Only the fields in the part being painted: laying out the others' texts
    // costs as much as drawing them, and the paint shows none of it.
    void DrawField(wxDC& dc, int i, int textHeight) override;

private:
    // A paint that does not reach the size grip is drawn here, as the
    // toolkit's own paint would draw it; the others are the toolkit's.
    void OnPaint(wxPaintEvent& event);

    mutable std::optional<wxVisualAttributes> themeLook_;
    wxFont measuredFont_;
    int textHeight_ = 0;
    int fontMeasures_ = 0;
};

} // namespace qvx::app::signal
