/*
 * Turns the received characters of one input into boxes and writes their hexadecimal labels.
 * Characters have to arrive in column order, since each is compared with the last column only.
 */
#include "views/signal/core/SignalPicture.h"

#include <algorithm>
#include <cstdio>

namespace qvx::app::signal {

namespace {

char ErrorLetter(std::uint16_t errorCode)
{
    switch (errorCode) {
        case 1: return 'F';
        case 2: return 'P';
        case 3: return 'B';
        default: return 0;
    }
}

} // namespace

void DataFrameBoxes::Clear()
{
    boxes_.clear();
    lastColumn_ = -1;
}

void DataFrameBoxes::NewBox(std::int32_t x, std::uint16_t value, std::uint16_t errorCode)
{
    // The box ends at x and is cut at the left edge: with width 20, x = 50 gives left 30 and width
    // 20, x = 8 gives left 0 and width 8.
    boxes_.push_back(
        DataFrameBox{std::max(0, x - characterWidth_), std::min(x, characterWidth_), value, ErrorLetter(errorCode)});
}

void DataFrameBoxes::AddSample(std::int32_t x, std::uint16_t value, std::uint16_t errorCode)
{
    if (x == lastColumn_)
        return;
    // With width 4 and the last character at 10, x = 13 merges because 13 - 4 = 9 is not beyond
    // 10.
    if (characterWidth_ >= kSeparateWidth || x - characterWidth_ > lastColumn_ || boxes_.empty()) {
        NewBox(x, value, errorCode);
    } else {
        DataFrameBox& last = boxes_.back();
        last.width += characterWidth_;
        last.value = value;
    }
    lastColumn_ = x;
}

std::string HexText(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

wxString BoxLabel(const DataFrameBox& box)
{
    wxString label = wxString::FromAscii(HexText(box.value).c_str());
    if (box.error != 0)
        label << '#' << box.error;
    return label;
}

} // namespace qvx::app::signal
