/*
 * Creates a 32-bit bitmap whose alpha starts at zero and lets the callback draw on it.
 */
#include "libqvxcommon/gui/DrawnBitmap.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>

namespace qvx::common {

wxBitmap DrawTransparentBitmap(const wxSize& size, const std::function<void(wxGraphicsContext&)>& paint)
{
    wxImage image(size);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size.x * size.y, static_cast<unsigned char>(0));
    wxBitmap bitmap(image, 32);
    {
        // The graphics context ends before the DC, and both before the return, so the drawing is
        // finished and the bitmap is deselected.
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            paint(*gc);
        }
    }
    return bitmap;
}

} // namespace qvx::common
