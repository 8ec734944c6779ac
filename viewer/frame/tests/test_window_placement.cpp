#include "viewer/frame/core/WindowPlacement.h"

#include <gtest/gtest.h>

using qvx::app::PlaceBeside;
using qvx::common::GeometryRect;

// A helper window opens beside its view, inside the display, and not over
// the server's window at the top-left.
TEST(WindowPlacement, AHelperWindowOpensBesideItsView)
{
    struct Case {
        const char* what;
        GeometryRect owner;
        std::int32_t width, height;
        GeometryRect placed;
    };
    const Case cases[] = {
        {"right of the view", {0, 120, 900, 600}, 400, 300, {900, 120, 400, 300}},
        {"left when the right is full", {700, 200, 900, 600}, 400, 300, {300, 200, 400, 300}},
        {"below when neither side has room", {100, 100, 1500, 400}, 400, 300, {100, 500, 400, 300}},
        {"inside the right edge at last", {100, 100, 1500, 900}, 400, 300, {1200, 100, 400, 300}},
        {"held inside the display's height", {0, 900, 600, 150}, 400, 300, {600, 724, 400, 300}},
        {"a window larger than the display", {0, 0, 100, 100}, 5000, 5000, {0, 0, 1600, 1024}},
    };
    for (const Case& c : cases) {
        const GeometryRect placed = PlaceBeside(c.owner, c.width, c.height, 1600, 1024);
        EXPECT_EQ(placed, c.placed) << c.what << ": " << placed.x << "," << placed.y << " " << placed.width << "x"
                                    << placed.height;
    }
}
