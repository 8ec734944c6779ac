#pragma once
// What the canvas draws, computed for exactly the visible window: per line and
// pixel column the range of levels the line took there (SignalPicture), and
// one box per received character or run of characters of inputs A and B
// (DataFrameBoxes). Levels are those of qvx::common::LineLevel: -1 a set
// logic bit, +1 a clear one, 0 a line that is not driven.

#include "views/signal/core/TimeAxis.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx::app::signal {

struct LevelRange {
    std::int16_t low = 0;
    std::int16_t high = 0;

    friend bool operator==(const LevelRange&, const LevelRange&) = default;
};

// 8 lines x 4000 columns, line after line (128,000 bytes); line n is the
// recorded line n whatever row shows it. A column never written holds 0/0.
class SignalPicture {
public:
    static constexpr int kLines = 8;
    static constexpr int kColumns = kPictureColumns;

    void Clear() { cells_.fill(LevelRange{}); }
    LevelRange& At(int line, int column) { return cells_[static_cast<std::size_t>(line * kColumns + column)]; }
    const LevelRange& At(int line, int column) const
    {
        return cells_[static_cast<std::size_t>(line * kColumns + column)];
    }
    const LevelRange* Line(int line) const { return &cells_[static_cast<std::size_t>(line * kColumns)]; }

    friend bool operator==(const SignalPicture&, const SignalPicture&) = default;

private:
    std::array<LevelRange, static_cast<std::size_t>(kLines* kColumns)> cells_{};
};
static_assert(sizeof(SignalPicture) == 128000);

struct DataFrameBox {
    std::int32_t x = 0; // left edge, picture column
    std::int32_t width = 0;
    std::uint16_t value = 0; // the 9-bit data
    char error = 0; // 0, or 'F', 'P', 'B' for a framing, parity or break error

    friend bool operator==(const DataFrameBox&, const DataFrameBox&) = default;
};

// The boxes of one input, in column order. With a character width of 12 or
// more each character is a box of its own; narrower ones in adjacent columns
// merge into one growing box that shows the latest value. A character width of
// 0 is the per-column mode of a record without a bit rate, where each box is
// as wide as the time since the previous character.
class DataFrameBoxes {
public:
    static constexpr std::int32_t kSeparateWidth = 12;

    void Clear();
    void SetCharacterWidth(std::int32_t width) { characterWidth_ = width; }
    std::int32_t CharacterWidth() const { return characterWidth_; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    float Opacity() const { return opacity_; }
    std::int32_t LastColumn() const { return lastColumn_; }
    const std::vector<DataFrameBox>& Boxes() const { return boxes_; }

    // The first character in a column wins.
    void AddSample(std::int32_t x, std::uint16_t value, std::uint16_t errorCode);
    // Labels are drawn on boxes wider than 12 of a list whose characters are.
    bool IsLabelled(const DataFrameBox& box) const
    {
        return box.width > kSeparateWidth && characterWidth_ > kSeparateWidth;
    }

    friend bool operator==(const DataFrameBoxes&, const DataFrameBoxes&) = default;

private:
    void NewBox(std::int32_t x, std::uint16_t value, std::uint16_t errorCode);

    float opacity_ = 0.25f;
    std::vector<DataFrameBox> boxes_;
    std::int32_t characterWidth_ = 1;
    std::int32_t lastColumn_ = -1;
};

// Upper-case hexadecimal digits of the value, at least two: 05, 41, 1FF, 1000.
std::string HexText(std::uint16_t value);
// The label of a box: "41", "41#P".
wxString BoxLabel(const DataFrameBox& box);

// The picture and both box lists of one window, the window itself (what the
// ruler and the status bar name while the scene is on screen), and where the
// recorded data ends in it (the data-end marker, column 0 when not marked).
struct SignalScene {
    TimeWindow window;
    SignalPicture picture;
    DataFrameBoxes boxesA;
    DataFrameBoxes boxesB;
    std::int32_t dataEndColumn = 0;
    bool hasEvents = false;
};

} // namespace qvx::app::signal
