// Both themes colour every style the Lua lexer produces, and text shows on
// the ground.
#include "editor/core/EditorTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>

using qvx::editor::EditorTheme;

namespace {

// Weighted sum of red, green and blue from 0xRRGGBB; the weights add up to 1000, so the result
// stays within 0 to 255. 0xf3a447 gives 177019 / 1000 = 177, and 0x36342e gives 51.
int Brightness(unsigned rgb)
{
    return static_cast<int>(((rgb >> 16) & 0xff) * 299 + ((rgb >> 8) & 0xff) * 587 + (rgb & 0xff) * 114) / 1000;
}

} // namespace

TEST(EditorTheme, EveryLuaStyleIsVisibleOnTheThemesGround)
{
    for (const auto& [name, theme] :
         {std::pair{"classic", EditorTheme::MakeClassic()}, std::pair{"dark", EditorTheme::MakeDark()}}) {
        // Style 11 lends its ground as the reference: a style with another ground would show as
        // patches behind its text.
        const unsigned cell = theme.styles.at(11).back;
        for (int style = qvx::editor::kLuaFirstStyle; style <= qvx::editor::kLuaLastStyle; ++style) {
            // Stops here on a missing style, since at() below would throw without naming the theme
            // and style.
            ASSERT_TRUE(theme.styles.count(style)) << name << " leaves style " << style << " unset";
            const auto& colours = theme.styles.at(style);
            EXPECT_EQ(colours.back, cell) << name << " style " << style;
            EXPECT_GE(std::abs(Brightness(colours.fore) - Brightness(colours.back)), 60)
                << name << " style " << style << " hardly shows";
        }
        EXPECT_TRUE(theme.styles.count(qvx::editor::kLineNumberStyle)) << name;
        EXPECT_EQ(theme.lexer, 15);
        EXPECT_NE(theme.keywords.find("elseif"), std::string::npos);
    }
}

TEST(EditorTheme, TheNumbersChooseTheThemes)
{
    EXPECT_EQ(EditorTheme::ForNumber(1).styles.at(5).fore, 0xf3a447u);
    EXPECT_EQ(EditorTheme::ForNumber(1).styles.at(13).fore, 0x8080ffu);
    // Numbers other than 1, even a negative one, must still yield a usable theme.
    for (long other : {0L, 2L, -1L})
        EXPECT_EQ(EditorTheme::ForNumber(other).styles.at(5).fore, 0xa40000u) << other;
    EXPECT_EQ(EditorTheme::MakeDark().background, 0x36342eu);
}
