/*
 * Paths are encoded byte by byte, and DecodePath reverses this; "%" itself is escaped too, so a
 * path that is not empty and holds no NUL comes back unchanged. The list functions build on the
 * single-path ones. They need no quoting, because a comma inside a path is written as "%2C" and a
 * bare comma can only separate.
 */
#include "editor/core/PathText.h"

namespace qvx::editor {

namespace {

bool KeptAsItIs(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/' || c == '+';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string EncodePath(std::string_view path)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // As a signed char, a byte above 127 would be negative and index outside digits; 0xC3
        // becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsItIs(byte)) {
            out.push_back(c);
            continue;
        }
        out.push_back('%');
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

std::optional<std::string> DecodePath(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: in "a%20" the sign is at 1 and 1 + 2 < 4, but
        // "a%2" fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (out.empty() || out.find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

std::string EncodePathList(const std::vector<std::string>& paths)
{
    std::string out;
    for (const std::string& path : paths) {
        if (!out.empty())
            out.push_back(',');
        out += EncodePath(path);
    }
    return out;
}

std::vector<std::string> DecodePathList(std::string_view text)
{
    std::vector<std::string> paths;
    std::size_t begin = 0;
    // The <= lets an empty last part through to DecodePath, which refuses it; begin then becomes
    // size + 1 and ends the loop.
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string_view::npos)
            end = text.size();
        if (auto path = DecodePath(text.substr(begin, end - begin)))
            paths.push_back(std::move(*path));
        begin = end + 1;
    }
    return paths;
}

} // namespace qvx::editor
