/*
 * Builds a hex dump as text, either plain or as RTF, from bytes added one at a time. The first Add
 * pads the line up to the start column, Put writes a value to the output and collects its
 * character in asciiLine_, and EndLine appends that column when the line is full. Text closes the
 * dump on its first call, so all bytes have to be added before it. SizeBound gives an upper limit
 * for the size of the output, and the RTF variant has its own version of the steps whose markup
 * differs.
 */
#include "views/data/core/HexDump.h"

#include <cstdio>

namespace qvx::app::dataview {

namespace {

constexpr int kAddressDigitsMax = 10; // 32 bits in decimal
constexpr std::uint64_t kCharacterBytes = 1; // the text column is ASCII

// The copy's text column holds ASCII only: a control, DEL or a byte above 127
// is a dot, whatever the reader's code page would make of it.
char CopiedCharacter(unsigned byte)
{
    return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
}

} // namespace

// A line length of 0 becomes 1, because the position is divided by it throughout.
HexDump::HexDump(std::uint32_t startPosition, std::uint32_t bytesPerLine, int addressRadix, int dataRadix)
    : position_(startPosition), bytesPerLine_(bytesPerLine == 0 ? 1 : bytesPerLine)
{
    SetAddressRadix(addressRadix);
    HexDump::SetDataRadix(dataRadix);
}

bool HexDump::SetAddressRadix(int radix)
{
    if (radix != 10 && radix != 16)
        return false;
    addressRadix_ = radix;
    return true;
}

bool HexDump::SetDataRadix(int radix)
{
    if (radix == 16)
        valueWidth_ = 2;
    else if (radix == 10)
        valueWidth_ = 3;
    else
        return false;
    dataRadix_ = radix;
    // An empty cell is as wide as a data cell: the input mark, the digits and a blank.
    emptyCell_.assign(static_cast<std::size_t>(valueWidth_ + 2), ' ');
    return true;
}

void HexDump::Add(std::uint16_t value, bool inputB)
{
    if (!started_)
        Start();
    Put(value, inputB);
}

const std::string& HexDump::Text()
{
    if (!finished_) {
        finished_ = true;
        Finish();
    }
    return output_;
}

void HexDump::Start()
{
    // A dump that starts within a line goes back to the line's start. With position 19 and 16
    // bytes per line, the address printed is 16, and three empty cells bring the position to 19
    // again. The address is written here because Put writes one only at column 0.
    const std::uint32_t column = position_ % bytesPerLine_;
    if (column != 0) {
        position_ -= column;
        PutAddress();
        for (std::uint32_t i = 0; i < column; ++i)
            PutEmpty();
    }
    started_ = true;
}

void HexDump::PutAddress()
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, addressRadix_ == 10 ? "%08u | " : "%08x | ", position_);
    output_ += buffer;
}

void HexDump::AppendValue(std::uint16_t value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, dataRadix_ == 10 ? "%03u" : "%02x", unsigned{value} & 0xFFu);
    output_ += buffer;
}

void HexDump::Put(std::uint16_t value, bool inputB)
{
    if (position_ % bytesPerLine_ == 0)
        PutAddress();
    output_ += inputB ? ':' : '.';
    AppendValue(value);
    output_ += ' ';
    ++position_;
    asciiLine_ += CopiedCharacter(value & 0xFFu);
    if (position_ % bytesPerLine_ == 0)
        EndLine();
}

void HexDump::PutEmpty()
{
    output_ += emptyCell_;
    ++position_;
    asciiLine_ += ' ';
}

void HexDump::EndLine()
{
    if (!asciiLine_.empty()) {
        output_ += " | ";
        output_ += asciiLine_;
        output_ += '\n';
    }
    asciiLine_.clear();
}

void HexDump::Finish()
{
    if (!started_)
        return;
    // Fills the last line so that its text column lines up with the others. A line that is already
    // full needs no padding, and EndLine then finds asciiLine_ empty and adds nothing.
    while (position_ % bytesPerLine_ != 0)
        PutEmpty();
    EndLine();
}

std::uint64_t HexDump::LinesFor(std::uint64_t count) const
{
    // Cells in front of the present position count too: at column 3 with 16 per line, 14 bytes
    // make 17 cells and so 2 lines.
    const std::uint64_t cells = position_ % bytesPerLine_ + count;
    return (cells + bytesPerLine_ - 1) / bytesPerLine_;
}

std::uint64_t HexDump::SizeBound(std::uint64_t count) const
{
    // Address, separator, cells, separator, characters and line end. For 16 bytes in hex that is
    // 10 + 3 + 64 + 3 + 16 + 1 = 97.
    const std::uint64_t line = kAddressDigitsMax + 3 + std::uint64_t{bytesPerLine_} * (valueWidth_ + 2) + 3 +
        std::uint64_t{bytesPerLine_} * kCharacterBytes + 1;
    return LinesFor(count) * line;
}

RTFHexDump::RTFHexDump(std::uint32_t startPosition, std::uint32_t bytesPerLine, int addressRadix, int dataRadix)
    : HexDump(startPosition, bytesPerLine, addressRadix, dataRadix)
{
    // The base constructor has left plain blanks in emptyCell_; this call puts the RTF form in
    // their place.
    RTFHexDump::SetDataRadix(dataRadix);
    output_ = Header();
}

const char* RTFHexDump::Header()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier "
           "New;}}{\\colortbl "
           ";\\red200\\green0\\blue0;\\red100\\green100\\blue255;\\red50\\green50\\blue50}\\f0\\b\\fs20 ";
}

bool RTFHexDump::SetDataRadix(int radix)
{
    // The base version goes first, since it rejects other radixes and also assigns emptyCell_,
    // which is replaced below.
    if (!HexDump::SetDataRadix(radix))
        return false;
    // The control word's delimiter blank, then the visible width of a data cell.
    emptyCell_ = radix == 10 ? "\\cf0     \\cf0 " : "\\cf0    \\cf0 ";
    return true;
}

void RTFHexDump::Put(std::uint16_t value, bool inputB)
{
    if (position_ % bytesPerLine_ == 0)
        PutAddress();
    const char* colour = inputB ? "\\cf2 " : "\\cf1 ";
    output_ += colour;
    AppendValue(value);
    output_ += " \\cf0 ";
    ++position_;

    asciiLine_ += colour;
    const char shown = CopiedCharacter(value & 0xFFu);
    // Backslash and braces are RTF syntax and need a backslash in front to appear as characters.
    if (shown == '\\' || shown == '{' || shown == '}')
        asciiLine_ += '\\';
    asciiLine_ += shown;
    asciiLine_ += "\\cf0 ";
    if (position_ % bytesPerLine_ == 0)
        EndLine();
}

void RTFHexDump::EndLine()
{
    if (!asciiLine_.empty()) {
        output_ += "| ";
        output_ += asciiLine_;
        output_ += "\\par\n";
    }
    asciiLine_.clear();
}

void RTFHexDump::Finish()
{
    HexDump::Finish();
    // Closes the group that the header opened. It is added even when no byte came, so that the
    // braces balance.
    output_ += '}';
}

std::uint64_t RTFHexDump::SizeBound(std::uint64_t count) const
{
    constexpr std::uint64_t kCell = 5 + 3 + 6; // "\cf1 ", the value, " \cf0 " (the empty cell is as long)
    constexpr std::uint64_t kCharacter = 5 + 4 + 5; // "\cf1 ", "\'hh", "\cf0 "
    const std::uint64_t line = kAddressDigitsMax + 3 + std::uint64_t{bytesPerLine_} * kCell + 2 +
        std::uint64_t{bytesPerLine_} * kCharacter + 5;
    return std::char_traits<char>::length(Header()) + LinesFor(count) * line + 1;
}

} // namespace qvx::app::dataview
