// The signal canvas's back buffer: the cursors invert the column under them in
// every shown row, two cursors in one column cancel out, and what is drawn over
// the rows (a region) lies over the inverted columns.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "views/signal/core/SignalRows.h"
#include "views/signal/gui/wxSignals.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <filesystem>

using namespace qvx::app::signal;
using namespace qvx::guitest;

namespace {

struct Canvas {
    TestFrame top{"canvas", wxSize(600, 400)};
    SignalLine rows[kRowCount];
    DisplaySettings settings{rows};
    SignalPicture picture;
    FrameRulerSettings ruler;
    wxSignals* canvas = nullptr;

    Canvas()
    {
        canvas = new wxSignals(top.Get(), wxID_ANY, &picture, rows, &ruler);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        top->SetSizer(sizer);
        top.Layout();
    }

    // The buffer with the cursors at these wave-area columns.
    wxImage Draw(int cursor1, int cursor2)
    {
        canvas->SetMarker(0, cursor1);
        canvas->SetMarker(1, cursor2);
        canvas->Redraw();
        return canvas->BackBuffer().ConvertToImage();
    }
};

bool Inverted(const wxImage& plain, const wxImage& drawn, int x, int y)
{
    return drawn.GetRed(x, y) == 255 - plain.GetRed(x, y) && drawn.GetGreen(x, y) == 255 - plain.GetGreen(x, y) &&
        drawn.GetBlue(x, y) == 255 - plain.GetBlue(x, y);
}

bool Same(const wxImage& a, const wxImage& b, int x, int y)
{
    return a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
        a.GetBlue(x, y) == b.GetBlue(x, y);
}

} // namespace

TEST(SignalCanvas, CursorsInvertTheirColumnInEveryRowAndCancelInOne)
{
    Canvas c;
    const int off = 5000; // beyond the buffer: no cursor column
    const wxImage plain = c.Draw(off, off);
    const RowLayout& layout = c.canvas->Layout();
    ASSERT_GE(layout.rowsLaidOut, 2) << "the default rows are shown";
    const int x0 = wxSignals::LabelWidth();

    struct Case {
        int cursor1, cursor2;
        std::vector<int> inverted; // wave columns that must be inverted
        std::vector<int> untouched;
    };
    const Case cases[] = {
        {100, 200, {100, 200}, {99, 101, 150, 199}},
        {150, 150, {}, {150}}, // two cursors in one column cancel out
        {0, off, {0}, {1}},
        {off, 300, {300}, {0, 299, 301}},
    };
    for (const Case& k : cases) {
        const wxImage drawn = c.Draw(k.cursor1, k.cursor2);
        for (int slot = 0; slot < layout.rowsLaidOut; ++slot) {
            const PixelRect r = layout.Row(slot, drawn.GetWidth());
            for (int y : {r.y + 1, r.y + r.height / 2, r.y + r.height - 2}) {
                for (int x : k.inverted)
                    EXPECT_TRUE(Inverted(plain, drawn, x0 + x, y))
                        << "cursors " << k.cursor1 << "," << k.cursor2 << ": column " << x << " of row " << slot;
                for (int x : k.untouched)
                    EXPECT_TRUE(Same(plain, drawn, x0 + x, y))
                        << "cursors " << k.cursor1 << "," << k.cursor2 << ": column " << x << " of row " << slot;
            }
        }
    }

    // A region is blended over the rows after the cursors: its colour over an
    // inverted column differs from its colour over the plain one.
    CanvasRegion region;
    region.visible = true;
    region.first = 50;
    region.last = 250;
    c.canvas->SetRegion(0, region);
    const wxImage regionPlain = c.Draw(off, off);
    const wxImage regionCursor = c.Draw(100, off);
    const int y = layout.Row(0, regionPlain.GetWidth()).y + layout.rowHeight / 2;
    EXPECT_FALSE(Same(regionPlain, plain, x0 + 100, y)) << "the region is drawn";
    EXPECT_TRUE(Same(regionPlain, regionCursor, x0 + 99, y)) << "beside the cursor nothing changes";
    EXPECT_FALSE(Same(regionPlain, regionCursor, x0 + 100, y)) << "the cursor shows through the region";

    std::filesystem::path folder = std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_canvas";
    std::filesystem::create_directories(folder);
    SettleWindows();
    CaptureScreenTo(folder.string(), "canvas-cursors-region");
}
