#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace qvx::common {

// p := f × 100 truncated; each of red, green, blue := ((100 − p) × a + p × b) / 100;
// alpha 255. f = 0 gives a, f = 1 gives b (f is held to 0..1).
wxColour BlendColours(const wxColour& a, const wxColour& b, float f);

// The picture with every pixel's red, green and blue moved towards the colour by
// the rule of BlendColours (alpha and mask kept).
wxImage wxAlphaBlendImage(const wxImage& picture, const wxColour& colour, float f);
// The part of the bitmap under the rectangle (clipped to the bitmap), blended the
// same way; empty when the rectangle misses the bitmap.
wxImage wxAlphaBlendImage(const wxBitmap& bitmap, const wxRect& rect, const wxColour& colour, float f);

} // namespace qvx::common
