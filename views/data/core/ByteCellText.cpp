#include "views/data/core/ByteCellText.h"

#include "viewer/text/ByteText.h"
#include "views/data/core/DumpOptions.h"

#include <cstdio>

namespace qvx::app::dataview {

static_assert(kCellTextSize >= ByteTextBufferSize);

const char* NamedCharacterText(char* buffer, std::uint16_t value)
{
    if ((value & 0xFFu) < 32)
        return ControlCharacterName(value & 0xFFu);
    return FormatByteText(buffer, value, ByteTextCharacter, ByteTextDotUnprintable);
}

const char* DataCellText(char* buffer, std::uint16_t value, int dataFormat, bool nameControlChars)
{
    value &= 0x1FF;
    if (nameControlChars && value < 32)
        return ControlCharacterName(value);
    switch (dataFormat) {
        case DumpOptions::DataDecimal: std::snprintf(buffer, kCellTextSize, "%03u", unsigned{value}); return buffer;
        case DumpOptions::DataAscii:
            if (nameControlChars)
                return NamedCharacterText(buffer, value);
            return FormatByteText(buffer, value, ByteTextCharacter, ByteTextDotUnprintable);
        default: return FormatByteText(buffer, value, ByteTextHex, 0);
    }
}

const char* AsciiColumnText(char* buffer, std::uint16_t value, bool dotFilter)
{
    // A 9-bit value, a control, DEL, a C1 control and the no-break space are
    // never one character of the column; the dot filter also dots every other
    // byte above 127, which the view's C classification calls unprintable.
    if (value > 0xFF || value < 0x20 || (value >= 0x7F && value <= 0xA0))
        return ".";
    if (dotFilter && value >= 0x80)
        return ".";
    return FormatByteText(buffer, value, ByteTextCharacter, 0);
}

} // namespace qvx::app::dataview
