/*
 * Draws circles through their bounding square and passes the origin on as the logical origin.
 */
#include "viewer/frame/gui/wxVirtualMemoryDC.h"

namespace qvx::app {

void wxVirtualMemoryDC::DrawCircleAt(wxCoord x, wxCoord y, wxCoord r)
{
    DrawEllipse(x - r, y - r, 2 * r, 2 * r);
}

void wxVirtualMemoryDC::SetOrigin(const wxPoint& origin)
{
    origin_ = origin;
    SetLogicalOrigin(origin.x, origin.y);
}

} // namespace qvx::app
