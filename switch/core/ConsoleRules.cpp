/*
 * Decides which characters pass the console's hex filter, which character a key gives and which
 * line surrounds an index, without keeping any state.
 */
#include "switch/core/ConsoleRules.h"

namespace qvx::app::sw {

bool IsHexInputCharacter(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    return (v >= '0' && v <= '9') || (v >= 'A' && v <= 'F') || (v >= 'a' && v <= 'f') || v == ' ' || v == '+';
}

std::optional<wxUniChar> DirectInputCharacter(wxUniChar unicodeKey, bool shift)
{
    wxUint32 v = unicodeKey.GetValue();
    if (v == 0 || v > 0xFF)
        return std::nullopt;
    if (!shift) {
        const bool asciiUpper = v >= 'A' && v <= 'Z';
        // 0xD7 is the multiplication sign among the Latin-1 capitals and has no lower case. The
        // others lie 0x20 below theirs: 0xC4 becomes 0xE4.
        const bool latinUpper = v >= 0xC0 && v <= 0xDE && v != 0xD7;
        if (asciiUpper || latinUpper)
            v += 0x20;
    }
    return wxUniChar(v);
}

wxString LineAround(const wxString& text, long position)
{
    const long length = static_cast<long>(text.length());
    if (position < 0)
        position = 0;
    if (position > length)
        position = length;
    long start = position;
    // A newline belongs to the line it ends: in "ab\ncd" position 2 gives "ab", position 3 gives
    // "cd".
    while (start > 0 && text[start - 1] != '\n')
        --start;
    long end = position;
    while (end < length && text[end] != '\n')
        ++end;
    return text.Mid(start, end - start);
}

} // namespace qvx::app::sw
