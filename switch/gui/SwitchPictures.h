#pragma once

#include <wx/bitmap.h>

namespace qvx::app::sw {

// The pictures of the editor's own tools (the three modes and the factory
// circuit), drawn for a size; the disabled form is grey.
wxBitmap ToolPicture(int toolId, const wxSize& size, bool enabled);
// The picture of a palette item: 48 (32 for the small items) wide, this high.
inline constexpr int kPalettePictureHeight = 24;
wxBitmap PalettePicture(int itemId);

} // namespace qvx::app::sw
