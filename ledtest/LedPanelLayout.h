#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qvx::ledtest {

// The five LED pictures of the panel.
enum class LedPicture { Grey, Red, RedMarked, Green, GreenMarked };

// One thing the panel draws: a text or an LED picture at a position.
struct PanelItem {
    bool isPicture = false;
    int x = 0;
    int y = 0;
    wxString text;
    LedPicture picture = LedPicture::Grey;

    friend bool operator==(const PanelItem&, const PanelItem&) = default;
};

struct PanelState {
    std::uint8_t logic = 0; // bit i: level of line i
    std::uint8_t valid = 0; // bit i: line i is driven
    std::array<wxString, 8> names{"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};
    bool legend = false; // the mouse is over the panel
    bool rs485 = false; // no ground row
    int legendWidth = 0; // the wider of "0S" and "1M" at the panel's font, in pixels
};

// An LED picture is 36 x 20 pixels; its ring fills columns 8 to 28.
inline constexpr int kLedPictureWidth = 36;
inline constexpr int kLedRingLeft = 8;
inline constexpr int kLedRingRight = 28;

// What the panel draws, row by row from the top: the pin number, two LEDs
// (red on the left for a set line, green on the right for a clear one, both
// grey while the line is not driven; with the legend the lit LED is the marked
// one with "0S" or "1M" between the two, where the right LED and the name
// make room for the legend's width) and the line's name. An RS-232 connector
// has its ground pin 5 after the fourth line.
std::vector<PanelItem> LayoutPanel(const PanelState& state);

// Rows the panel shows: 9 with the ground row, 8 without.
int PanelRows(bool rs485);

} // namespace qvx::ledtest
