/*
 * Draws the warning sign from filled shapes on a 48 x 45 bitmap.
 */
#include "libqvxcommon/gui/WarningPicture.h"

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "libqvxcommon/gui/DrawnShapes.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

namespace qvx::common {

wxBitmap WarningPicture()
{
    return DrawTransparentBitmap(wxSize(48, 45), [](wxGraphicsContext& gc) {
        gc.SetBrush(wxBrush(wxColour(70, 70, 70)));
        gc.SetPen(*wxTRANSPARENT_PEN);
        DrawPolygon(gc, {{24, 2}, {46, 43}, {2, 43}});
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(21.5, 14, 5, 17);
        // Bar and dot both start at 21.5 and are 5 wide, which centres them on 24 below the apex.
        gc.DrawEllipse(21.5, 34, 5, 5);
    });
}

} // namespace qvx::common
