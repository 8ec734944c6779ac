/*
 * Keeps the display settings of the rows and converts them to and from text, bit masks and colour
 * themes. A row is a position on screen, and its signalNumber names the recorded line it shows, so
 * the two differ once the order changes. Signal colours are set by line number, while visibility
 * and data frames go by row. The settings work on a row array handed in from outside, which the
 * order functions also change directly.
 */
#include "views/signal/core/SignalRows.h"

#include "libqvxcommon/core/NumberText.h"

#include <wx/tokenzr.h>

#include <atomic>
#include <cstdio>
#include <regex>

namespace qvx::app::signal {

namespace {

constexpr Rgb kPalette[kRowCount] = {
    {255, 255, 103}, {253, 93, 132},  {126, 228, 228}, {121, 238, 127},
    {255, 192, 76},  {125, 138, 254}, {255, 141, 199}, {130, 216, 190},
};

// Counts the rows made in the whole process, so that successive ones get successive palette
// colours; atomic, so rows made on different threads never draw the same count.
std::atomic<unsigned> rowsMade{0};

} // namespace

std::string HtmlColourText(const Rgb& colour)
{
    // Room for '#', six digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

std::optional<Rgb> ParseHtmlColour(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        const int high = qvx::common::HexDigitValue(text[1 + 2 * i]);
        const int low = qvx::common::HexDigitValue(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        parts[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Rgb{parts[0], parts[1], parts[2]};
}

std::optional<Rgb> ParseHtmlColourText(const wxString& text)
{
    return ParseHtmlColour(text.utf8_string());
}

Rgb PaletteColour(int i)
{
    // The unsigned cast keeps the index in range for negative numbers too: with eight colours, -1
    // gives entry 7.
    return kPalette[static_cast<unsigned>(i) % kRowCount];
}

SignalLine::SignalLine() : signalColour(PaletteColour(static_cast<int>(rowsMade.fetch_add(1) % kRowCount))) {}

// The array stays the caller's: it needs kRowCount entries and must outlive this object. Any order
// it held is reset, row i showing line i again.
DisplaySettings::DisplaySettings(SignalLine* rows) : rows_(rows)
{
    for (int i = 0; i < kRowCount; ++i)
        rows_[i].signalNumber = i;
}

bool DisplaySettings::IsVisible(int i) const
{
    return i >= 0 && i < kRowCount && rows_[i].visible != 0;
}

void DisplaySettings::SetVisible(int i, bool visible)
{
    if (i >= 0 && i < kRowCount)
        rows_[i].visible = visible ? 1 : 0;
}

wxString DisplaySettings::GetName(int i) const
{
    return i >= 0 && i < kRowCount ? rows_[i].name : wxString();
}

Rgb DisplaySettings::GetSignalColour(int i) const
{
    return i >= 0 && i < kRowCount ? rows_[i].signalColour : Rgb{};
}

void DisplaySettings::SetColourOfSignal(int number, const Rgb& colour)
{
    // Looks for the line, not the position, and does not stop at the first match, so every row
    // that shows it is coloured. A number no row shows changes nothing.
    for (int i = 0; i < kRowCount; ++i)
        if (rows_[i].signalNumber == number)
            rows_[i].signalColour = colour;
}

void DisplaySettings::SetPaperColour(const Rgb& colour)
{
    for (int i = 0; i < kRowCount; ++i)
        rows_[i].paperColour = colour;
}

void DisplaySettings::SetGridColour(const Rgb& colour)
{
    for (int i = 0; i < kRowCount; ++i)
        rows_[i].gridColour = colour;
}

void DisplaySettings::SetGrid(bool on)
{
    for (int i = 0; i < kRowCount; ++i)
        rows_[i].grid = on ? 1 : 0;
}

std::string SignalOrderToText(const SignalLine* rows)
{
    std::string text;
    for (int i = 0; i < kRowCount; ++i) {
        if (i > 0)
            text += ':';
        if (rows[i].visible == 0)
            text += '-';
        text += std::to_string(rows[i].signalNumber + 1);
    }
    return text;
}

bool SignalOrderFromText(std::string_view text, SignalLine* rows)
{
    static const std::regex pattern("(-?[0-9]):(-?[0-9]):(-?[0-9]):(-?[0-9]):(-?[0-9]):(-?[0-9]):(-?[0-9]):(-?[0-9])",
                                    std::regex::extended);
    std::match_results<std::string_view::const_iterator> match;
    // This is a search, not a full match, so text around the eight fields is tolerated. Nine
    // matches are the whole plus one per field.
    if (!std::regex_search(text.begin(), text.end(), match, pattern) || match.size() != 9)
        return false;
    // All fields are checked and collected before a row is touched, so a bad field leaves the old
    // order whole.
    int values[kRowCount];
    for (int k = 0; k < kRowCount; ++k) {
        const std::string field = match[k + 1].str();
        const int v = std::stoi(field);
        const int line = (v < 0 ? -v : v) - 1;
        if (line < 0 || line >= kRowCount)
            return false;
        // The sign carries the visibility, which works because line + 1 is never 0.
        values[k] = field[0] == '-' ? -(line + 1) : line + 1;
    }
    for (int k = 0; k < kRowCount; ++k) {
        rows[k].visible = values[k] > 0 ? 1 : 0;
        rows[k].signalNumber = (values[k] < 0 ? -values[k] : values[k]) - 1;
    }
    return true;
}

std::string SignalColoursToText(const DisplaySettings& settings)
{
    std::string text;
    for (int i = 0; i < kRowCount; ++i) {
        if (i > 0)
            text += ',';
        text += HtmlColourText(settings.GetSignalColour(i));
    }
    return text;
}

void SignalColoursFromText(DisplaySettings& settings, const wxString& text, const ColourParser& parse)
{
    int count = 0;
    wxStringTokenizer tokens(text, ",", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens()) {
        const std::optional<Rgb> colour = parse(tokens.GetNextToken());
        if (colour)
            settings.SetColourOfSignal(count++, *colour);
    }
}

std::uint32_t DataFramesToMask(const DisplaySettings& settings)
{
    std::uint32_t mask = 0;
    for (int i = 0; i < kRowCount; ++i) {
        // Input A takes bits 0 to 7 and input B bits 8 to 15: A on row 2 and B on row 0 give 4 +
        // 256 = 260.
        if (settings.Row(i).dataFrameA != 0)
            mask |= 1u << i;
        if (settings.Row(i).dataFrameB != 0)
            mask |= 1u << (8 + i);
    }
    return mask;
}

void DataFramesFromMask(DisplaySettings& settings, std::uint32_t mask)
{
    for (int i = 0; i < kRowCount; ++i) {
        // A clear bit leaves the flag alone, so a mask of 0 switches nothing off.
        if (mask & (1u << i))
            settings.Row(i).dataFrameA = 1;
        if (mask & (1u << (8 + i)))
            settings.Row(i).dataFrameB = 1;
    }
}

std::optional<ColourTheme> ThemeOfKind(int kind)
{
    if (kind == 1)
        return ColourTheme{{255, 255, 192},
                           {224, 224, 224},
                           {{255, 0, 0},
                            {52, 82, 255},
                            {55, 189, 3},
                            {198, 42, 198},
                            {253, 123, 15},
                            {148, 106, 0},
                            {255, 30, 100},
                            {16, 173, 186}}};
    if (kind == 2) {
        // The dark theme takes its signal colours from the palette that new rows start with.
        ColourTheme dark{{0, 0, 0}, {32, 32, 32}, {}};
        for (int i = 0; i < kRowCount; ++i)
            dark.signals[i] = kPalette[i];
        return dark;
    }
    return std::nullopt;
}

bool ApplyTheme(DisplaySettings& settings, int kind)
{
    // The theme is looked up before anything is set, so an unknown kind changes no colour.
    const std::optional<ColourTheme> theme = ThemeOfKind(kind);
    if (!theme)
        return false;
    settings.SetPaperColour(theme->paper);
    settings.SetGridColour(theme->grid);
    // Colours follow the line numbers, so a line gets the same theme colour whichever row shows
    // it.
    for (int n = 0; n < kRowCount; ++n)
        settings.SetColourOfSignal(n, theme->signals[n]);
    return true;
}

float OpacityFromSlider(int value)
{
    // Dividing by 100.0 and not 100 keeps the fraction; whole-number division would turn 25 into
    // 0.
    return static_cast<float>(value / 100.0);
}

int SliderFromOpacity(float opacity)
{
    return static_cast<int>(opacity * 100.0);
}

} // namespace qvx::app::signal
