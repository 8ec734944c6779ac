#include "views/data/app/DumpStatusBar.h"

namespace qvx::app::dataview {

DumpStatusBar::DumpStatusBar(wxWindow* parent, wxWindowID id, long style, int gaugeWidth)
    : wxProgressStatusBar(parent, id, style, gaugeWidth)
{
    Bind(wxEVT_SYS_COLOUR_CHANGED, &DumpStatusBar::OnSystemColours, this);
}

wxVisualAttributes DumpStatusBar::GetDefaultAttributes() const
{
    if (attributes_)
        return *attributes_;
    ++themeAsks_;
    wxVisualAttributes attributes = wxProgressStatusBar::GetDefaultAttributes();
    // Before the bar is on the screen the theme may not have styled it yet.
    if (IsShownOnScreen())
        attributes_ = attributes;
    return attributes;
}

void DumpStatusBar::OnSystemColours(wxSysColourChangedEvent& event)
{
    attributes_.reset();
    Refresh();
    event.Skip();
}

void DumpStatusBar::DoUpdateStatusText(int number)
{
    wxRect field;
    if (!GetFieldRect(number, field))
        Refresh();
    else if (!field.IsEmpty()) // a field of no width (before the first layout) shows nothing
        RefreshRect(field);
}

void DumpStatusBar::DrawField(wxDC& dc, int i, int textHeight)
{
    wxRect field;
    // The field's frame lies a little outside its rectangle.
    if (GetFieldRect(i, field) && GetUpdateRegion().Contains(field.Inflate(4)) == wxOutRegion)
        return;
    wxStatusBar::DrawField(dc, i, textHeight);
}

} // namespace qvx::app::dataview
