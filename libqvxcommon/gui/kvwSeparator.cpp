/*
 * Draws a light and a dark vertical line side by side over the button background, into the bitmap
 * that the inherited paint handler copies to the screen.
 */
#include "libqvxcommon/gui/kvwSeparator.h"

#include "libqvxcommon/gui/kvwDrawing.h"

#include <wx/dcmemory.h>

void kvwSeparator::OnEraseBackground(wxEraseEvent&)
{
    Render();
}

void kvwSeparator::Render()
{
    wxMemoryDC dc(bitmap_);
    kvw_drawing::UseCrispLines(dc);
    DrawBackground(dc);
    const int middle = width_ / 2;
    dc.SetPen(wxPen(kvw_drawing::kGrooveLight, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(middle, 1, middle, height_ - 3);
    dc.SetPen(wxPen(kvw_drawing::kGrooveDark, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(middle + 1, 2, middle + 1, height_ - 2);
}
