#pragma once

#include <optional>
#include <string>
#include <string_view>

class wxString;

namespace qvx::common {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8; the five unassigned codes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view bytes);

// The bytes as they are when they are UTF-8, else read as Windows-1252 (texts
// that older Windows programs wrote into files and shared blocks).
std::string ToUtf8Text(std::string_view bytes);

// The same rule, ending in the toolkit's Unicode string.
wxString ToWxString(std::string_view bytes);

// Decided per character (texts that scripts make from any bytes): each well-formed
// UTF-8 sequence as it is, each other byte read as Latin-1 (U+0080 to U+00FF).
std::string Utf8OrLatin1(std::string_view bytes);
wxString Utf8OrLatin1ToWx(std::string_view bytes);

// Each character of UTF-8 text as its Latin-1 byte (U+0000 to U+00FF); none when a
// character lies beyond U+00FF or the text is not UTF-8.
std::optional<std::string> Utf8ToLatin1(std::string_view text);

// The toolkit's string as UTF-8 bytes.
std::string ToUtf8(const wxString& text);

// True when the text holds a line feed or a carriage return.
bool HasLineBreak(std::string_view text);

} // namespace qvx::common
