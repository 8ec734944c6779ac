// kvwToolbar: sizes that follow the tools, the three backgrounds, and the part
// of the background that a child asks for.

#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace qvx::guitest;

namespace {

// Checks how a kvwToolbar sizes and places its tools, what it draws as its background, and which
// piece of that background a child gets. BarFixture puts bars straight on a panel, so a bar's size
// comes from its tools or from an explicit SetSize. Results are read back as sizes, positions and
// pixels: DrawnBackground draws into a bitmap, and PixelAt takes single colours from its image.
// Xpm makes tiles with marked rows or columns, so that a pixel tells which part of the tile it
// came from.
const char* const kBlue[] = {"8 8 1 1",  "b c #0000FF", "bbbbbbbb", "bbbbbbbb", "bbbbbbbb",
                             "bbbbbbbb", "bbbbbbbb",    "bbbbbbbb", "bbbbbbbb", "bbbbbbbb"};

// XPM data built at run time: `colourAt` gives each pixel's 'a' or 'b'.
struct Xpm {
    Xpm(int w, int h, const char* colourA, const char* colourB, const std::function<bool(int, int)>& isB)
    {
        // The XPM header gives width, height, number of colours and characters per pixel, so a 50
        // by 50 tile starts with "50 50 2 1".
        lines.push_back(std::to_string(w) + " " + std::to_string(h) + " 2 1");
        lines.push_back(std::string("a c ") + colourA);
        lines.push_back(std::string("b c ") + colourB);
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x)
                row += isB(x, y) ? 'b' : 'a';
            lines.push_back(row);
        }
        // The pointers are taken only once all lines are stored. Growing the vector can move the
        // strings, and short ones keep their characters inside the string object, so a pointer
        // taken earlier could dangle.
        for (const auto& line : lines)
            pointers.push_back(line.c_str());
    }
    // Valid only while this object lives. A copy would still point into the strings of the
    // original.
    const char* const* data() const { return pointers.data(); }
    std::vector<std::string> lines;
    std::vector<const char*> pointers;
};

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The tool bar's background as it would draw it at its current size.
wxImage DrawnBackground(kvwToolbar* bar)
{
    const wxSize size = bar->GetSize();
    wxBitmap bitmap(size.x, size.y);
    {
        // The inner block ends the DC before the conversion, because a bitmap should not be read
        // while it is still selected into a wxMemoryDC.
        wxMemoryDC dc(bitmap);
        bar->DrawBackground(dc);
    }
    return bitmap.ConvertToImage();
}

// A frame whose panel holds the tool bars at fixed places (no sizer resizes them).
struct BarFixture {
    BarFixture() : panel(new wxPanel(frame.Get())) { frame.Layout(); }
    kvwToolbar* MakeBar()
    {
        auto* bar = new kvwToolbar(panel, wxID_ANY);
        bar->Move(0, 0);
        return bar;
    }
    // Declared ahead of panel because the constructor creates the panel inside this frame.
    TestFrame frame{"tool bars", wxSize(700, 300)};
    wxPanel* panel;
};

} // namespace

TEST(KvwToolbar, GrowsToHoldItsTools)
{
    BarFixture f;
    kvwToolbar* bar = f.MakeBar();
    // The size of a bar without tools, for which no background has been prepared yet.
    EXPECT_EQ(bar->GetSize(), wxSize(20, 20));
    EXPECT_FALSE(bar->IsBackgroundValid());
    bar->AddTool(new kvwButton(bar, 1, wxDefaultPosition, wxSize(32, 32), kBlue));
    bar->AddTool(new kvwSeparator(bar, 2, wxDefaultPosition, wxSize(8, 32)));
    bar->AddTool(new kvwButton(bar, 3, wxDefaultPosition, wxSize(46, 48), kBlue));
    ProcessEvents();
    // The tools are 32 + 8 + 46 = 86 wide, the running width, and 2 on each side makes 90. The
    // tallest is 48 high, and 1 above and below makes 50. A 32 high tool therefore sits at y (50 -
    // 32) / 2 = 9.
    EXPECT_EQ(bar->GetSize(), wxSize(90, 50));
    EXPECT_EQ(bar->GetRunningWidth(), 86);
    EXPECT_EQ(bar->GetBestSize(), wxSize(90, 50));
    EXPECT_TRUE(bar->IsBackgroundValid());
    // Laid out left to right from x 2, each centred vertically.
    EXPECT_EQ(bar->FindWindow(1)->GetPosition(), wxPoint(2, 9));
    EXPECT_EQ(bar->FindWindow(2)->GetPosition(), wxPoint(34, 9));
    EXPECT_EQ(bar->FindWindow(3)->GetPosition(), wxPoint(42, 1));
}

TEST(KvwToolbar, EachBarCountsOnlyItsOwnTools)
{
    BarFixture f;
    std::vector<wxSize> sizes;
    for (int n = 0; n < 3; ++n) {
        kvwToolbar* bar = f.MakeBar();
        bar->AddTool(new kvwButton(bar, 1, wxDefaultPosition, wxSize(32, 32), kBlue));
        bar->AddTool(new kvwButton(bar, 2, wxDefaultPosition, wxSize(52, 40), kBlue));
        bar->AddSpace(2);
        sizes.push_back(bar->GetSize());
    }
    // 32 + 52 + 4 is 88 and 40 + 2 is 42; the trailing space does not add to the size. All three
    // bars are alive together, so a width counted across bars would make the later ones larger.
    EXPECT_EQ(sizes, (std::vector<wxSize>(3, wxSize(88, 42))));
}

TEST(KvwToolbar, BandIsSymmetricAndLaterLinesWin)
{
    BarFixture f;
    const auto& colours = kvwToolbar::BandColours();
    for (int height : {40, 28, 20, 9}) {
        SCOPED_TRACE("band height " + std::to_string(height));
        kvwToolbar* bar = f.MakeBar();
        bar->SetGradient(true);
        bar->SetSize(120, height);
        const wxImage image = DrawnBackground(bar);
        for (int y = 0; y < height; ++y) {
            // Lines i and height-1-i carry colour i; the higher index is drawn later.
            std::optional<std::size_t> expected;
            // Runs through all colours without stopping, so the highest matching index is kept. At
            // height 9, row 2 matches index 2 from the top and, if there are more than six
            // colours, index 6 from the bottom, and then 6 is expected.
            for (std::size_t i = 0; i < colours.size(); ++i)
                if (int(i) == y || height - 1 - int(i) == y)
                    expected = i;
            // Rows in the middle of a tall bar that no index reaches take the last colour.
            const wxColour want = expected ? colours[*expected] : colours.back();
            // The first and the last column are compared, to show that each line runs across the
            // full width of 120.
            EXPECT_EQ(PixelAt(image, 0, y), want) << "row " << y;
            EXPECT_EQ(PixelAt(image, 119, y), want) << "row " << y;
        }
        bar->Destroy();
    }
}

TEST(KvwToolbar, TileRepeatsAcrossTheBar)
{
    BarFixture f;
    kvwToolbar* bar = f.MakeBar();
    // White tile with a red left column and a red top row.
    Xpm tile(50, 50, "#FFFFFF", "#FF0000", [](int x, int y) { return x == 0 || y == 0; });
    bar->SetBackgroundImage(tile.data());
    bar->SetGradient(true); // a tile wins over the band
    bar->SetSize(600, 50);
    const wxImage image = DrawnBackground(bar);
    // The width holds twelve tiles. Row 20 lies below the red top row, so only the left column of
    // each tile is red there. ASSERT stops at the first wrong pixel instead of reporting hundreds.
    for (int x = 0; x < 600; ++x) {
        const bool tileStart = x % 50 == 0;
        ASSERT_EQ(PixelAt(image, x, 20), tileStart ? *wxRED : *wxWHITE) << "x " << x;
    }
    // 575 is 25 pixels into the last tile, away from its red column, so red here can only come
    // from the top row.
    EXPECT_EQ(PixelAt(image, 575, 0), *wxRED);
}

TEST(KvwToolbar, PlainBackgroundIsTheButtonFace)
{
    BarFixture f;
    kvwToolbar* bar = f.MakeBar();
    bar->AddTool(new kvwButton(bar, 7, wxDefaultPosition, wxSize(32, 32), kBlue));
    const wxImage image = DrawnBackground(bar);
    EXPECT_EQ(PixelAt(image, 0, 0), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The button lies wholly inside the bar, so the piece has the button's full size.
    const wxBitmap under = bar->GetBackgroundUnder(7);
    ASSERT_TRUE(under.IsOk());
    EXPECT_EQ(under.GetSize(), wxSize(32, 32));
    EXPECT_EQ(PixelAt(under.ConvertToImage(), 5, 5), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

TEST(KvwToolbar, BackgroundUnderAChildIsClippedToTheBar)
{
    BarFixture f;
    kvwToolbar* bar = f.MakeBar();
    // A black tile with one red column at x 10: each piece shows where it was cut.
    Xpm tile(50, 50, "#000000", "#FF0000", [](int x, int) { return x == 10; });
    bar->SetBackgroundImage(tile.data());
    bar->Move(30, 40); // the bar's own place in its parent must not matter
    bar->AddTool(new kvwButton(bar, 1, wxDefaultPosition, wxSize(120, 46), kBlue));
    // 120 + 4 by 46 + 2. The cases below are worked out from these edges, so a different size ends
    // the test here.
    ASSERT_EQ(bar->GetSize(), wxSize(124, 48));
    bar->Redraw();

    struct Case {
        const char* what;
        int id;
        wxPoint pos;
        wxSize size;
        bool valid;
        wxSize pieceSize;
        // How far into the child the piece begins; not zero only where the child starts left of or
        // above the bar.
        wxPoint offset;
    };
    // Over the right edge 124 - 110 = 14 columns remain, and over the bottom 48 - 40 = 8 rows. A
    // child at (-5, -3) loses 5 columns and 3 rows, leaving 15 by 17 at offset (5, 3). The last
    // two do not touch the bar at all and get an invalid bitmap.
    const std::vector<Case> cases{
        {"inside", 10, {4, 2}, {20, 20}, true, {20, 20}, {0, 0}},
        {"over the right edge", 11, {110, 2}, {30, 20}, true, {14, 20}, {0, 0}},
        {"over the bottom edge", 12, {4, 40}, {20, 20}, true, {20, 8}, {0, 0}},
        {"over the left and top edges", 13, {-5, -3}, {20, 20}, true, {15, 17}, {5, 3}},
        {"right of the bar", 14, {130, 2}, {20, 20}, false, {}, {}},
        {"above the bar", 15, {4, -30}, {20, 20}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* child = new wxWindow(bar, c.id, c.pos, c.size);
        // Starts at a value that no case expects, so an offset that was never written is noticed.
        wxPoint offset(-1, -1);
        const wxBitmap piece = bar->GetBackgroundUnder(c.id, &offset);
        ASSERT_EQ(piece.IsOk(), c.valid);
        if (c.valid) {
            EXPECT_EQ(piece.GetSize(), c.pieceSize);
            EXPECT_EQ(offset, c.offset);
            // The piece's column that lies at bar x 10 is the red one.
            const int redColumn = 10 - (c.pos.x + c.offset.x);
            // For the child at x 4 the red column is 10 - 4 = 6; for the one at -5 with offset 5
            // it is 10. The piece that starts at x 110 does not contain it, so nothing is
            // compared.
            if (redColumn >= 0 && redColumn < piece.GetWidth()) {
                EXPECT_EQ(PixelAt(piece.ConvertToImage(), redColumn, 0), *wxRED);
            }
        }
        child->Destroy();
    }
    // An identifier that no child has also yields an invalid bitmap.
    EXPECT_FALSE(bar->GetBackgroundUnder(999).IsOk());
}

TEST(KvwToolbar, TransparentButtonsShowTheBackgroundAndNeverGarbage)
{
    BarFixture f;
    kvwToolbar* early = f.MakeBar();
    early->SetGradient(true);
    // Drawn while the bar is still 20 x 20: no background yet, so the button face.
    auto* first = new kvwButton(early, 1, wxDefaultPosition, wxSize(16, 16), kBlue);
    // Placed by hand and not through AddTool, so the bar does not grow and its background stays
    // unprepared.
    first->Move(2, 2);
    ASSERT_TRUE(first->IsTransparent());
    ASSERT_TRUE(WaitUntil([first] { return first->IsRendered(); }));
    EXPECT_FALSE(early->IsBackgroundValid());
    EXPECT_EQ(PixelAt(first->GetBuffer().ConvertToImage(), 0, 15), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    kvwToolbar* bar = f.MakeBar();
    bar->Move(0, 100);
    bar->SetGradient(true);
    auto* button = new kvwButton(bar, 2, wxDefaultPosition, wxSize(32, 32), kBlue);
    // The same kind of button on a plain panel, to show that transparency depends on having a tool
    // bar as parent.
    auto* opaque = new kvwButton(f.panel, 3, wxPoint(0, 200), wxSize(32, 32), kBlue);
    EXPECT_FALSE(opaque->IsTransparent());
    bar->AddTool(button);
    bar->Redraw();
    ASSERT_TRUE(WaitUntil([button] { return button->IsRendered(); }));
    // The button sits at bar y 1; its row 0 is band row 1.
    EXPECT_EQ(PixelAt(button->GetBuffer().ConvertToImage(), 0, 0), kvwToolbar::BandColours()[1]);
    // The picture is drawn over the band, so the same buffer holds both the band colour and the
    // blue.
    EXPECT_EQ(PixelAt(button->GetBuffer().ConvertToImage(), 13, 3), *wxBLUE);
}

TEST(KvwToolbar, EnableToolReachesTheButton)
{
    BarFixture f;
    kvwToolbar* bar = f.MakeBar();
    auto* button = new kvwButton(bar, 6010, wxDefaultPosition, wxSize(32, 32), kBlue);
    bar->AddTool(button);
    bar->EnableTool(6010, false);
    EXPECT_FALSE(button->IsActive());
    bar->EnableTool(4242, true); // no such tool: nothing happens
    // Checked while the button is still disabled, so a call with an unknown identifier that
    // enabled it would show.
    EXPECT_FALSE(button->IsActive());
    bar->EnableTool(6010, true);
    EXPECT_TRUE(button->IsActive());
    EXPECT_EQ(wxString(bar->GetClassInfo()->GetClassName()), "kvwToolbar");
    // The window name remains wxPanel's default, although the class information names kvwToolbar.
    EXPECT_EQ(bar->GetName(), "panel");
}
