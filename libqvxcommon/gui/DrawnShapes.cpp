/*
 * Turns lists of corners into a filled closed path or a stroked open line on the caller's context;
 * a polygon without points draws nothing.
 */
#include "libqvxcommon/gui/DrawnShapes.h"

#include <wx/graphics.h>

#include <vector>

namespace qvx::common {

void DrawPolygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    if (points.size() == 0)
        return;
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        path.AddLineToPoint(*p);
    // Three points give two added lines plus this closing edge.
    path.CloseSubpath();
    gc.DrawPath(path);
}

void StrokePolyline(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    const std::vector<wxPoint2DDouble> corners(points);
    gc.StrokeLines(corners.size(), corners.data());
}

} // namespace qvx::common
