#include "viewer/frame/gui/DeferredStatusBar.h"

namespace qvx::app {

DeferredStatusBar::DeferredStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
    : KeptLook(parent, id, style, name)
{
}

void DeferredStatusBar::DoUpdateStatusText(int number)
{
    wxRect field;
    if (!GetFieldRect(number, field))
        Refresh();
    else if (!field.IsEmpty()) // a field of no width (before the first layout) shows nothing
        RefreshRect(field);
}

void DeferredStatusBar::DrawField(wxDC& dc, int i, int textHeight)
{
    wxRect field;
    // The field's frame lies a little outside its rectangle.
    if (GetFieldRect(i, field) && GetUpdateRegion().Contains(field.Inflate(4)) == wxOutRegion)
        return;
    wxStatusBar::DrawField(dc, i, textHeight);
}

} // namespace qvx::app
