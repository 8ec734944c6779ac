#include "viewer/text/ByteText.h"

namespace qvx::app {

namespace {

const char* const kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX",  "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "XON", "DC2", "XOFF", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US",
};

// DEL and the C1 controls 0x80-0x9F: a font has no picture for them, so a
// text shows their names as it shows those of the C0 controls.
const char* const kHighControlNames[33] = {
    "DEL", "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI",  "SS2", "SS3",
    "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGC", "SCI", "CSI", "ST",  "OSC", "PM",  "APC",
};

const char kHexUpper[] = "0123456789ABCDEF";

// Printable in the Latin-1 sense: not C0/C1 controls, not DEL.
bool IsPrintableByte(unsigned b)
{
    return (b >= 0x20 && b < 0x7F) || b >= 0xA0;
}

// White space other than the blank, as the C library sees it plus NBSP.
bool IsOtherWhiteSpace(unsigned b)
{
    return (b >= 0x09 && b <= 0x0D) || b == 0xA0;
}

char* WriteCharacter(char* buffer, unsigned b)
{
    if (b < 0x80) {
        buffer[0] = static_cast<char>(b);
        buffer[1] = '\0';
    } else {
        buffer[0] = static_cast<char>(0xC0 | (b >> 6));
        buffer[1] = static_cast<char>(0x80 | (b & 0x3F));
        buffer[2] = '\0';
    }
    return buffer;
}

char* WriteBase(char* buffer, unsigned value, unsigned base)
{
    char digits[17];
    int n = 0;
    do {
        digits[n++] = kHexUpper[value % base];
        value /= base;
    } while (value != 0);
    int i = 0;
    while (n > 0)
        buffer[i++] = digits[--n];
    buffer[i] = '\0';
    return buffer;
}

} // namespace

const char* ControlCharacterName(unsigned value)
{
    if (value < 32)
        return kControlNames[value];
    if (value >= 0x7F && value < 0xA0)
        return kHighControlNames[value - 0x7F];
    return "";
}

const char* FormatByteText(char* buffer, uint16_t value, int kind, int flags)
{
    if ((flags & ByteTextControlNames) && value < 32)
        return kControlNames[value];
    switch (kind) {
        case ByteTextCharacter: {
            // A 9-bit value shows the character of its low 8 bits, and a control
            // code there by its name: never a raw control byte in a text.
            const unsigned b = value & 0xFFu;
            if ((flags & ByteTextDotUnprintable) && b != ' ' && (!IsPrintableByte(b) || IsOtherWhiteSpace(b)))
                return ".";
            if (b < 32 && (value > 0xFF || (flags & ByteTextControlNames)))
                return kControlNames[b];
            if (b >= 0x7F && b < 0xA0)
                return kHighControlNames[b - 0x7F];
            return WriteCharacter(buffer, b);
        }
        case ByteTextBinary: {
            int groups = value >= 4096 ? 4 : value > 255 ? 3 : 2;
            int i = 0;
            for (int bit = groups * 4 - 1; bit >= 0; --bit)
                buffer[i++] = ((value >> bit) & 1) ? '1' : '0';
            buffer[i] = '\0';
            return buffer;
        }
        case ByteTextDecimal: return WriteBase(buffer, value, 10);
        case ByteTextHex: {
            int width = value >= 4096 ? 4 : value >= 256 ? 3 : 2;
            for (int i = width - 1; i >= 0; --i) {
                buffer[i] = kHexUpper[value & 0xF];
                value >>= 4;
            }
            buffer[width] = '\0';
            return buffer;
        }
        case ByteTextOctal: return WriteBase(buffer, value, 8);
        default: return "";
    }
}

bool IsDigitChar(int c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigitChar(int c)
{
    return IsDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsLetterChar(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace qvx::app
