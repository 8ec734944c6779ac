/*
 * Encodes arbitrary bytes as letters, digits and "@" escapes, and decodes them again with a small
 * state machine.
 */
#include "views/event/core/HexText.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::app::eventview {

namespace {

bool IsPlain(unsigned char c)
{
    // Explicit ASCII ranges keep the encoded form independent of the locale, unlike isalnum.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of a hex digit, -1 for any other byte; the top bit is not looked at.
int HexValue(unsigned char c)
{
    return qvx::common::HexDigitValue(static_cast<char>(c & 0x7F));
}

} // namespace

// "a b" becomes "a@20b". The output can grow to three times the input, so the reserved size is
// just a lower bound.
std::string EncodeHexText(std::string_view text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte of 128 or above would be negative and c >> 4 would index
        // outside the digit table.
        const auto c = static_cast<unsigned char>(ch);
        if (IsPlain(c)) {
            out.push_back(ch);
        } else {
            out.push_back('@');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 0xF]);
        }
    }
    return out;
}

std::string DecodeHexText(std::string_view text)
{
    std::string out;
    // 0 copies plain bytes, 1 awaits the high digit and 2 the low one. A byte is appended on the
    // low digit, so a trailing "@4" leaves nothing behind.
    int state = 0;
    int high = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (state == 0) {
            if (c == '@')
                state = 1;
            else
                out.push_back(ch);
            continue;
        }
        const int value = HexValue(c);
        if (value < 0)
            return out;
        if (state == 1) {
            high = value * 16;
            state = 2;
        } else {
            out.push_back(static_cast<char>(high + value));
            state = 0;
        }
    }
    return out;
}

} // namespace qvx::app::eventview
