/*
 * Computes the strings and colours of a telegram row in free functions that share no state.
 * PrefixCells tests its mask bit by bit in a fixed order and formats a cell for each bit set,
 * leaving the distance to FormatDistance. For the boxes, ShownBoxText trims the text to what fits
 * and ResolveBoxColours layers the colours, so the order of its steps decides the result.
 */
#include "views/protocol/view/RowCells.h"

#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramExport.h"

#include "libqvxcommon/core/TimeSpan.h"

#include <algorithm>
#include <cmath>

namespace qvx::protocol {

std::string ShownBoxText(const std::string& text, int lineCount, std::size_t maxColumns)
{
    // The caption takes one line of the box; a lineCount of 1 or less still gives one line of
    // text.
    const int lines = std::max(1, lineCount - 1);
    std::string shown;
    std::size_t start = 0;
    // Start may equal the size: "a\n" with two lines to fill gives "a", then an empty second line.
    for (int line = 0; line < lines && start <= text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // One byte past the limit is copied, so CutText still gets an overlong line as overlong
        // without a huge line being copied whole.
        std::string piece = text.substr(start, std::min(end - start, maxColumns + 1));
        CutText(piece, maxColumns);
        if (line > 0)
            shown += '\n';
        shown += piece;
        if (end == text.size())
            break;
        start = end + 1;
    }
    return shown;
}

std::string FormatDistance(double seconds)
{
    const double ns = std::trunc(seconds * 1e9);
    // 9.2e18 lies just below the largest int64, so the cast below cannot overflow; NaN and
    // infinity end here too.
    if (!std::isfinite(ns) || std::fabs(ns) > 9.2e18)
        return "?";
    // Telegrams of the two inputs overlap, so the distance may be negative.
    qvx::common::TimeSpanNs span(0, static_cast<std::int64_t>(ns));
    return span.ToText();
}

// The previous telegram is read for the distance cell alone; a mask with none of these bits gives
// an empty vector.
std::vector<PrefixCell> PrefixCells(const Telegram& telegram, const Telegram& previous, int prefix, bool open,
                                    std::uint32_t recordStartTime, std::int32_t startTimeOffset)
{
    std::vector<PrefixCell> cells;
    if (prefix & kPrefixNumber)
        cells.push_back(
            {kPrefixNumber, std::to_string(static_cast<std::uint32_t>(telegram.Number())) + (open ? "..." : ""), 6});
    if (prefix & kPrefixTime)
        cells.push_back({kPrefixTime, FormatEventSeconds(telegram.StartNanoseconds()), 8});
    if (prefix & kPrefixDateTime)
        cells.push_back(
            {kPrefixDateTime, FormatDateTimeField(recordStartTime, startTimeOffset, telegram.StartNanoseconds()), 8});
    if (prefix & kPrefixLength)
        cells.push_back({kPrefixLength, FormatDuration(telegram.ShownLengthSeconds()), 8});
    if (prefix & kPrefixDistance)
        cells.push_back({kPrefixDistance, FormatDistance(telegram.ShownDistanceSeconds(previous)), 8});
    return cells;
}

BoxColours ResolveBoxColours(const TemplateBox& box, const BoxSettings& settings)
{
    BoxColours colours{settings.defaultFg, settings.defaultBg};
    const std::int32_t table = settings.LookupColour(box.caption);
    if (table != -1) {
        colours.bg = table;
        // A table background needs some foreground; this grey steps in only when the defaults have
        // none, and the box's own colour still replaces it.
        if (colours.fg == -1)
            colours.fg = 0x404040;
    }
    if (box.fg != -1)
        colours.fg = box.fg;
    // Blends over the background found so far, so the table's colour must already be in place.
    if (box.bg != -1)
        colours.bg = BlendColour(box.bg, colours.bg, settings.alpha);
    if (colours.fg == -1)
        colours.fg = 0;
    // Must stay last: the fallback to 0 above would otherwise give a space box an outline.
    if (box.kind == TemplateBox::kSpace)
        colours.fg = -1;
    return colours;
}

} // namespace qvx::protocol
