/*
 * Turns the raw bytes of a script file into text for the script hosts. ReadScriptText reads the
 * file within the size limit and passes the bytes on; ScriptTextFromBytes picks the encoding from
 * the byte-order mark and sends UTF-16 through a strict converter. A failure at either step comes
 * back as an error text with ok left false.
 */
#include "viewer/lua/ScriptText.h"

#include "libqvxcommon/files/ReadWholeFile.h"

#include <cstdint>
#include <utility>

namespace qvx::app {

namespace {

// Input shorter than the prefix is fine: substr clamps the length and the comparison fails.
bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// Expects a code point that is no surrogate; Utf16ToUtf8 has rejected those. Example: 0xE9 takes
// the second branch and gives C3 A9.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool littleEndian)
{
    // An even size is what lets unit read the byte at i + 1.
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(littleEndian ? second << 8 | first : first << 8 | second);
    };
    std::string out;
    // Only a starting size: a unit from 0x800 up takes three bytes in UTF-8 instead of two.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt; // a low surrogate without its high one
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size()) {
                return std::nullopt;
            }
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            // Each half carries ten bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // Skips the low half, on top of the loop's own step.
            i += 2;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace

std::optional<std::string> ScriptTextFromBytes(std::string_view bytes)
{
    // The mark is cut off in each case, so a file with nothing but a mark gives an empty text.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        return std::string(bytes.substr(3));
    }
    if (StartsWith(bytes, "\xFF\xFE")) {
        return Utf16ToUtf8(bytes.substr(2), true);
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        return Utf16ToUtf8(bytes.substr(2), false);
    }
    return std::string(bytes);
}

ScriptFile ReadScriptText(const std::string& path)
{
    ScriptFile script;
    qvx::common::WholeFile file = qvx::common::ReadWholeFile(path, MaxScriptFileBytes);
    if (!file.ok) {
        script.error = file.error;
        return script;
    }
    std::optional<std::string> text = ScriptTextFromBytes(file.bytes);
    if (!text) {
        script.error = "its UTF-16 text does not convert";
        return script;
    }
    script.ok = true;
    script.text = std::move(*text);
    return script;
}

} // namespace qvx::app
