#pragma once

#include <wx/string.h>

namespace qvx::app {

// The line format of an asynchronous connection, from a bit rate and a text
// like "8E1". A format that does not parse counts as 8N1, a bit rate below 1
// as 19200.
struct SerialFormat {
    static constexpr int kFallbackBitRate = 19200;

    SerialFormat(int bitRate, const wxString& format, bool invert = false, bool revert = false);

    int bitRate;
    int dataBits = 8;
    int parity = 0; // position of the parity letter in "NOEMS"
    int stopBits = 1;
    int flags = 0; // 1 when an invert or revert flag was given

    // Parses "<data bits><parity letter><stop bits>" from the start of text;
    // true only for data bits 5..9, stop bits 1..2 and a letter of "NOEMS".
    static bool Parse(const wxString& text, int& dataBits, int& parity, int& stopBits);
};

} // namespace qvx::app
