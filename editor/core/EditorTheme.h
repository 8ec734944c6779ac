#pragma once
// The two colour themes of the Lua editor control, as numbers (0xRRGGBB), so
// that they can be checked without a window.

#include <map>
#include <string>

namespace qvx::editor {

struct StyleColours {
    unsigned fore = 0;
    unsigned back = 0;
    bool operator==(const StyleColours&) const = default;
};

struct EditorTheme {
    int lexer = 15; // the toolkit's Lua lexer
    std::string keywords;
    unsigned background = 0; // the default style's ground
    unsigned caretLine = 0;
    unsigned caret = 0;
    unsigned markerBack = 0;
    unsigned markerFore = 0; // also the fold margin
    // Style number -> colours, applied in ascending order, each with the
    // theme's font.
    std::map<int, StyleColours> styles;

    static EditorTheme MakeClassic();
    static EditorTheme MakeDark();
    // 1: dark, any other number: classic.
    static EditorTheme ForNumber(long theme);
};

// The styles the Lua lexer produces (default to label) and the line-number margin.
constexpr int kLuaFirstStyle = 0;
constexpr int kLuaLastStyle = 20;
constexpr int kLineNumberStyle = 33;

} // namespace qvx::editor
