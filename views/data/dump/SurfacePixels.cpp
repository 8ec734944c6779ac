/*
 * Gives direct access to the bytes of the cairo image behind a drawing context or a bitmap. Both
 * constructors end in Take, which accepts the image only if context points fall on whole pixels
 * one to one; otherwise the object stays not ok and Read, Write, Fill and Paint do nothing. Write
 * and Fill change memory behind cairo's back, so they set a flag, and cairo is told of the change
 * before it draws again or when the object goes. The context or bitmap must therefore outlive the
 * object.
 */
#include "views/data/dump/SurfacePixels.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvx::app::dataview {

// The cairo context is borrowed here: ownCairo_ stays false and the destructor leaves it alone.
SurfacePixels::SurfacePixels(wxDC& dc)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    Take(gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr);
}

SurfacePixels::SurfacePixels(wxBitmap& bitmap, const wxPoint& origin)
{
    if (!bitmap.IsOk())
        return;
    cairo_t* cairo = bitmap.CairoCreate();
    if (cairo == nullptr)
        return;
    ownCairo_ = true;
    // With an origin of (40, 0) the shift is -40, so the point (40, 0) lands on pixel (0, 0).
    cairo_translate(cairo, -origin.x, -origin.y);
    Take(cairo);
    // Take keeps no pointer to a context it refuses, so the destructor could not release it; that
    // has to happen here.
    if (!IsOk()) {
        cairo_destroy(cairo);
        ownCairo_ = false;
    }
}

// Members are set only after the last check has passed, so IsOk, which looks at data_ alone,
// vouches for the others too.
void SurfacePixels::Take(cairo_t* cairo)
{
    if (cairo == nullptr)
        return;
    cairo_surface_t* surface = cairo_get_target(cairo);
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return;
    // Only a shift by whole pixels maps a point to one pixel (no scale: a
    // picture would be resampled; no device offset or scale: the image's
    // pixels are the target's).
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || offsetX != 0 || offsetY != 0 ||
        scaleX != 1 || scaleY != 1 || matrix.x0 != std::floor(matrix.x0) || matrix.y0 != std::floor(matrix.y0))
        return;
    // Drawing cairo still holds back must reach the memory before the bytes are read or
    // overwritten.
    cairo_surface_flush(surface);
    data_ = cairo_image_surface_get_data(surface);
    if (data_ == nullptr)
        return;
    cairo_ = cairo;
    surface_ = surface;
    format_ = format;
    stride_ = cairo_image_surface_get_stride(surface);
    width_ = cairo_image_surface_get_width(surface);
    height_ = cairo_image_surface_get_height(surface);
    shiftX_ = static_cast<int>(matrix.x0);
    shiftY_ = static_cast<int>(matrix.y0);
}

SurfacePixels::~SurfacePixels()
{
    // The surface is reached through the context, so it is marked before an owned context is
    // released.
    if (written_)
        cairo_surface_mark_dirty(surface_);
    if (ownCairo_)
        cairo_destroy(cairo_);
}

bool SurfacePixels::Read(std::vector<std::uint32_t>& pixels) const
{
    if (!IsOk())
        return false;
    const auto width = static_cast<std::size_t>(width_);
    pixels.resize(width * static_cast<std::size_t>(height_));
    // Rows are copied one by one because stride_ is in bytes and may be larger than width * 4.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width], data_ + static_cast<std::ptrdiff_t>(y) * stride_,
                    width * sizeof(std::uint32_t));
    return true;
}

void SurfacePixels::Write(const std::vector<std::uint32_t>& pixels, const wxSize& size, int x, int y)
{
    if (!IsOk() || size.x <= 0 || size.y <= 0 ||
        pixels.size() < static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y))
        return;
    // From here on in image pixels. A picture 10 wide at x = 5 under a shift of -8 has left = -3,
    // x0 = 0 and x1 = 7: its columns 3 to 9 are copied to pixels 0 to 6.
    const int left = x + shiftX_;
    const int top = y + shiftY_;
    const int x0 = std::max(0, left);
    const int x1 = std::min(width_, left + size.x);
    const int y0 = std::max(0, top);
    const int y1 = std::min(height_, top + size.y);
    if (x0 >= x1 || y0 >= y1)
        return;
    const auto count = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    for (int row = y0; row < y1; ++row) {
        const std::uint32_t* from = &pixels[static_cast<std::size_t>(row - top) * static_cast<std::size_t>(size.x) +
                                            static_cast<std::size_t>(x0 - left)];
        std::memcpy(data_ + static_cast<std::ptrdiff_t>(row) * stride_ + static_cast<std::ptrdiff_t>(x0) * 4, from,
                    count);
    }
    written_ = true;
}

void SurfacePixels::Fill(const wxRect& rect, const wxColour& colour)
{
    if (!IsOk() || rect.width <= 0 || rect.height <= 0)
        return;
    const int x0 = std::max(0, rect.x + shiftX_);
    const int x1 = std::min(width_, rect.x + shiftX_ + rect.width);
    const int y0 = std::max(0, rect.y + shiftY_);
    const int y1 = std::min(height_, rect.y + shiftY_ + rect.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Alpha on top, then red, green and blue: the colour (192, 0, 0) becomes 0xffc00000.
    const std::uint32_t pixel = 0xff000000u | static_cast<std::uint32_t>(colour.Red()) << 16 |
        static_cast<std::uint32_t>(colour.Green()) << 8 | static_cast<std::uint32_t>(colour.Blue());
    for (int row = y0; row < y1; ++row) {
        auto* line = reinterpret_cast<std::uint32_t*>(data_ + static_cast<std::ptrdiff_t>(row) * stride_);
        std::fill(line + x0, line + x1, pixel);
    }
    written_ = true;
}

void SurfacePixels::Paint(const wxBitmap& picture, int x, int y)
{
    if (!IsOk() || !picture.IsOk())
        return;
    // What the toolkit's context does with a picture, on this image.
    if (written_)
        cairo_surface_mark_dirty(surface_);
    cairo_save(cairo_);
    picture.Draw(cairo_, x, y, false);
    cairo_restore(cairo_);
    // A later Write goes straight to the bytes, so cairo must have finished its own drawing by
    // then.
    cairo_surface_flush(surface_);
}

} // namespace qvx::app::dataview
