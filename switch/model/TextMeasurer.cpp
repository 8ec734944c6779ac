/*
 * Text widths come from one process-wide measurer, at first the built-in estimate, and UTF-8 is
 * walked by its lead bytes. The installed measurer is held by a bare pointer and not owned;
 * changing it does not lay out existing parts again.
 */
#include "switch/model/TextMeasurer.h"

#include <algorithm>

namespace qvx::app::sw {

namespace {

const EstimatingTextMeasurer kEstimate;
const TextMeasurer* gMeasurer = &kEstimate;

} // namespace

int EstimatingTextMeasurer::TextWidth(std::string_view line, int pointSize) const
{
    // Integer division rounds down: 8 points give 48 / 10 = 4 pixels per character.
    return CodePointCount(line) * std::max(1, pointSize * 6 / 10);
}

const TextMeasurer& CurrentTextMeasurer()
{
    return *gMeasurer;
}

void SetTextMeasurer(const TextMeasurer* measurer)
{
    gMeasurer = measurer ? measurer : &kEstimate;
}

std::size_t CodePointLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // A sequence cut off by the end of the text counts only the bytes left, so callers never step
    // past the end.
    return std::min(length, text.size() - i);
}

int CodePointCount(std::string_view text)
{
    int count = 0;
    for (std::size_t i = 0; i < text.size(); i += CodePointLength(text, i))
        ++count;
    return count;
}

} // namespace qvx::app::sw
