#include "views/signal/gui/SignalStatusBar.h"

#include <wx/dcclient.h>

namespace qvx::app::signal {

SignalStatusBar::SignalStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : DeferredStatusBar(parent, id, style, name)
{
    // Held as the bar's own: a paint's drawing context takes them, and the
    // theme would be asked for them on every paint.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    Bind(wxEVT_PAINT, &SignalStatusBar::OnPaint, this);
}

void SignalStatusBar::OnPaint(wxPaintEvent& event)
{
    if (ShowsSizeGrip() && GetUpdateRegion().Contains(GetSizeGripRect()) != wxOutRegion) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    const wxFont font = GetFont();
    if (font.IsOk())
        dc.SetFont(font);
    if (fontMeasures_ == 0 || !(font == measuredFont_)) {
        textHeight_ = dc.GetCharHeight();
        measuredFont_ = font;
        ++fontMeasures_;
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (int i = 0; i < GetFieldsCount(); ++i)
        DrawField(dc, i, textHeight_);
}

} // namespace qvx::app::signal
