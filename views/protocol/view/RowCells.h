#pragma once
// What one row of the telegram window shows besides the template's boxes: the
// prefix cells' values and the colours a box is drawn in.

#include "views/protocol/core/TemplateBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::protocol {

class Telegram;

struct PrefixCell {
    int bit = 0; // the TelegramPrefix bit, which names the cell
    std::string value;
    int minimumDigits = 8; // the cell is at least this many "0" wide (plus one)
};

// What a box can show of its text: the lines below its caption (lineCount - 1, at
// least one), each cut to maxColumns bytes; the window measures only this.
constexpr std::size_t kMaxShownColumns = 256;
std::string ShownBoxText(const std::string& text, int lineCount, std::size_t maxColumns = kMaxShownColumns);

// The distance cell's time-span text ("40ms", "1.5s", "-500us"), cut to whole ns.
std::string FormatDistance(double seconds);

// The enabled cells in their order: number, time, date and time, length, distance.
// open: the telegram may still grow ("..." after its number).
std::vector<PrefixCell> PrefixCells(const Telegram& telegram, const Telegram& previous, int prefix, bool open,
                                    std::uint32_t recordStartTime, std::int32_t startTimeOffset);

struct BoxColours {
    std::int32_t fg = 0; // -1: no outline and no text
    std::int32_t bg = -1; // -1: no fill
};

// The default colours, then the colour table's entry for the caption (or "*"),
// then the box's own (its background blended by the alpha); a space box keeps
// only its background.
BoxColours ResolveBoxColours(const TemplateBox& box, const BoxSettings& settings);

} // namespace qvx::protocol
