/*
 * Parses a "WxH+X+Y" placement, fits it to a display size and writes it back in the same form.
 * FromArgument chains FromText and ClampToSize and keeps the outcome in the object; those two are
 * static and touch no object state.
 */
#include "libqvxcommon/core/WindowGeometry.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::common {

WindowGeometry::WindowGeometry(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
    : valid_(true), rect_{x, y, width, height}
{
}

bool WindowGeometry::FromText(std::string_view text, GeometryRect& out)
{
    const std::size_t xAt = text.find('x');
    if (xAt == std::string_view::npos)
        return false;
    // Each search starts behind the previous separator: "800x600+10+20" gives positions 3, 7 and
    // 10.
    const std::size_t plus1 = text.find('+', xAt + 1);
    if (plus1 == std::string_view::npos)
        return false;
    const std::size_t plus2 = text.find('+', plus1 + 1);
    if (plus2 == std::string_view::npos)
        return false;
    const auto width = ParseNonNegativeInt32(text.substr(0, xAt));
    const auto height = ParseNonNegativeInt32(text.substr(xAt + 1, plus1 - xAt - 1));
    const auto x = ParseNonNegativeInt32(text.substr(plus1 + 1, plus2 - plus1 - 1));
    const auto y = ParseNonNegativeInt32(text.substr(plus2 + 1));
    // out is written only when all four numbers parsed, so a failure leaves the caller's rectangle
    // unchanged.
    if (!width || !height || !x || !y)
        return false;
    out = GeometryRect{*x, *y, *width, *height};
    return true;
}

GeometryRect WindowGeometry::ClampToSize(GeometryRect r, std::int32_t displayWidth, std::int32_t displayHeight)
{
    if (r.x < 0)
        r.x = 0;
    if (r.y < 0)
        r.y = 0;
    // On a display 1920 wide, x = 2000 becomes 1860. Position and size are limited separately, so
    // x + width may still exceed the display.
    if (r.x > displayWidth)
        r.x = displayWidth - 60;
    if (r.y > displayHeight)
        r.y = displayHeight - 60;
    if (r.width > displayWidth)
        r.width = displayWidth;
    if (r.height > displayHeight)
        r.height = displayHeight;
    return r;
}

bool WindowGeometry::FromArgument(std::string_view text, std::int32_t displayWidth, std::int32_t displayHeight)
{
    GeometryRect parsed;
    valid_ = FromText(text, parsed);
    // A failed parse also discards a rectangle held from before.
    rect_ = valid_ ? ClampToSize(parsed, displayWidth, displayHeight) : GeometryRect{};
    return valid_;
}

std::string WindowGeometry::ToText() const
{
    return std::to_string(rect_.width) + "x" + std::to_string(rect_.height) + "+" + std::to_string(rect_.x) + "+" +
        std::to_string(rect_.y);
}

} // namespace qvx::common
