#pragma once

#include <cstdint>

namespace qvx::app {

// Number forms of one received value.
enum ByteTextKind : int {
    ByteTextCharacter = 0,
    ByteTextBinary = 1,
    ByteTextDecimal = 2,
    ByteTextHex = 4,
    ByteTextOctal = 8,
};

// Flags, combinable.
enum ByteTextFlags : int {
    ByteTextControlNames = 1, // values below 32 by their control-character names
    ByteTextDotUnprintable = 2, // in the character form, unprintables and white space but the blank as "."
};

inline constexpr int ByteTextBufferSize = 17;

// Text of one value; writes into the caller's buffer (at least ByteTextBufferSize
// characters) or returns a constant text, never allocates. The character form
// gives 0xA0-0xFF as their Latin-1 character, UTF-8 encoded, and DEL and the C1
// controls 0x80-0x9F by their names ("DEL", "NEL"), never as raw bytes; a 9-bit
// value shows the character of its low 8 bits, a control code there by its name
// (0x10A is "LF", 0x100 "NUL").
const char* FormatByteText(char* buffer, uint16_t value, int kind, int flags);

// The name of a control character 0..31 (17 is XON, 19 is XOFF), of DEL (127)
// and of a C1 control 0x80..0x9F; "" for any other value.
const char* ControlCharacterName(unsigned value);

bool IsDigitChar(int c);
bool IsHexDigitChar(int c);
bool IsLetterChar(int c);

} // namespace qvx::app
