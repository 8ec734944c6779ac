#pragma once

#include <wx/dcmemory.h>

namespace qvx::app {

// A memory drawing context with a movable origin: a view draws its large
// virtual canvas in its own coordinates, sets the origin to the visible part,
// and everything lands shifted into the off-screen bitmap (virtual point p on
// bitmap pixel p - origin).
//
// The shift is the context's logical origin, so it holds for every drawing
// call alike, clipping included, and for the toolkit's native renderer
// (wxRendererNative) too: on GTK 3 it draws through the same transformation.
// One rule therefore: draw everything, native parts included, at virtual
// coordinates; never subtract the origin by hand.
class wxVirtualMemoryDC : public wxMemoryDC {
public:
    wxVirtualMemoryDC() = default;
    explicit wxVirtualMemoryDC(wxBitmap& bitmap) : wxMemoryDC(bitmap) {}

    // The circle of radius r around the virtual point (x, y).
    virtual void DrawCircleAt(wxCoord x, wxCoord y, wxCoord r);
    virtual wxPoint GetOrigin() const { return origin_; }
    virtual void SetOrigin(const wxPoint& origin);

private:
    wxPoint origin_{0, 0};
};

} // namespace qvx::app
