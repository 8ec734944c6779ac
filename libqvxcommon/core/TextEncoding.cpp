/*
 * Converts between UTF-8, Windows-1252, Latin-1 and the toolkit's string. DecodeUtf8 is the strict
 * reader behind validation, Utf8ToLatin1 and Utf8OrLatin1. ToUtf8Text and ToWxString choose one
 * encoding for the whole text, while Utf8OrLatin1 chooses anew at each position, so the same bytes
 * can read differently through the two routes. No state is kept between calls.
 */
#include "libqvxcommon/core/TextEncoding.h"

#include <wx/string.h>

#include <cstdint>

namespace qvx::common {

namespace {

// Code points of 0x80-0x9F in Windows-1252; 0 marks an unassigned code.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes at most three bytes, so cp must stay below 0x10000; the callers here pass table entries,
// single bytes or U+FFFD. U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads one code point at p and moves p past it; false for a malformed sequence
// (overlong, surrogate, beyond U+10FFFF, truncated).
bool DecodeUtf8(const std::uint8_t*& p, const std::uint8_t* end, char32_t& cp)
{
    // The caller must ensure p < end. On failure p has not moved, but cp may already be
    // overwritten.
    const std::uint8_t b = *p;
    if (b < 0x80) {
        cp = b;
        ++p;
        return true;
    }
    int extra = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // The lead byte and its extra bytes must all be there: E2 has extra = 2, so it fails with two
    // bytes left.
    if (end - p <= extra)
        return false;
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    p += extra + 1;
    return true;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    char32_t cp = 0;
    while (p < end) {
        if (!DecodeUtf8(p, end, cp))
            return false;
    }
    return true;
}

std::optional<std::string> Utf8ToLatin1(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = p + text.size();
    char32_t cp = 0;
    while (p < end) {
        if (!DecodeUtf8(p, end, cp) || cp > 0xFF)
            return std::nullopt;
        out += static_cast<char>(cp);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Only a starting size: a byte such as 0x80 becomes three bytes, and the string grows if
    // needed.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x80 && b < 0xA0) {
            const char32_t cp = kCp1252High[b - 0x80];
            AppendUtf8(out, cp ? cp : 0xFFFD);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

std::string ToUtf8Text(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

wxString ToWxString(std::string_view bytes)
{
    // wxString::FromUTF8 gives an empty string for malformed bytes, so such text is transcoded
    // first to keep it from vanishing.
    if (IsValidUtf8(bytes))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    const std::string utf8 = Cp1252ToUtf8(bytes);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string Utf8OrLatin1(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    char32_t cp = 0;
    while (p < end) {
        const std::uint8_t* start = p;
        if (DecodeUtf8(p, end, cp)) {
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
        } else {
            // Only one byte is consumed, so decoding resumes right behind it: C3 41 gives U+00C3
            // and then "A".
            AppendUtf8(out, *p);
            ++p;
        }
    }
    return out;
}

wxString Utf8OrLatin1ToWx(std::string_view bytes)
{
    const std::string utf8 = Utf8OrLatin1(bytes);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string ToUtf8(const wxString& text)
{
    // The buffer must live until the copy is made; passing its length keeps embedded NULs.
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace qvx::common
