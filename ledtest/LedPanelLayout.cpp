/*
 * Turns the panel's state into a flat list of texts and pictures with their positions; it neither
 * draws nor measures, so the legend's width comes in with the state. The columns are fixed once,
 * then a single walk down the rows adds the items of each line.
 */
#include "ledtest/LedPanelLayout.h"

#include <algorithm>

namespace qvx::ledtest {

namespace {

constexpr int kRowHeight = 20;

PanelItem Text(int x, int y, const wxString& text)
{
    PanelItem item;
    item.x = x;
    item.y = y;
    item.text = text;
    return item;
}

PanelItem Picture(int x, int y, LedPicture picture)
{
    PanelItem item;
    item.isPicture = true;
    item.x = x;
    item.y = y;
    item.picture = picture;
    return item;
}

} // namespace

int PanelRows(bool rs485)
{
    return rs485 ? 8 : 9;
}

std::vector<PanelItem> LayoutPanel(const PanelState& state)
{
    std::vector<PanelItem> items;
    const int x = 4;
    // The legend stands 2 pixels right of the left LED's ring; the right LED's
    // ring starts at least 2 pixels after it.
    const int leftLed = x + 40;
    const int legendX = leftLed + kLedRingRight + 2;
    // With x = 4 the left LED is at 44 and the legend at 74. A legend of up to 16 pixels leaves
    // the right LED at 84; one of 20 moves it to 88, where its ring starts at 96, 2 pixels after
    // the legend's end at 94.
    const int rightLed = std::max(x + 80, legendX + std::max(state.legendWidth, 0) + 2 - kLedRingLeft);
    const int nameX = rightLed + 32;
    int y = 4;
    int pinOffset = 1;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        items.push_back(Text(x + 16, y + 2, wxString::Format("%d", i + pinOffset)));
        // Tested first, so the level of an undriven line is ignored: valid 0x0F with logic 0x05
        // gives red, green, red, green and four grey rows.
        if ((state.valid & bit) == 0) {
            items.push_back(Picture(leftLed, y, LedPicture::Grey));
            items.push_back(Picture(rightLed, y, LedPicture::Grey));
        } else if ((state.logic & bit) != 0) {
            items.push_back(Picture(leftLed, y, state.legend ? LedPicture::RedMarked : LedPicture::Red));
            if (state.legend)
                items.push_back(Text(legendX, y + 2, "0S"));
            items.push_back(Picture(rightLed, y, LedPicture::Grey));
        } else {
            items.push_back(Picture(leftLed, y, LedPicture::Grey));
            items.push_back(Picture(rightLed, y, state.legend ? LedPicture::GreenMarked : LedPicture::Green));
            if (state.legend)
                items.push_back(Text(legendX, y + 2, "1M"));
        }
        items.push_back(Text(nameX, y + 2, state.names[i]));
        y += kRowHeight;
        if (i == 3 && !state.rs485) {
            items.push_back(Text(x + 16, y + 2, "5"));
            items.push_back(Text(x + 112, y + 2, "GND"));
            y += kRowHeight;
            // Pin 5 is taken by the ground row, so the fifth line (i = 4) becomes pin 6 and the
            // last one pin 9.
            pinOffset = 2;
        }
    }
    return items;
}

} // namespace qvx::ledtest
