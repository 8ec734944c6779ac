#pragma once
// The display rows of the signal view and the settings over them, owned by
// the frame and changed in place by the canvas and the dialogs:
//
//   SignalLine rows[8];                 // palette colours in construction order
//   DisplaySettings settings(rows);     // row i shows line i
//   SignalOrderFromText("-1:3:2:-4:5:6:-7:-8", rows);
//
// The three text forms are the view's options "-S", "--signal-colours" and
// "--data-frames".

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qvx::app::signal {

inline constexpr int kRowCount = 8;

// A colour without the toolkit, so the rows stay headless.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#" and two upper-case hexadecimal digits each for red, green and blue.
std::string HtmlColourText(const Rgb& colour);
// "#RRGGBB" in either case; empty for anything else.
std::optional<Rgb> ParseHtmlColour(std::string_view text);
// A colour text reader: the frame passes the toolkit's, which knows names too.
using ColourParser = std::function<std::optional<Rgb>(const wxString& text)>;
std::optional<Rgb> ParseHtmlColourText(const wxString& text);

// One display row.
struct SignalLine {
    SignalLine(); // takes the next colour of the process-wide palette

    std::int32_t signalNumber = 0; // the recorded line this row shows, 0..7
    wxString name;
    wxString notice; // "Signal not selected!" or empty
    std::uint8_t visible = 1;
    std::uint8_t grid = 1;
    std::uint8_t frameRuler = 0;
    std::uint8_t inverted = 0;
    std::uint8_t dataFrameA = 0;
    std::uint8_t dataFrameB = 0;
    std::uint8_t compact = 0; // the canvas's: the row is too low for its check boxes
    Rgb paperColour{0, 0, 0};
    Rgb signalColour;
    Rgb gridColour{32, 32, 32};

    friend bool operator==(const SignalLine&, const SignalLine&) = default;
};

// Entry i of the palette that rows take in the order they are made.
Rgb PaletteColour(int i);

// The opacities and access to the frame's eight rows (index = display
// position, top first). Paper, grid colour and grid switch read row 0 and set
// all rows.
class DisplaySettings {
public:
    explicit DisplaySettings(SignalLine* rows);

    SignalLine* Rows() const { return rows_; }
    SignalLine& Row(int i) const { return rows_[i & 7]; }

    bool IsVisible(int i) const;
    void SetVisible(int i, bool visible);
    wxString GetName(int i) const;
    Rgb GetSignalColour(int i) const;
    // Every row that shows line `number` gets the colour.
    void SetColourOfSignal(int number, const Rgb& colour);

    Rgb GetPaperColour() const { return rows_[0].paperColour; }
    void SetPaperColour(const Rgb& colour);
    Rgb GetGridColour() const { return rows_[0].gridColour; }
    void SetGridColour(const Rgb& colour);
    bool GetGrid() const { return rows_[0].grid != 0; }
    void SetGrid(bool on);

    float GetDataFrameOpacity() const { return dataFrameOpacity_; }
    void SetDataFrameOpacity(float f) { dataFrameOpacity_ = f; }
    float GetRegionOpacity() const { return regionOpacity_; }
    void SetRegionOpacity(float f) { regionOpacity_ = f; }
    float GetSelectionOpacity() const { return selectionOpacity_; }
    void SetSelectionOpacity(float f) { selectionOpacity_ = f; }

private:
    float dataFrameOpacity_ = 0.5f;
    float regionOpacity_ = 0.5f;
    float selectionOpacity_ = 0.5f;
    SignalLine* rows_;
};

// "1:2:3:4:5:6:7:8": each row's line counted from 1, "-" when hidden.
std::string SignalOrderToText(const SignalLine* rows);
// The first eight colon-separated one-digit fields of the text. A field 0 or
// 9 names no line, so such a text is refused like one without eight fields:
// false, and the rows stay as they are.
bool SignalOrderFromText(std::string_view text, SignalLine* rows);

// The signal colours of rows 0 to 7 joined by ",".
std::string SignalColoursToText(const DisplaySettings& settings);
// Each token that parses colours the next line number (0, 1, ...); a token
// that does not parse is skipped without taking a number.
void SignalColoursFromText(DisplaySettings& settings, const wxString& text,
                           const ColourParser& parse = ParseHtmlColourText);

// Bit i: row i shows channel A's boxes; bit 8 + i: channel B's.
std::uint32_t DataFramesToMask(const DisplaySettings& settings);
// Switches on what the set bits say; clear bits change nothing.
void DataFramesFromMask(DisplaySettings& settings, std::uint32_t mask);

// The colour themes of the settings dialog: 1 classic, 2 dark. Paper, grid and
// the colours of lines 0..7 (by line, not by row); false for another kind.
struct ColourTheme {
    Rgb paper;
    Rgb grid;
    Rgb signals[kRowCount];
};
std::optional<ColourTheme> ThemeOfKind(int kind);
// Applies the theme to every row; false (and nothing) for another kind.
bool ApplyTheme(DisplaySettings& settings, int kind);

// A slider's 0..100 as an opacity and back (times 100, truncated).
float OpacityFromSlider(int value);
int SliderFromOpacity(float opacity);

} // namespace qvx::app::signal
