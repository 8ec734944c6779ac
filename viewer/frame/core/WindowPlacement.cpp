#include "viewer/frame/core/WindowPlacement.h"

#include <algorithm>

namespace qvx::app {

using qvx::common::GeometryRect;

GeometryRect PlaceBeside(const GeometryRect& owner, std::int32_t width, std::int32_t height,
                         std::int32_t displayWidth, std::int32_t displayHeight)
{
    width = std::clamp(width, 1, std::max(displayWidth, 1));
    height = std::clamp(height, 1, std::max(displayHeight, 1));
    const std::int32_t top = std::clamp(owner.y, 0, std::max(displayHeight - height, 0));
    const std::int64_t right = std::int64_t{owner.x} + owner.width;
    if (right >= 0 && right + width <= displayWidth)
        return {static_cast<std::int32_t>(right), top, width, height};
    if (std::int64_t{owner.x} - width >= 0)
        return {owner.x - width, top, width, height};
    const std::int64_t below = std::int64_t{owner.y} + owner.height;
    const std::int32_t left = std::clamp(owner.x, 0, std::max(displayWidth - width, 0));
    if (below >= 0 && below + height <= displayHeight)
        return {left, static_cast<std::int32_t>(below), width, height};
    return {std::max(displayWidth - width, 0), top, width, height};
}

} // namespace qvx::app
