#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <functional>

class wxGraphicsContext;

namespace qvx::common {

// A bitmap of the size with a transparent ground, drawn by `paint` with
// antialiasing: the programs' small pictures (tool glyphs, page icons, wiring
// pictures) are drawn this way rather than stored.
wxBitmap DrawTransparentBitmap(const wxSize& size, const std::function<void(wxGraphicsContext&)>& paint);

} // namespace qvx::common
