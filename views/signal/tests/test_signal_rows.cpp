// The display rows and their text forms, the view's options "-S",
// "--signal-colours" and "--data-frames", and the colour themes.
#include "views/signal/core/SignalRows.h"

#include <gtest/gtest.h>

using namespace qvx::app::signal;

namespace {

// Checks the eight display rows, the texts and the mask that store them, the themes and the
// opacity slider. The settings work on the row array beside them, so a change made through one is
// read back through the other; the array is declared first because the settings are built from it.
// A row's position and the number of the line it shows are separate: order texts change the number
// and visibility of a row, while colour lists and themes look for the row by its line number.
struct Rows {
    SignalLine lines[kRowCount];
    DisplaySettings settings{lines};
};

} // namespace

TEST(SignalRows, RowsTakeThePaletteInTheOrderTheyAreMadeAndShowTheirOwnLine)
{
    Rows first;
    for (int i = 0; i < kRowCount; ++i)
        EXPECT_EQ(first.lines[i].signalNumber, i);
    // Whatever came before, the next eight rows take eight successive
    // palette colours, and the ninth the first of them again.
    SignalLine more[kRowCount + 1];
    // Only differences are compared, since the colour a new row gets depends on how many rows were
    // made before it.
    for (int i = 1; i < kRowCount; ++i)
        EXPECT_NE(more[i].signalColour, more[0].signalColour) << i;
    EXPECT_EQ(more[kRowCount].signalColour, more[0].signalColour);
    EXPECT_EQ(PaletteColour(0), (Rgb{255, 255, 103}));
    EXPECT_EQ(PaletteColour(9), (Rgb{253, 93, 132}));
    const SignalLine plain;
    EXPECT_EQ(plain.paperColour, (Rgb{0, 0, 0}));
    EXPECT_EQ(plain.gridColour, (Rgb{32, 32, 32}));
    EXPECT_EQ(plain.visible, 1);
    EXPECT_EQ(plain.grid, 1);
}

TEST(SignalRows, AccessorsAnswerNeutrallyBeyondTheEightRows)
{
    Rows rows;
    rows.lines[3].name = "CTS";
    EXPECT_EQ(rows.settings.GetName(3), "CTS");
    EXPECT_EQ(rows.settings.GetName(8), "");
    EXPECT_FALSE(rows.settings.IsVisible(8));
    EXPECT_FALSE(rows.settings.IsVisible(-1));
    // Writing to a row that does not exist must be ignored, just as reading one gives an empty
    // name, invisible or black.
    rows.settings.SetVisible(9, false);
    rows.settings.SetVisible(2, false);
    EXPECT_FALSE(rows.settings.IsVisible(2));
    EXPECT_EQ(rows.settings.GetSignalColour(8), (Rgb{0, 0, 0}));
    // Paper colour and grid take no row number and apply to all eight rows at once.
    rows.settings.SetPaperColour({1, 2, 3});
    rows.settings.SetGrid(false);
    for (const SignalLine& line : rows.lines) {
        EXPECT_EQ(line.paperColour, (Rgb{1, 2, 3}));
        EXPECT_EQ(line.grid, 0);
    }
}

TEST(SignalRows, OrderTextRoundTripsAndBadTextsChangeNothing)
{
    Rows rows;
    EXPECT_EQ(SignalOrderToText(rows.lines), "1:2:3:4:5:6:7:8");
    ASSERT_TRUE(SignalOrderFromText("-1:3:2:-4:5:6:-7:-8", rows.lines));
    const bool visible[kRowCount] = {false, true, true, false, true, true, false, false};
    const int numbers[kRowCount] = {0, 2, 1, 3, 4, 5, 6, 7};
    for (int i = 0; i < kRowCount; ++i) {
        EXPECT_EQ(rows.lines[i].visible != 0, visible[i]) << i;
        EXPECT_EQ(rows.lines[i].signalNumber, numbers[i]) << i;
    }
    EXPECT_EQ(SignalOrderToText(rows.lines), "-1:3:2:-4:5:6:-7:-8");
    // The pattern is not anchored: the first eight fields anywhere count.
    EXPECT_TRUE(SignalOrderFromText("x8:7:6:5:4:3:2:1:5y", rows.lines));
    EXPECT_EQ(SignalOrderToText(rows.lines), "8:7:6:5:4:3:2:1");

    // A refused text must leave all rows alone, even if only its last field is bad. The rows hold
    // the reverse order here, so a row written too early would show.
    const char* refused[] = {
        "1:2:3:4:5:6:7", // fewer than eight fields
        "1:2:3:a:5:6:7:8", // a letter
        "0:2:3:4:5:6:7:8", // field 0 names no line
        "1:2:3:4:5:6:7:9", // nor does 9
        "1:2:3:4:-9:6:7:8", // nor -9
        "1:2:3:4:5:6:7:-0", // nor -0
        "",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(SignalOrderFromText(text, rows.lines)) << text;
        EXPECT_EQ(SignalOrderToText(rows.lines), "8:7:6:5:4:3:2:1") << text;
        for (const SignalLine& line : rows.lines)
            EXPECT_TRUE(line.signalNumber >= 0 && line.signalNumber < kRowCount) << text;
    }
}

TEST(SignalRows, ColourListGoesByLineNumberAndSkipsWhatDoesNotParse)
{
    Rows rows;
    rows.settings.SetColourOfSignal(0, {0, 0, 0});
    SignalColoursFromText(rows.settings, "nonsense,#FF0000,#00ff00,,#12345,#0000FF");
    EXPECT_EQ(rows.lines[0].signalColour, (Rgb{255, 0, 0})) << "the first valid colour is line 0's";
    EXPECT_EQ(rows.lines[1].signalColour, (Rgb{0, 255, 0}));
    EXPECT_EQ(rows.lines[2].signalColour, (Rgb{0, 0, 255}));
    EXPECT_EQ(SignalColoursToText(rows.settings).substr(0, 24), "#FF0000,#00FF00,#0000FF,");

    // Rows that show another line take that line's colour.
    ASSERT_TRUE(SignalOrderFromText("2:1:3:4:5:6:7:8", rows.lines));
    rows.settings.SetColourOfSignal(0, {9, 9, 9});
    EXPECT_EQ(rows.lines[1].signalColour, (Rgb{9, 9, 9}));
    EXPECT_EQ(rows.lines[0].signalColour, (Rgb{255, 0, 0}));

    EXPECT_EQ(ParseHtmlColour("#a0B0c0"), (Rgb{0xA0, 0xB0, 0xC0}));
    EXPECT_FALSE(ParseHtmlColour("#A0B0C"));
    // Seven characters like a valid colour, so the length alone would let it through; the missing
    // # refuses it.
    EXPECT_FALSE(ParseHtmlColour("A0B0C0F"));
    EXPECT_FALSE(ParseHtmlColour("#A0B0CG"));
    EXPECT_EQ(HtmlColourText({10, 171, 255}), "#0AABFF");
}

TEST(SignalRows, DataFrameMaskIsLowByteAHighByteBAndOnlySwitchesOn)
{
    Rows rows;
    rows.lines[0].dataFrameA = 1;
    rows.lines[7].dataFrameB = 1;
    // Bit 0 is A of the first row and bit 15 is B of the last. In 0x0201 below, bit 9 is B of the
    // second row.
    EXPECT_EQ(DataFramesToMask(rows.settings), 0x8001u);
    rows.lines[0].dataFrameA = 0;
    DataFramesFromMask(rows.settings, 0x0201);
    EXPECT_EQ(rows.lines[0].dataFrameA, 1);
    EXPECT_EQ(rows.lines[1].dataFrameB, 1);
    EXPECT_EQ(rows.lines[7].dataFrameB, 1) << "a clear bit leaves the flag";
    EXPECT_EQ(DataFramesToMask(rows.settings), 0x8201u);
}

TEST(SignalRows, ThemesColourEachLineByItsNumberWhateverRowShowsIt)
{
    Rows rows;
    ASSERT_TRUE(SignalOrderFromText("3:1:2:4:5:6:7:8", rows.lines));
    ASSERT_TRUE(ApplyTheme(rows.settings, 2));
    for (const SignalLine& line : rows.lines) {
        EXPECT_EQ(line.paperColour, (Rgb{0, 0, 0}));
        EXPECT_EQ(line.gridColour, (Rgb{32, 32, 32}));
        EXPECT_EQ(line.signalColour, PaletteColour(line.signalNumber));
    }
    ASSERT_TRUE(ApplyTheme(rows.settings, 1));
    EXPECT_EQ(rows.lines[0].paperColour, (Rgb{255, 255, 192}));
    EXPECT_EQ(rows.lines[0].signalColour, (Rgb{55, 189, 3})) << "row 0 shows line 2";
    EXPECT_FALSE(ApplyTheme(rows.settings, 0)) << "Please select";
    EXPECT_FALSE(ApplyTheme(rows.settings, 3));
    // Refused theme numbers leave the colours of theme 1 in place.
    EXPECT_EQ(rows.lines[0].paperColour, (Rgb{255, 255, 192}));
}

TEST(SignalRows, SlidersAndOpacitiesTruncateSoValuesDriftDownOnceAndStay)
{
    struct Case {
        int slider;
        int shownAgain;
    };
    // 29 comes back as 28 because the fraction is cut off, and 28 comes back as itself, so
    // repeated saving does not move the slider further.
    const Case cases[] = {{37, 37}, {50, 50}, {29, 28}, {28, 28}, {0, 0}, {100, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(SliderFromOpacity(OpacityFromSlider(c.slider)), c.shownAgain) << c.slider;
    EXPECT_FLOAT_EQ(OpacityFromSlider(37), 0.37f);
    EXPECT_EQ(SliderFromOpacity(0.5f), 50);
}
