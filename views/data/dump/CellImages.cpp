/*
 * Finds a cell's picture by its key or has the caller draw it once into a bitmap, then keeps a
 * copy of the raw pixels beside it when they are readable and opaque.
 */
#include "views/data/dump/CellImages.h"

#include "views/data/dump/SurfacePixels.h"

#include <wx/dcmemory.h>

#include <cairo.h>

#include <algorithm>

namespace qvx::app::dataview {

namespace {

// A picture with a see-through pixel is drawn blended, not copied.
bool Opaque(const std::vector<std::uint32_t>& pixels, int format)
{
    return format != CAIRO_FORMAT_ARGB32 ||
        std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xff; });
}

} // namespace

CellImages::Picture& CellImages::Get(const std::string& key, const wxSize& size, const std::function<void(wxDC&)>& draw)
{
    if (auto found = images_.find(key); found != images_.end())
        return found->second;
    // A full store is emptied whole, so a reference from an earlier Get holds only until the next
    // Get or Clear.
    if (images_.size() >= kMaxImages)
        images_.clear();
    Picture picture;
    // A bitmap needs at least one pixel each way, even for a cell of width 0.
    picture.size = wxSize(std::max(1, size.x), std::max(1, size.y));
    picture.bitmap = wxBitmap(picture.size);
    {
        wxMemoryDC dc(picture.bitmap);
        draw(dc);
        const SurfacePixels pixels(dc);
        if (pixels.Size() == picture.size && pixels.Read(picture.pixels) && Opaque(picture.pixels, pixels.Format()))
            picture.format = pixels.Format();
        else
            picture.pixels.clear();
        dc.SelectObject(wxNullBitmap);
    }
    ++made_;
    return images_.emplace(key, std::move(picture)).first->second;
}

} // namespace qvx::app::dataview
