#include "editor/core/EditorTheme.h"

namespace qvx::editor {

namespace {

const char* const kKeywords = "and break do else elseif end false for function if in local nil not or repeat "
                              "return then true until while";

// Fills every Lua style the table leaves out with `fallback`, so that no style
// keeps the control's own colours (which clash with a dark ground).
void FillLuaStyles(EditorTheme& theme, const StyleColours& fallback)
{
    for (int style = kLuaFirstStyle; style <= kLuaLastStyle; ++style)
        theme.styles.emplace(style, fallback);
}

} // namespace

EditorTheme EditorTheme::MakeClassic()
{
    constexpr unsigned back = 0xffffff;
    EditorTheme theme;
    theme.keywords = kKeywords;
    theme.background = 0xffffff;
    theme.caretLine = 0xd0d0d0;
    theme.caret = 0x000000;
    theme.markerBack = 0x000000;
    theme.markerFore = 0xffffff;
    theme.styles = {
        {0, {0x4a4a4a, back}}, // default text must show on the ground
        {1, {0x1277c6, back}},  {2, {0x1277c6, back}},  {3, {0x1277c6, back}},  {4, {0x4444cc, back}},
        {5, {0xa40000, back}},  {6, {0xad7fa8, back}},  {7, {0xad7fa8, back}},  {8, {0xad7fa8, back}},
        {9, {0x4a4a4a, back}},  {10, {0x4a4a4a, back}}, {11, {0x4a4a4a, back}}, {12, {0xad7fa8, back}},
        {13, {0x8080ff, back}}, {20, {0xa40000, back}}, {33, {0x4a4a4a, back}},
    };
    FillLuaStyles(theme, {0x8080ff, back});
    return theme;
}

EditorTheme EditorTheme::MakeDark()
{
    constexpr unsigned back = 0x2e3436;
    EditorTheme theme;
    theme.keywords = kKeywords;
    // Red in the low byte: the ground outside the text cells is a slightly
    // different grey from the cells, as the theme has always looked.
    theme.background = 0x36342e;
    theme.caretLine = 0x606060;
    theme.caret = 0xffffff;
    theme.markerBack = 0xffffff;
    theme.markerFore = 0x36342e;
    theme.styles = {
        {0, {0xf9f9f9, back}}, // default text must show on the ground
        {1, {0xa0a0a0, back}},  {2, {0xa0a0a0, back}},  {3, {0xa0a0a0, back}},  {4, {0x9a9f9b, back}},
        {5, {0xf3a447, back}},  {6, {0xbcab0e, back}},  {7, {0xbcab0e, back}},  {8, {0xbcab0e, back}},
        {9, {0x9a9f9b, back}},  {10, {0x9a9f9b, back}}, {11, {0xf9f9f9, back}}, {12, {0xbcab0e, back}},
        {13, {0x8080ff, back}}, {20, {0xf3a447, back}}, {26, {0xff0000, back}}, {33, {0x9a9f9b, back}},
    };
    FillLuaStyles(theme, {0x8080ff, back});
    return theme;
}

EditorTheme EditorTheme::ForNumber(long theme)
{
    return theme == 1 ? MakeDark() : MakeClassic();
}

} // namespace qvx::editor
