/*
 * Computes the columns of the ruler's labelled and small ticks, and turns marker-bar pixels into
 * handle positions, grabbed handles and allowed drags, with no state kept between calls.
 */
#include "views/signal/core/RulerScale.h"

#include "views/signal/core/TimeAxis.h"

#include <algorithm>

namespace qvx::app::signal {

RulerMarks RulerScale::Marks(std::int64_t start, std::int64_t end, std::int64_t nsPerPixel, std::int32_t width)
{
    RulerMarks marks;
    nsPerPixel = std::max<std::int64_t>(nsPerPixel, 1);
    const std::int64_t step = kMajorSpacing * nsPerPixel;
    // The data ends (end - start) / nanoseconds per pixel columns in.
    marks.shadeFrom = TimeWindow{start, nsPerPixel, width}.ToPixel(end);
    // For a start of 0 or more, the first label is the next multiple of step after start, even
    // when start is a multiple itself. With start 250 and 2 ns per pixel, step is 200, t is 400
    // and x is 150 / 2 + 1 = 76.
    std::int64_t t = start - start % step + step;
    std::int64_t x = (t - start) / nsPerPixel + 1;
    std::int64_t last = x;
    for (; x < width; x += kMajorSpacing, t += step) {
        marks.ticks.push_back(RulerTick{static_cast<std::int32_t>(x), t});
        last = x;
    }
    marks.firstSmallTick = static_cast<std::int32_t>(last % kMinorSpacing);
    return marks;
}

std::int32_t MarkerPosition(std::int32_t px, std::int32_t width, bool unclamped)
{
    if (unclamped)
        return px;
    if (px < 0)
        return 0;
    if (px > width - 2)
        return width;
    return px;
}

int MarkerHandleAt(std::int32_t x, const std::int32_t positions[2], std::int32_t width)
{
    for (int i = 0; i < 2; ++i)
        if (x >= std::max(0, positions[i] - 6) && x <= std::min(width, positions[i] + 6))
            return i;
    return -1;
}

bool MarkerDragReaches(std::int32_t x, std::int32_t width)
{
    return x >= 0 && x < width - 2;
}

} // namespace qvx::app::signal
