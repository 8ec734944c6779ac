#pragma once

#include <cstdint>

namespace qvx::app::dataview {

// The data view's forms of one received value (0..511), all from the viewer's
// one byte-text rule (FormatByteText): a control value is named or dotted, a
// 9-bit value by its low 8 bits, 0xA0..0xFF are their Latin-1 characters
// (UTF-8), and nothing depends on the locale. Each writes into a buffer of at
// least kCellTextSize characters or returns a constant text.
inline constexpr int kCellTextSize = 17;

// A data cell: hexadecimal (two digits, three from 256), decimal (three
// digits, 000 to 511) or the character; with control names on, a value below
// 32 shows its name in every format (in the character form also a 9-bit value
// whose low 8 bits are below 32).
const char* DataCellText(char* buffer, std::uint16_t value, int dataFormat, bool nameControlChars);

// The character of the ASCII column: one character; a 9-bit value, a control
// value, DEL, a C1 control and the no-break space as ".". With the dot filter
// every byte above 127 is "."; without it 0xA1..0xFF show as their Latin-1
// characters.
const char* AsciiColumnText(char* buffer, std::uint16_t value, bool dotFilter);

// The character with control values by name ("LF", also for 0x10A) and other
// unprintable values as "." (the inspector, the character cells with names).
const char* NamedCharacterText(char* buffer, std::uint16_t value);

} // namespace qvx::app::dataview
