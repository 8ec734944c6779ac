/*
 * Splits a text such as "8E1" into data bits, parity index and stop bits, and falls back to 8N1 as
 * a whole when any part is unusable.
 */
#include "recorder/SerialFormat.h"

#include <cstring>
#include <string>

namespace qvx::app {

namespace {

// Reads a run of decimal digits at pos; false when there is none.
bool ReadNumber(const std::string& s, std::size_t& pos, long& value)
{
    const std::size_t start = pos;
    value = 0;
    // Nine digits at most keep value within a 32-bit long; a tenth stays unread at pos.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 9) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    return pos > start;
}

} // namespace

bool SerialFormat::Parse(const wxString& text, int& dataBits, int& parity, int& stopBits)
{
    const std::string s = text.utf8_string();
    std::size_t pos = 0;
    long bits = 0;
    long stops = 0;
    if (!ReadNumber(s, pos, bits) || pos >= s.size()) {
        return false;
    }
    const char letter = s[pos++];
    const char* letters = "NOEMS";
    // strchr would also find the terminating null, so a null letter is ruled out first.
    const char* found = letter != '\0' ? std::strchr(letters, letter) : nullptr;
    if (!found || !ReadNumber(s, pos, stops)) {
        return false;
    }
    if (bits < 5 || bits > 9 || stops < 1 || stops > 2) {
        return false;
    }
    // Written only after every check, so a failed parse leaves the caller's values alone. "8E1"
    // gives 8, 2 and 1; text after the stop bits is ignored.
    dataBits = static_cast<int>(bits);
    parity = static_cast<int>(found - letters);
    stopBits = static_cast<int>(stops);
    return true;
}

SerialFormat::SerialFormat(int bitRate_, const wxString& format, bool invert, bool revert)
    : bitRate(bitRate_ >= 1 ? bitRate_ : kFallbackBitRate), flags(invert || revert ? 1 : 0)
{
    if (!Parse(format, dataBits, parity, stopBits)) {
        Parse("8N1", dataBits, parity, stopBits);
    }
}

} // namespace qvx::app
