/*
 * Looks up box backgrounds, trims texts, mixes colours and holds the one settings object that
 * callers share by reference.
 */
#include "views/protocol/core/TemplateBox.h"

namespace qvx::protocol {

std::int32_t BoxSettings::LookupColour(const std::string& caption) const
{
    // An exact entry wins over "*" even when its value is -1.
    auto it = colours.find(caption);
    if (it == colours.end()) {
        it = colours.find("*");
    }
    return it == colours.end() ? -1 : it->second;
}

void CutText(std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return;
    // text[end] is the first byte dropped: the bytes 61 C3 A9 cut at 2 find A9, step back to C3
    // and keep only 61.
    std::size_t end = maxBytes;
    // Back to the start of the sequence the cut would split (a Latin-1 text loses at
    // most three characters more).
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i)
        --end;
    text.resize(end);
}

BoxSettings& ProcessBoxSettings()
{
    static BoxSettings settings;
    return settings;
}

std::int32_t BlendColour(std::int32_t a, std::int32_t b, std::int32_t percent)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    const std::uint32_t ua = a == -1 ? 0xFFFFFFu : static_cast<std::uint32_t>(a) & 0xFFFFFFu;
    const std::uint32_t ub = b == -1 ? 0xFFFFFFu : static_cast<std::uint32_t>(b) & 0xFFFFFFu;
    const auto p = static_cast<std::uint32_t>(percent);
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t ca = (ua >> shift) & 0xFF;
        const std::uint32_t cb = (ub >> shift) & 0xFF;
        // The weights add up to 100, so a channel stays within 255: FF towards 00 at 25 percent
        // gives 19125 / 100 = 191, rounded down.
        out |= (((100 - p) * ca + p * cb) / 100) << shift;
    }
    return static_cast<std::int32_t>(out);
}

} // namespace qvx::protocol
