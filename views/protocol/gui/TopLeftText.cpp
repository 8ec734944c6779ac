#include "views/protocol/gui/TopLeftText.h"

#include <wx/graphics.h>

namespace qvx::protocol {

void DrawTopLeft(wxDC& dc, const wxString& text, int x, int y, int width, int height)
{
    if (text.empty())
        return;
    if (text.find_first_of("\n&") != wxString::npos) {
        dc.DrawLabel(text, wxRect(x, y, width, height), wxALIGN_LEFT | wxALIGN_TOP);
        return;
    }
    // DrawText of a context on graphics: with a transparent background it hands the
    // text to the graphics at the same place (their transformation holds the origin).
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    if (graphics != nullptr && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT)
        graphics->DrawText(text, x, y);
    else
        dc.DrawText(text, x, y);
}

} // namespace qvx::protocol
