// The signal canvas's back buffer: the cursors invert the column under them in
// every shown row, two cursors in one column cancel out, and what is drawn over
// the rows (a region) lies over the inverted columns; a render draws only what
// changed. The view's status bar paints a new text with the window's next paint.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LookWatch.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "views/signal/core/SignalRows.h"
#include "views/signal/gui/SignalStatusBar.h"
#include "views/signal/gui/TimeStrips.h"
#include "views/signal/gui/wxSignals.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>

#include <filesystem>
#include <functional>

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

namespace {

// The first pixel where two buffers differ, or an empty text.
std::string FirstDifference(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize())
        return "the sizes differ";
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (!Same(a, b, x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

void SetColumns(SignalPicture& picture, int line, int from, int to, LevelRange levels)
{
    for (int c = from; c < to; ++c)
        picture.At(line, c) = levels;
}

} // namespace

// A render draws again only the columns that changed, in the rows that show
// them, and leaves the buffer exactly as a render of the whole canvas would.
TEST(SignalCanvas, ARenderDrawsOnlyWhatChangedAndLeavesWhatAWholeRenderWould)
{
    Canvas c;
    const LevelRange high{1, 1}, low{-1, -1}, edge{-1, 1}, idle{0, 0};
    for (int line = 0; line < SignalPicture::kLines; ++line)
        SetColumns(c.picture, line, 0, SignalPicture::kColumns, line % 2 ? high : idle);
    DataFrameBoxes boxesA;
    boxesA.SetCharacterWidth(20);
    c.rows[0].dataFrameA = 1;
    c.rows[2].grid = 0;
    c.rows[3].notice = "Signal not selected!";
    c.canvas->SetDataFrameBoxes(0, &boxesA);
    c.canvas->SetMarker(0, 40);
    c.canvas->SetMarker(1, 5000);
    c.canvas->Redraw();
    const int x0 = wxSignals::LabelWidth();

    struct Step {
        const char* what;
        std::function<void()> change;
        int widest; // the widest repaint, in columns; 0: nothing, -1: the whole canvas
    };
    CanvasRegion region;
    region.visible = true;
    region.first = 300;
    region.last = 340;
    region.name = "R1";
    const Step steps[] = {
        {"nothing new", [] {}, 0},
        {"the trace of line 1 goes on at another level", [&] { SetColumns(c.picture, 1, 100, 108, low); }, 8},
        {"an edge in line 0", [&] { c.picture.At(0, 120) = edge; }, 1},
        {"a labelled box on row 0",
         [&] {
             boxesA.AddSample(150, 0x41, 0);
             boxesA.AddSample(170, 0x1FF, 2);
         },
         100},
        {"the data end moves", [&] { c.canvas->SetMarker(3, 200); }, 1},
        {"the data end moves on", [&] { c.canvas->SetMarker(3, 230); }, 31},
        {"cursor 1 moves", [&] { c.canvas->SetMarker(0, 60); }, 21},
        {"the sync marker shows", [&] { c.canvas->ShowSyncMarker(true); }, 1},
        {"a region", [&] { c.canvas->SetRegion(0, region); }, 41},
        {"a trace under the region and cursor 1",
         [&] { SetColumns(c.picture, 3, 55, 320, low); }, 265},
        {"a row is hidden", [&] { c.rows[5].visible = 0; }, -1},
    };
    for (const Step& step : steps) {
        const int before = c.canvas->RendersDone();
        const int wholeBefore = c.canvas->FullRenders();
        step.change();
        c.canvas->Redraw();
        const wxImage drawn = c.canvas->BackBuffer().ConvertToImage();
        const int renders = c.canvas->RendersDone() - before;
        if (step.widest == 0) {
            EXPECT_EQ(renders, 0) << step.what;
        } else if (step.widest < 0) {
            EXPECT_EQ(c.canvas->FullRenders() - wholeBefore, 1) << step.what;
        } else {
            EXPECT_EQ(renders, 1) << step.what;
            EXPECT_EQ(c.canvas->FullRenders(), wholeBefore) << step.what << ": drawn whole";
            const wxRect repaint = c.canvas->LastRepaint();
            EXPECT_LE(repaint.width, step.widest + 2) << step.what;
            EXPECT_GE(repaint.x, x0) << step.what << ": the labels are not drawn again";
        }
        c.canvas->Invalidate();
        c.canvas->Redraw();
        EXPECT_EQ(FirstDifference(drawn, c.canvas->BackBuffer().ConvertToImage()), "") << step.what;
    }
    // A change of one line's trace repaints only the rows showing that line.
    c.canvas->Redraw();
    c.picture.At(1, 400) = edge;
    c.canvas->Redraw();
    EXPECT_EQ(c.canvas->LastRepaint().height, c.canvas->Layout().rowHeight) << "one row";

    std::filesystem::path folder = std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_canvas";
    std::filesystem::create_directories(folder);
    SettleWindows();
    CaptureScreenTo(folder.string(), "canvas-strips");
}

// Setting a text does not paint the window at once (the toolkit's bar does, on
// every text): the new text is painted with the next paint, the last one set.
TEST(SignalStatusBar, ANewTextIsPaintedWithTheNextPaintNotAtOnce)
{
    TestFrame top{"status", wxSize(600, 200)};
    auto* bar = new SignalStatusBar(top.Get(), wxID_ANY, wxSTB_SIZEGRIP, "status_line");
    bar->SetFieldsCount(5);
    top->SetStatusBar(bar);
    top.Layout();
    qvx::guitest::StatusBarPaints(bar).ExpectEachPaintedWithTheNextPaint({"t0: 1ns", "t0: 2ns", "t0: 3ns"});
    std::filesystem::path folder = std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_canvas";
    std::filesystem::create_directories(folder);
    CaptureScreenTo(folder.string(), "status-bar");
}

// A paint of a changed text draws what the toolkit's own paint of the whole
// bar draws, measuring the font once, not on every paint.
TEST(SignalStatusBar, APaintOfAChangedTextDrawsWhatAWholePaintDraws)
{
    TestFrame top{"status", wxSize(600, 200)};
    auto* bar = new SignalStatusBar(top.Get(), wxID_ANY, wxSTB_SIZEGRIP, "status_line");
    bar->SetFieldsCount(5);
    top->SetStatusBar(bar);
    top.Layout();
    const std::filesystem::path folder =
        std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_canvas";
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    const auto barOnScreen = [&](const std::string& name) {
        SettleWindows();
        const std::string path = CaptureScreenTo(folder.string(), name);
        const wxImage screen(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
        return screen.IsOk() ? screen.GetSubImage(bar->GetScreenRect()) : wxImage();
    };
    for (const char* text : {"t0: 9.96703592s", "t0: 9.96703593s", "t0: 10.0001s"}) {
        bar->SetStatusText(text, 0);
        bar->SetStatusText("c2: 12us", 3);
        SettleWindows();
    }
    EXPECT_EQ(bar->FontMeasures(), 1) << "the texts' paints measure the font once";
    const wxImage changed = barOnScreen("status-bar-changed");
    bar->Refresh();
    const wxImage whole = barOnScreen("status-bar-whole");
    ASSERT_TRUE(changed.IsOk() && whole.IsOk());
    EXPECT_EQ(FirstDifference(changed, whole), "");
}

// What the view's own windows paint with is theirs: a paint does not ask the
// theme for fonts or colours.
TEST(SignalStrips, APaintDoesNotAskTheThemeForTheLook)
{
    TestFrame top{"look", wxSize(600, 300)};
    SignalLine rows[kRowCount];
    SignalPicture picture;
    FrameRulerSettings ruler;
    auto* bar = new qvx::guitest::AskingThemeStyle<SignalStatusBar>(top.Get(), wxID_ANY, wxSTB_SIZEGRIP, "status_line");
    bar->SetFieldsCount(5);
    top->SetStatusBar(bar);
    auto* strip = new qvx::guitest::AskingTheme<wxRuler>(top.Get(), wxID_ANY);
    auto* marker = new qvx::guitest::AskingTheme<wxMarker>(top.Get(), wxID_ANY);
    auto* canvas = new qvx::guitest::AskingTheme<wxSignals>(top.Get(), wxID_ANY, &picture, rows, &ruler);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(marker, 0, wxEXPAND);
    sizer->Add(strip, 0, wxEXPAND);
    sizer->Add(canvas, 1, wxEXPAND);
    top->SetSizer(sizer);
    top.Layout();
    const struct {
        const char* what;
        wxWindow* window;
        const int* asked;
        std::function<void()> change;
    } cases[] = {
        {"status bar", bar, &bar->asked, [&] { bar->SetStatusText("t0: 5ns", 0); }},
        {"ruler", strip, &strip->asked, [&] { strip->SetRange(1000, 1500, 1); }},
        {"marker bar", marker, &marker->asked, [&] { marker->SetCursorPosition(0, 40, false); }},
        {"canvas", canvas, &canvas->asked, [&] { canvas->Invalidate(); canvas->Redraw(); }},
    };
    for (const auto& c : cases) {
        int paints = 0;
        c.window->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            ++paints;
            e.Skip();
        });
        const int before = *c.asked;
        c.change();
        c.window->Refresh();
        SettleWindows();
        EXPECT_GE(paints, 1) << c.what;
        EXPECT_EQ(*c.asked, before) << c.what << ": asked the theme";
    }
}

namespace {

// The ruler's buffer once it painted the window from `start` drawn anew
// (another window first).
wxImage PaintedRuler(wxRuler* ruler, std::int64_t start, std::int64_t nsPerPixel)
{
    ruler->SetRange(start + 7 * nsPerPixel, start + 300 * nsPerPixel, nsPerPixel);
    SettleWindows();
    ruler->SetRange(start, start + 300 * nsPerPixel, nsPerPixel);
    SettleWindows();
    return ruler->BackBuffer().ConvertToImage();
}

} // namespace

// The ruler draws its labels from their glyphs (laying out every new time
// anew is most of what a moved window's ruler costs) and its small ticks from
// their mask (stroking them is most of the rest), with the pixels the
// toolkit's own text and line drawing gives.
TEST(SignalStrips, TheRulerTakesShortcutsToWhatTheToolkitDraws)
{
    TestFrame top{"ruler", wxSize(900, 100)};
    auto* ruler = new wxRuler(top.Get(), wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ruler, 0, wxEXPAND);
    top->SetSizer(sizer);
    top.Layout();
    const struct {
        std::int64_t start, nsPerPixel;
    } cases[] = {
        {9'967'036'000, 1}, // following a live record at 1 ns a pixel: "9.9670361s"
        {0, 1}, // "100ns"
        {1'234'567'000, 1000}, // "1.2346s"
        {3'000, 10}, // "4us"
        {7'000'000'000'000, 100'000'000}, // "1h56m50s"
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.start) + " at " + std::to_string(c.nsPerPixel);
        ruler->UseShortcuts(true);
        const std::uint64_t before = ruler->LabelsComposed();
        const std::uint64_t masked = ruler->TicksMasked();
        const wxImage composed = PaintedRuler(ruler, c.start, c.nsPerPixel);
        const std::uint64_t labels = ruler->LabelsComposed() - before;
        EXPECT_GE(labels, ruler->Marks().ticks.size()) << what << ": labels composed";
        EXPECT_GE(ruler->TicksMasked() - masked, 1u) << what << ": small ticks from their mask";
        ruler->UseShortcuts(false);
        const wxImage toolkit = PaintedRuler(ruler, c.start, c.nsPerPixel);
        EXPECT_EQ(FirstDifference(composed, toolkit), "") << what;
        ASSERT_FALSE(ruler->Marks().ticks.empty()) << what;
    }
    ruler->UseShortcuts(true);
    PaintedRuler(ruler, 9'967'036'000, 1);
    std::filesystem::path folder = std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_canvas";
    std::filesystem::create_directories(folder);
    CaptureScreenTo(folder.string(), "ruler-labels");
}
