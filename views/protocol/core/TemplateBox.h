#pragma once
// The boxes a template's out function makes for one telegram, and the box settings its
// box.colours and box.setup change.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvx::protocol {

// Colours are 0xRRGGBB, -1 for none.
struct TemplateBox {
    enum Kind : std::int32_t { kBox = 0, kSpace = 1 };

    std::string text;
    std::string caption; // also the key of the box colour table
    std::int32_t fg = -1;
    std::int32_t bg = -1;
    // > 0 pixels, < 0 minus a count of "M" widths, 0 fitted to the text.
    std::int32_t width = 0;
    std::int32_t kind = kBox;
};
using BoxList = std::vector<TemplateBox>;

// What one out call may make: a longer text or caption is cut, further boxes are
// dropped, so a template cannot hand the window megabytes to measure at every paint.
constexpr std::size_t kMaxBoxTextBytes = 4096;
constexpr std::size_t kMaxBoxes = 4096;

// Cuts text to at most maxBytes, never inside a UTF-8 sequence.
void CutText(std::string& text, std::size_t maxBytes);

// The display's box settings belong to the process (the engines, the display renderer
// and the telegram window share them on the GUI thread); an export works on a copy of
// them taken when it starts, so no two threads ever share one.
struct BoxSettings {
    std::int32_t defaultFg = 0;
    std::int32_t defaultBg = -1;
    std::int32_t alpha = 0; // 0..100: how much of the default background a box's own takes
    std::int32_t lineCount = 2; // 1..4 text lines per box
    std::map<std::string, std::int32_t> colours; // caption -> background, "*" for the rest

    // Low 24 bits only (so -1 becomes 0xFFFFFF).
    void SetDefaultColours(std::int32_t fg, std::int32_t bg)
    {
        defaultFg = fg & 0xFFFFFF;
        defaultBg = bg & 0xFFFFFF;
    }
    bool SetAlpha(std::int64_t p)
    {
        if (p < 0 || p > 100)
            return false;
        alpha = static_cast<std::int32_t>(p);
        return true;
    }
    void SetLineCount(std::int64_t n)
    {
        if (n >= 1 && n <= 4)
            lineCount = static_cast<std::int32_t>(n);
    }
    // The background of the caption's entry, else of "*"; -1 when neither exists.
    std::int32_t LookupColour(const std::string& caption) const;

    friend bool operator==(const BoxSettings&, const BoxSettings&) = default;
};

BoxSettings& ProcessBoxSettings();

// Channel by channel ((100 - p) x a + p x b) / 100; -1 counts as white.
std::int32_t BlendColour(std::int32_t a, std::int32_t b, std::int32_t percent);

} // namespace qvx::protocol
