/*
 * Converts between record times and pixel columns for one window. Results that become 32-bit
 * pixels pass through ClampToBand, which limits them before narrowing; the floating-point widths
 * stay unrounded until BoxCharacterWidth.
 */
#include "views/signal/core/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvx::app::signal {

std::int32_t ClampToBand(std::int64_t pixel, std::int32_t width)
{
    const std::int64_t high = static_cast<std::int64_t>(std::max(width, 0)) + kPixelBand;
    // For a width of 800 the range is -64 to 864, so a pixel of 5,000,000,000 becomes 864 instead
    // of wrapping on the cast.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(pixel, -kPixelBand, high));
}

std::int32_t ClampToBand(double pixel, std::int32_t width)
{
    // NaN would pass through std::clamp, and converting it to an integer is undefined.
    if (std::isnan(pixel))
        return -kPixelBand;
    const double high = static_cast<double>(std::max(width, 0)) + kPixelBand;
    return static_cast<std::int32_t>(std::clamp(pixel, static_cast<double>(-kPixelBand), high));
}

std::int64_t TimeWindow::Span() const
{
    return HasDrawingWidth() ? static_cast<std::int64_t>(width) * timeBase : 0;
}

std::int32_t TimeWindow::ToPixel(std::int64_t t) const
{
    // Times that far apart lie outside the window whatever the time base.
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(t, start, &difference))
        difference = t < start ? INT64_MIN : INT64_MAX;
    // The max keeps a time base of 0 from dividing by zero.
    return ClampToBand(difference / std::max<std::int64_t>(timeBase, 1), width);
}

std::int32_t TimeWindow::DurationToPixels(std::int64_t d) const
{
    const double pixels = static_cast<double>(d) / static_cast<double>(std::max<std::int64_t>(timeBase, 1));
    return ClampToBand(std::trunc(pixels), kPictureColumns);
}

double TimeWindow::PixelsPerBit(std::int32_t bitRate) const
{
    return 1e9 / (static_cast<double>(bitRate) * static_cast<double>(timeBase));
}

double TimeWindow::CharacterWidth(double characterSeconds) const
{
    return characterSeconds * 1e9 / static_cast<double>(timeBase);
}

bool BoxCharacterWidth(double characterWidth, std::int32_t& width)
{
    // On false, width keeps the caller's value.
    if (!std::isfinite(characterWidth))
        return false;
    width = ClampToBand(std::round(characterWidth), kPictureColumns);
    return true;
}

} // namespace qvx::app::signal
