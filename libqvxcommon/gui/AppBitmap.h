#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

namespace qvx::common {

// Edge length of the application picture of each index: 32, 48, 64, 128, 256.
int AppBitmapSize(int index);
// The application picture as an image with alpha; empty for another index.
wxImage CreateAppImage(int index);
// The same as a bitmap; an empty bitmap for an index outside 0..4.
wxBitmap CreateAppBitmap(int index);
// Pictures 0 to 4 as the icon set of a frame.
wxIconBundle CreateAppIconBundle();

} // namespace qvx::common
