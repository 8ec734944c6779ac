/*
 * Builds the single text lines, without a line end, for a telegram's event range and for one box;
 * captions and texts pass through QuotedBytes, so a newline inside them cannot break a line.
 */
#include "views/protocol/core/TelegramListing.h"

#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramExport.h"

#include <cstdio>

namespace qvx::protocol {

std::string QuotedBytes(const std::string& bytes)
{
    std::string out = "\"";
    for (char ch : bytes) {
        // Without the cast, where char is signed, 0xE9 would be negative and %02X would print it
        // as FFFFFFE9.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string TelegramLine(const Telegram& t, std::int32_t first, std::int32_t last, bool open)
{
    std::string line = "#";
    // n comes from the telegram's own Size(), not from first and last.
    line += std::to_string(t.Number()) + (t.Input() == 1 ? " B " : " A ") + std::to_string(first) + ".." +
        std::to_string(last) + " t=" + FormatEventSeconds(t.StartNanoseconds()) + " n=" + std::to_string(t.Size());
    if (open) {
        line += " open";
    }
    return line;
}

std::string BoxLine(const TemplateBox& box)
{
    if (box.kind == TemplateBox::kSpace) {
        return "  space w=" + std::to_string(box.width);
    }
    return "  box " + QuotedBytes(box.caption) + " " + QuotedBytes(box.text) + " fg=" + std::to_string(box.fg) +
        " bg=" + std::to_string(box.bg) + " w=" + std::to_string(box.width);
}

} // namespace qvx::protocol
