#pragma once

#include <wx/string.h>

#include <optional>

namespace qvx::app::sw {

// The 24 characters the console takes while its hex filter is on: hexadecimal
// digits in either case, the blank and "+".
bool IsHexInputCharacter(wxUniChar c);

// The character a key hands over in direct input: the key's Unicode character,
// lower case unless Shift is held. Keys without a character, and characters that
// one byte of the line cannot carry (beyond U+00FF), hand over nothing.
std::optional<wxUniChar> DirectInputCharacter(wxUniChar unicodeKey, bool shift);

// The whole line of the text in which the position (an index into the text) stands.
wxString LineAround(const wxString& text, long position);

} // namespace qvx::app::sw
