#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxBitmap;
class wxColour;
class wxDC;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace qvx::app::dataview {

// The pixels of the image a memory drawing context draws into, when they can
// be read and written as they are: a cairo image of 32-bit pixels under a
// context that only shifts. A picture copied here costs a copy of its rows; the
// same picture drawn through the context costs the context's whole compositing
// road per cell. The copy sets the same pixels as that drawing for an opaque
// picture at whole-pixel places, which is all the dump draws.
class SurfacePixels {
public:
    // The image behind `dc`, at the context's present shift.
    explicit SurfacePixels(wxDC& dc);
    // The image of `bitmap` without a drawing context of the toolkit's, the
    // point `origin` on its top left pixel.
    SurfacePixels(wxBitmap& bitmap, const wxPoint& origin);
    // Tells the image's other users (a copy on the display's side) what changed.
    ~SurfacePixels();
    SurfacePixels(const SurfacePixels&) = delete;
    SurfacePixels& operator=(const SurfacePixels&) = delete;

    bool IsOk() const { return data_ != nullptr; }
    // Cairo's pixel format of the image; pictures of another format are not copied.
    int Format() const { return format_; }
    wxSize Size() const { return wxSize(width_, height_); }

    // All the pixels, row by row; false when the image cannot be read.
    bool Read(std::vector<std::uint32_t>& pixels) const;
    // `pixels` (`size`, row by row) with their top left at the context's point
    // (x, y), cut to the image.
    void Write(const std::vector<std::uint32_t>& pixels, const wxSize& size, int x, int y);
    // `rect` (the context's points) in an opaque colour, as a brush fills it.
    void Fill(const wxRect& rect, const wxColour& colour);
    // A picture whose pixels cannot be copied, drawn with its top left at (x, y).
    void Paint(const wxBitmap& picture, int x, int y);

private:
    void Take(cairo_t* cairo);

    cairo_t* cairo_ = nullptr;
    bool ownCairo_ = false;
    cairo_surface_t* surface_ = nullptr;
    unsigned char* data_ = nullptr;
    int format_ = -1;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    int shiftX_ = 0; // the image pixel of the context's point (0, 0)
    int shiftY_ = 0;
    bool written_ = false;
};

} // namespace qvx::app::dataview
