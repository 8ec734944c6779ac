#pragma once

#include "libqvxcommon/core/WindowGeometry.h"

#include <cstdint>

namespace qvx::app {

// Where a view's helper window (its Lua debug output) opens: beside the view,
// to its right where the display has room, else to its left, else below it,
// else inside the display's right edge at the view's top; never over the
// display's top-left corner, where the server's record buttons are, unless
// the view itself is there.
qvx::common::GeometryRect PlaceBeside(const qvx::common::GeometryRect& owner, std::int32_t width,
                                      std::int32_t height, std::int32_t displayWidth, std::int32_t displayHeight);

} // namespace qvx::app
