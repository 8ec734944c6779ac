#pragma once
// Time and pixels of the signal view. The visible window is its start (the
// time of wave-area column 0), the time base (whole nanoseconds per column)
// and the drawing width W (the canvas's wave width). Everything the canvas,
// the ruler and the marker bar get is a wave-area pixel.
//
// Positions are 64-bit on the way and 32-bit in the windows; a position far
// outside the window is held to a small band around it before it narrows, so
// it is never drawn inside. Without a drawing width (W <= 0) there is nothing
// to draw: the span is 0 and every position lies outside.

#include <cstdint>

namespace qvx::app::signal {

// Pixels kept on either side of the wave area (and of the picture's columns).
inline constexpr std::int32_t kPixelBand = 64;
// The picture's column capacity.
inline constexpr std::int32_t kPictureColumns = 4000;

// A pixel position held to [-kPixelBand, max(width, 0) + kPixelBand].
std::int32_t ClampToBand(std::int64_t pixel, std::int32_t width);
std::int32_t ClampToBand(double pixel, std::int32_t width);

struct TimeWindow {
    std::int64_t start = 0;
    std::int64_t timeBase = 1;
    std::int32_t width = 0;

    bool HasDrawingWidth() const { return width > 0; }
    // W x time base; 0 without a drawing width.
    std::int64_t Span() const;
    // (t - start) / time base, truncating toward zero, held to the band.
    std::int32_t ToPixel(std::int64_t t) const;
    std::int64_t FromPixel(std::int64_t x) const { return x * timeBase + start; }
    // d / time base, truncated, held to the band of the picture's columns.
    std::int32_t DurationToPixels(std::int64_t d) const;
    // 1e9 / (bit rate x time base); not finite for a bit rate of 0.
    double PixelsPerBit(std::int32_t bitRate) const;
    // Seconds per character x 1e9 / time base; not finite when they are not.
    double CharacterWidth(double characterSeconds) const;

    friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

// A character width as the box lists take it: rounded half away from zero and
// held to the band of the picture's columns; empty (per-column mode) when the
// width is not finite.
bool BoxCharacterWidth(double characterWidth, std::int32_t& width);

} // namespace qvx::app::signal
