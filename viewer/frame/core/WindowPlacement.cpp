/*
 * Computes window positions from plain rectangles, without touching a window. PlaceBeside picks a
 * spot for a helper window, and IsUsablePlace judges whether a place can be seen and grabbed. Sums
 * are made in 64 bits, so extreme coordinates do not overflow.
 */
#include "viewer/frame/core/WindowPlacement.h"

#include <algorithm>

namespace qvx::app {

using qvx::common::GeometryRect;

GeometryRect PlaceBeside(const GeometryRect& owner, std::int32_t width, std::int32_t height,
                         std::int32_t displayWidth, std::int32_t displayHeight)
{
    // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its
    // bounds cross.
    width = std::clamp(width, 1, std::max(displayWidth, 1));
    height = std::clamp(height, 1, std::max(displayHeight, 1));
    const std::int32_t top = std::clamp(owner.y, 0, std::max(displayHeight - height, 0));
    const std::int64_t right = std::int64_t{owner.x} + owner.width;
    // On a display 1920 wide, an owner at x 100 with width 800 ends at 900; a helper 600 wide
    // would end at 1500, so it opens at x 900.
    if (right >= 0 && right + width <= displayWidth)
        return {static_cast<std::int32_t>(right), top, width, height};
    // With the owner at x 1000 the right side would need 2400, so the helper goes to 1000 - 600 =
    // 400.
    if (std::int64_t{owner.x} - width >= 0)
        return {owner.x - width, top, width, height};
    const std::int64_t below = std::int64_t{owner.y} + owner.height;
    const std::int32_t left = std::clamp(owner.x, 0, std::max(displayWidth - width, 0));
    if (below >= 0 && below + height <= displayHeight)
        return {left, static_cast<std::int32_t>(below), width, height};
    return {std::max(displayWidth - width, 0), top, width, height};
}

bool IsUsablePlace(const GeometryRect& place, std::int32_t minimumWidth, std::int32_t minimumHeight,
                   const std::vector<GeometryRect>& screens)
{
    // The floor of 1 rejects empty sizes even when the caller's minimum is 0.
    if (place.width < std::max(minimumWidth, 1) || place.height < std::max(minimumHeight, 1))
        return false;
    // The strip a user takes the window by: its top rows, some of its width.
    constexpr std::int64_t kStripHeight = 16;
    constexpr std::int64_t kStripWidth = 32;
    const std::int64_t left = place.x;
    const std::int64_t right = left + place.width;
    const std::int64_t top = place.y;
    for (const GeometryRect& screen : screens) {
        const std::int64_t screenLeft = screen.x;
        const std::int64_t screenRight = screenLeft + screen.width;
        const std::int64_t screenTop = screen.y;
        const std::int64_t screenBottom = screenTop + screen.height;
        // Negative when the two do not overlap sideways.
        const std::int64_t shared = std::min(right, screenRight) - std::max(left, screenLeft);
        // All 16 rows must lie on this one screen. A window 800 wide at x -780 shares 20 columns
        // with a screen starting at 0 and fails; at -760 it shares 40 and passes. One narrower
        // than 32 must show its full width.
        if (top >= screenTop && top + kStripHeight <= screenBottom &&
            shared >= std::min<std::int64_t>(kStripWidth, place.width))
            return true;
    }
    return false;
}

} // namespace qvx::app
