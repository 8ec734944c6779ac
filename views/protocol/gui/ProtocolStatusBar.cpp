/*
 * Limits repainting of the status bar to the fields that changed or need drawing.
 */
#include "views/protocol/gui/ProtocolStatusBar.h"

namespace qvx::protocol {

ProtocolStatusBar::ProtocolStatusBar(wxWindow* parent, wxWindowID id, long style, int gaugeWidth)
    : wxProgressStatusBar(parent, id, style, gaugeWidth)
{
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
}

void ProtocolStatusBar::DoUpdateStatusText(int number)
{
    wxRect field;
    // Without a rectangle for the field, the whole bar is invalidated so the new text still
    // appears.
    if (GetFieldRect(number, field))
        RefreshRect(field);
    else
        Refresh();
}

void ProtocolStatusBar::DrawField(wxDC& dc, int i, int textHeight)
{
    // A field 100 pixels wide is tested as 108, so damage to its frame alone still redraws it.
    wxRect field;
    // The field's frame lies a little outside its rectangle.
    if (GetFieldRect(i, field) && GetUpdateRegion().Contains(field.Inflate(4)) == wxOutRegion)
        return;
    wxProgressStatusBar::DrawField(dc, i, textHeight);
}

} // namespace qvx::protocol
