#pragma once

#include "libqvxcommon/core/WindowGeometry.h"

#include <cstdint>
#include <vector>

namespace qvx::app {

// Where a view's helper window (its Lua debug output) opens: beside the view,
// to its right where the display has room, else to its left, else below it,
// else inside the display's right edge at the view's top; never over the
// display's top-left corner, where the server's record buttons are, unless
// the view itself is there.
qvx::common::GeometryRect PlaceBeside(const qvx::common::GeometryRect& owner, std::int32_t width,
                                      std::int32_t height, std::int32_t displayWidth, std::int32_t displayHeight);

// The smallest client area a view's window is stored or placed with, unless
// the window asks for a larger one: a window smaller than this is a caught
// moment (a window on its way to or from the task bar), not a place.
inline constexpr std::int32_t kMinimumPlaceWidth = 160;
inline constexpr std::int32_t kMinimumPlaceHeight = 120;

// Whether a window place ("WxH+X+Y": the frame's position, the client size)
// may be stored or used: its size is not below the minimum and its title
// strip lies on one of the screens (far enough to take it with the mouse).
bool IsUsablePlace(const qvx::common::GeometryRect& place, std::int32_t minimumWidth, std::int32_t minimumHeight,
                   const std::vector<qvx::common::GeometryRect>& screens);

} // namespace qvx::app
