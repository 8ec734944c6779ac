/*
 * Blends colours in whole percentages: the fraction is converted once, and one per-channel mix
 * then serves both single colours and image pixels. The bitmap overload cuts out its part and
 * passes it to the image overload.
 */
#include "libqvxcommon/gui/ColourBlend.h"

namespace qvx::common {

namespace {

int Percent(float f)
{
    // The negated test also sends NaN to 0.
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 100;
    return static_cast<int>(f * 100.0f);
}

unsigned char Mix(unsigned char a, unsigned char b, int p)
{
    // Integer division truncates: a = 255, b = 0, p = 50 gives 12750 / 100 = 127.
    return static_cast<unsigned char>(((100 - p) * a + p * b) / 100);
}

} // namespace

wxColour BlendColours(const wxColour& a, const wxColour& b, float f)
{
    const int p = Percent(f);
    return wxColour(Mix(a.Red(), b.Red(), p), Mix(a.Green(), b.Green(), p), Mix(a.Blue(), b.Blue(), p), 255);
}

wxImage wxAlphaBlendImage(const wxImage& picture, const wxColour& colour, float f)
{
    // Copied wxImage objects share pixels, so Copy keeps the caller's picture unchanged.
    wxImage image = picture.Copy();
    if (!image.IsOk())
        return image;
    const int p = Percent(f);
    unsigned char* rgb = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < pixels; ++i) {
        rgb[3 * i] = Mix(rgb[3 * i], colour.Red(), p);
        rgb[3 * i + 1] = Mix(rgb[3 * i + 1], colour.Green(), p);
        rgb[3 * i + 2] = Mix(rgb[3 * i + 2], colour.Blue(), p);
    }
    return image;
}

wxImage wxAlphaBlendImage(const wxBitmap& bitmap, const wxRect& rect, const wxColour& colour, float f)
{
    if (!bitmap.IsOk())
        return wxImage();
    // GetSubImage needs a rectangle that lies within the image.
    const wxRect part = rect.Intersect(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    if (part.IsEmpty())
        return wxImage();
    return wxAlphaBlendImage(bitmap.ConvertToImage().GetSubImage(part), colour, f);
}

} // namespace qvx::common
