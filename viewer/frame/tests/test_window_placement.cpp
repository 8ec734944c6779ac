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

// A window place is stored or used only when it is a place a user could have
// left the window at: not the size of a window on its way to the task bar,
// not off every screen.
TEST(WindowPlacement, OnlyAPlaceOnAScreenWithARealSizeIsUsable)
{
    const std::vector<GeometryRect> twoScreens{{0, 0, 1280, 1024}, {1280, 0, 1024, 768}};
    struct Case {
        const char* what;
        GeometryRect place;
        bool usable;
    };
    const Case cases[] = {
        {"a normal window", {100, 120, 900, 600}, true},
        {"at the top-left corner", {0, 0, 400, 300}, true},
        {"on the second screen", {1400, 100, 600, 400}, true},
        {"mostly off the right edge, its title still to take", {1250, 500, 600, 400}, true},
        {"a minimised window's size and place", {-1, -20, 4, 26}, false},
        {"too low for its minimum", {0, 0, 245, 50}, false},
        {"too narrow for its minimum", {10, 10, 100, 300}, false},
        {"its title above the screens", {100, -30, 600, 400}, false},
        {"below the second screen, beside the first", {1400, 900, 600, 400}, false},
        {"left of every screen", {-700, 100, 600, 400}, false},
        {"right of every screen", {2400, 100, 600, 400}, false},
        {"far out, without overflow", {2147483000, 2147483000, 2000, 2000}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvx::app::IsUsablePlace(c.place, 160, 120, twoScreens), c.usable) << c.what;
    EXPECT_FALSE(qvx::app::IsUsablePlace({100, 100, 400, 300}, 500, 120, twoScreens)) << "the window's own minimum";
    EXPECT_FALSE(qvx::app::IsUsablePlace({100, 100, 400, 300}, 160, 120, {})) << "no screen";
}
