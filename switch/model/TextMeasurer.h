#pragma once

#include <string_view>

namespace qvx::app::sw {

// Measures text for the parts that size themselves by their text (text parts and
// balloons). The canvas installs one that measures in the real sans-serif font; the
// model, its tests and the fuzz target run with the built-in estimate.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in pixels of one line of UTF-8 text in the sans-serif font of that point size.
    virtual int TextWidth(std::string_view line, int pointSize) const = 0;
};

// Every character (code point) as wide as 6/10 of the point size, at least 1 pixel.
class EstimatingTextMeasurer : public TextMeasurer {
public:
    int TextWidth(std::string_view line, int pointSize) const override;
};

// The measurer the parts use; the built-in estimate until another is installed.
const TextMeasurer& CurrentTextMeasurer();
// Installs a measurer that outlives its use (null: the estimate again).
void SetTextMeasurer(const TextMeasurer* measurer);

// The number of code points of valid UTF-8 text.
int CodePointCount(std::string_view text);
// The byte length of the code point that starts at text[i] (1 for a stray byte).
std::size_t CodePointLength(std::string_view text, std::size_t i);

} // namespace qvx::app::sw
