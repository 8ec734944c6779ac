/*
 * Draws the program's icon by calculation, at five sizes, instead of loading image files.
 * CreateAppImage asks a Picture about 16 sample points per pixel and averages the answers into a
 * colour plane and an alpha plane. CreateAppBitmap and CreateAppIconBundle only convert that
 * image. An index outside the size table gives size 0, which passes through as an empty image and
 * an empty bitmap.
 */
#include "libqvxcommon/gui/AppBitmap.h"

#include <wx/icon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qvx::common {

namespace {

constexpr int kSizes[5] = {32, 48, 64, 128, 256};
constexpr int kSamples = 4; // per axis, for smooth edges

// The picture, in units of the edge length: a rounded tile with a dark blue
// gradient and, across it, the square wave of a serial line in white with one
// orange mark, the analyzer's time stamp.
struct Picture {
    double size;

    // The point is clamped into an inner rectangle and must lie within r of the result, which
    // rounds the corners. For size 100, m is 3, r is 20 and the rectangle runs from 23 to 77:
    // (5,5) has the squared distance 648, above 400, and is outside, while (10,10) has 338 and is
    // inside.
    bool InTile(double x, double y) const
    {
        const double r = 0.2 * size;
        const double m = 0.03 * size;
        const double cx = std::clamp(x, m + r, size - m - r);
        const double cy = std::clamp(y, m + r, size - m - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= m && y >= m && x <= size - m && y <= size - m;
    }

    bool OnWave(double x, double y) const
    {
        // Levels and edges in units of the tile: low, high, low, high, low.
        static const double edges[] = {0.12, 0.3, 0.45, 0.55, 0.7, 0.88};
        // y grows downwards, so the high level has the smaller value. For size 100 the levels lie
        // at 36 and 64, and the line reaches 4.5 to each side.
        const double high = 0.36 * size, low = 0.64 * size;
        const double half = 0.045 * size;
        if (x < edges[0] * size - half || x > edges[5] * size + half)
            return false;
        // The five level runs, each longer by `half` at both ends so that the corners with the
        // upright strokes are filled.
        for (int i = 0; i < 5; ++i) {
            const double x0 = edges[i] * size, x1 = edges[i + 1] * size;
            const double level = (i % 2 == 0) ? low : high;
            if (x >= x0 - half && x <= x1 + half && std::abs(y - level) <= half)
                return true;
        }
        // The upright strokes stand only at the four inner edges; the first and last edges are the
        // open ends of the wave.
        for (int i = 1; i < 5; ++i) {
            const double xe = edges[i] * size;
            if (std::abs(x - xe) <= half && y >= high - half && y <= low + half)
                return true;
        }
        return false;
    }

    bool OnMark(double x, double y) const
    {
        // For size 100 the dot covers y from 76 to 88, below the wave's lower border at 68.5, so
        // the two do not overlap.
        const double cx = 0.5 * size, cy = 0.82 * size, r = 0.06 * size;
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    }
};

} // namespace

int AppBitmapSize(int index)
{
    return (index >= 0 && index < 5) ? kSizes[index] : 0;
}

wxImage CreateAppImage(int index)
{
    const int n = AppBitmapSize(index);
    if (n == 0)
        return wxImage();
    // The raw RGB plane and the alpha plane, as the toolkit's image takes them.
    auto* rgb = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(n) * n * 3));
    // wxImage releases its planes with free(), so both must come from malloc and not from new[].
    auto* alpha = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(n) * n));
    const Picture picture{static_cast<double>(n)};
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit in the middle of their quarter of the pixel: 0.125, 0.375, 0.625
                    // and 0.875.
                    const double x = px + (sx + 0.5) / kSamples;
                    const double y = py + (sy + 0.5) / kSamples;
                    if (!picture.InTile(x, y))
                        continue;
                    ++covered;
                    if (picture.OnWave(x, y)) {
                        r += 255;
                        g += 255;
                        b += 255;
                    } else if (picture.OnMark(x, y)) {
                        r += 255;
                        g += 128;
                        b += 0;
                    } else {
                        // The gradient runs from about (20, 70, 150) at the top to (40, 120, 220)
                        // at the bottom.
                        const double t = y / n;
                        r += 20 + 20 * t;
                        g += 70 + 50 * t;
                        b += 150 + 70 * t;
                    }
                }
            }
            const std::size_t at = static_cast<std::size_t>(py) * n + px;
            // The colour is averaged over the covered samples only, since the alpha plane carries
            // the coverage; dividing by all 16 would darken the tile's rim. The 1 avoids a
            // division by zero for pixels outside the tile.
            const double div = covered ? covered : 1;
            rgb[3 * at] = static_cast<unsigned char>(r / div);
            rgb[3 * at + 1] = static_cast<unsigned char>(g / div);
            rgb[3 * at + 2] = static_cast<unsigned char>(b / div);
            // With 8 of 16 samples covered the alpha is 255 * 8 / 16 = 127 in whole numbers; full
            // coverage gives exactly 255.
            alpha[at] = static_cast<unsigned char>(255 * covered / (kSamples * kSamples));
        }
    }
    // The image takes ownership of both planes.
    return wxImage(n, n, rgb, alpha, false);
}

wxBitmap CreateAppBitmap(int index)
{
    const wxImage image = CreateAppImage(index);
    if (!image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

wxIconBundle CreateAppIconBundle()
{
    wxIconBundle bundle;
    // The bound must match the number of entries in kSizes, as must the one in AppBitmapSize.
    for (int i = 0; i < 5; ++i) {
        wxIcon icon;
        icon.CopyFromBitmap(CreateAppBitmap(i));
        bundle.AddIcon(icon);
    }
    return bundle;
}

} // namespace qvx::common
