/*
 * Checks how a window geometry text of the form WIDTHxHEIGHT+X+Y is parsed, fitted to a screen and
 * written back. Parsing is all or nothing, and fitting changes size and position separately.
 */
#include "libqvxcommon/core/WindowGeometry.h"

#include <gtest/gtest.h>

using qvx::common::GeometryRect;
using qvx::common::WindowGeometry;

TEST(WindowGeometry, FromText)
{
    struct Case {
        const char* text;
        bool ok;
        GeometryRect rect;
    };
    // Numbers are unsigned and the whole text must be used up, so "+-5" and a trailing space are
    // refused. 2147483648 is one above the largest int.
    const Case cases[] = {
        {"800x600+5+10", true, {5, 10, 800, 600}},
        {"0x0+0+0", true, {0, 0, 0, 0}},
        {"2147483647x1+2+3", true, {2, 3, 2147483647, 1}},
        {"800x600+-5+10", false, {}},
        {"800x600+5+10junk", false, {}},
        {"800x600+5+10 ", false, {}},
        {"2147483648x600+5+10", false, {}},
        {"99999999999999999999x1+1+1", false, {}},
        {"800x600+5", false, {}},
        {"x600+5+10", false, {}},
        {"800X600+5+10", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        GeometryRect r{-1, -1, -1, -1};
        EXPECT_EQ(WindowGeometry::FromText(c.text, r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r, c.rect) << c.text;
        }
    }
}

TEST(WindowGeometry, ClampAndText)
{
    WindowGeometry g;
    EXPECT_FALSE(g.IsValid());
    ASSERT_TRUE(g.FromArgument("800x600+5000+10", 1920, 1080));
    // Fitting leaves 60 pixels on the screen, not the whole window: 5000 becomes 1920 - 60 = 1860.
    EXPECT_EQ(g.Rect(), (GeometryRect{1860, 10, 800, 600}));
    ASSERT_TRUE(g.FromArgument("3000x2000+10+1100", 1920, 1080));
    // The size is cut to the screen, and 1100 becomes 1080 - 60 = 1020.
    EXPECT_EQ(g.Rect(), (GeometryRect{10, 1020, 1920, 1080}));
    EXPECT_EQ(g.ToText(), "1920x1080+10+1020");
    // A refused text also clears the rectangle left by the earlier call.
    EXPECT_FALSE(g.FromArgument("bad", 1920, 1080));
    EXPECT_FALSE(g.IsValid());
    EXPECT_EQ(g.Rect(), GeometryRect{});

    const GeometryRect negative = WindowGeometry::ClampToSize({-3, -4, 10, 10}, 100, 100);
    EXPECT_EQ(negative, (GeometryRect{0, 0, 10, 10}));
    EXPECT_EQ(WindowGeometry(1, 2, 3, 4).ToText(), "3x4+1+2");
    EXPECT_TRUE(WindowGeometry(1, 2, 3, 4).IsValid());
}
