// The event rows' drawing straight on cairo draws the pixels the toolkit's
// own calls draw: texts (laid out once, kept, or put together from their
// characters' glyphs), clips and the level traces' lines.
#include "libqvxcommon/testing/GuiTest.h"
#include "views/event/report/CellCanvas.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qvx::guitest;
using namespace qvx::app::eventview;

namespace {

const wxSize kPicture(420, 30);

// The picture `draw` makes on a white bitmap with the default GUI font.
wxImage Picture(const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(kPicture);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

int DifferentPixels(const wxImage& a, const wxImage& b)
{
    int different = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++different;
    return different;
}

int InkedPixels(const wxImage& a)
{
    int inked = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != 255 || a.GetGreen(x, y) != 255 || a.GetBlue(x, y) != 255)
                ++inked;
    return inked;
}

} // namespace

TEST(CellCanvas, DrawsTheToolkitsPixels)
{
    const std::vector<std::string> texts = {
        "178956969", "86399.999999999s", "572.92us", "4ms", "1 0x01 'SOH' ", "511 0x1FF 'XOFF' !Parity",
        "197 0xC5 '\xC3\x85' !Frame", "End of Fifo overrun after 200ms", "-DCD +RxD -TxD +DTR ", "AV Wa To"};
    const wxColour colours[] = {*wxBLACK, wxColour(255, 0, 0), wxColour(0, 0, 255)};
    TextLayouts layouts;
    // A cell as wide as a column, and ones that cut the text at each side.
    const wxRect clips[] = {{3, 2, 150, 20}, {3, 2, 24, 20}, {9, 2, 150, 20}, {3, 6, 150, 20}, {3, 2, 150, 12}};
    for (const std::string& text : texts) {
        for (const wxColour& colour : colours) {
          for (const wxRect& clip : clips) {
            const wxImage toolkit = Picture([&](wxDC& dc) {
                dc.SetClippingRegion(clip);
                dc.SetTextForeground(colour);
                dc.DrawText(wxString::FromUTF8(text), 5, 4);
                dc.DestroyClippingRegion();
            });
            ASSERT_GT(InkedPixels(toolkit), 10) << text;
            for (const bool repeats : {false, true}) {
                // Twice: made, then taken from what is kept.
                for (int time = 0; time < 2; ++time) {
                    const wxImage canvas = Picture([&](wxDC& dc) {
                        CellCanvas cells(dc, &layouts);
                        cells.ClipTo(clip);
                        cells.Text(text, 5, 4, colour, repeats);
                        cells.Unclip();
                    });
                    EXPECT_EQ(DifferentPixels(toolkit, canvas), 0)
                        << "\"" << text << "\" repeats " << repeats << " time " << time;
                    // The cell handed in: clipped only where the ink reaches out.
                    const wxImage inCell = Picture([&](wxDC& dc) {
                        CellCanvas cells(dc, &layouts);
                        cells.Text(text, 5, 4, colour, repeats, &clip);
                    });
                    EXPECT_EQ(DifferentPixels(toolkit, inCell), 0)
                        << "\"" << text << "\" in " << clip.x << "," << clip.y << " " << clip.width << "x"
                        << clip.height << " repeats " << repeats;
                }
            }
            if (clip.x != 3 || clip.width != 150 || clip.y != 2 || clip.height != 20)
                continue;
            // Without kept layouts.
            const wxImage plain = Picture([&](wxDC& dc) {
                CellCanvas cells(dc);
                cells.ClipTo(clip);
                cells.Text(text, 5, 4, colour);
                cells.Unclip();
            });
            EXPECT_EQ(DifferentPixels(toolkit, plain), 0) << "\"" << text << "\" without kept layouts";
          }
        }
    }
    EXPECT_GT(layouts.Composed(), 0u) << "numbers and times are put together from glyphs";
    EXPECT_GT(layouts.Unclipped(), 0u) << "short texts inside their cell are drawn without a clip";

    // The level traces' lines, clipped to a cell as the rows draw them.
    const wxRect cell(10, 5, 40, 20);
    const int lines[][4] = {{16, 5, 16, 15}, {16, 15, 44, 15}, {44, 15, 44, 25}, {30, 5, 30, 25}};
    const wxImage toolkit = Picture([&](wxDC& dc) {
        dc.SetClippingRegion(cell);
        dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
        for (const auto& l : lines)
            dc.DrawLine(l[0], l[1], l[2], l[3]);
        dc.DestroyClippingRegion();
        dc.SetPen(wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID));
        dc.DrawLine(100, 2, 130, 20);
    });
    const wxImage canvas = Picture([&](wxDC& dc) {
        CellCanvas cells(dc);
        cells.ClipTo(cell);
        for (const auto& l : lines)
            cells.Line(l[0], l[1], l[2], l[3], *wxBLACK, 2);
        cells.Unclip();
        cells.Line(100, 2, 130, 20, *wxBLUE, 2);
    });
    ASSERT_GT(InkedPixels(toolkit), 50);
    EXPECT_EQ(DifferentPixels(toolkit, canvas), 0);

    // Backgrounds: a brush and no pen, also where the origin is moved.
    for (const wxPoint origin : {wxPoint(0, 0), wxPoint(37, -5)}) {
        const wxRect rects[] = {{0, 0, 420, 10}, {40, 8, 100, 13}, {300, 20, 200, 20}, {-10, -3, 30, 9}};
        const wxColour fills[] = {wxColour(248, 248, 255), wxColour(204, 204, 204), *wxWHITE, wxColour(120, 30, 200)};
        const wxImage brushed = Picture([&](wxDC& dc) {
            dc.SetDeviceOrigin(origin.x, origin.y);
            dc.SetPen(*wxTRANSPARENT_PEN);
            for (int i = 0; i < 4; ++i) {
                dc.SetBrush(wxBrush(fills[i]));
                dc.DrawRectangle(rects[i]);
            }
        });
        const wxImage filled = Picture([&](wxDC& dc) {
            dc.SetDeviceOrigin(origin.x, origin.y);
            CellCanvas cells(dc, CellCanvas::LinesOnly{});
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            for (int i = 0; i < 4; ++i)
                cells.Fill(rects[i], fills[i]);
            // Straight on cairo: no toolkit brush made and set for each.
            EXPECT_EQ(dc.GetBrush(), *wxTRANSPARENT_BRUSH);
        });
        ASSERT_GT(InkedPixels(brushed), 2000);
        EXPECT_EQ(DifferentPixels(brushed, filled), 0) << "origin " << origin.x << "," << origin.y;
    }

    // The list's grid: one-pixel lines of the light grey pen, through the
    // picture and past its edges, upright and across, from a canvas for
    // lines alone and from one for texts too.
    const int grid[][4] = {{60, 0, 60, 30}, {61, 3, 61, 12}, {0, 20, 420, 20}, {200, -1, 200, 31}, {5, 7, 90, 7}};
    const wxImage pen = Picture([&](wxDC& dc) {
        dc.SetPen(*wxLIGHT_GREY_PEN);
        for (const auto& l : grid)
            dc.DrawLine(l[0], l[1], l[2], l[3]);
    });
    ASSERT_GT(InkedPixels(pen), 500);
    for (const bool linesOnly : {true, false}) {
        const wxImage drawn = Picture([&](wxDC& dc) {
            std::unique_ptr<CellCanvas> cells = linesOnly ? std::make_unique<CellCanvas>(dc, CellCanvas::LinesOnly{})
                                                          : std::make_unique<CellCanvas>(dc);
            dc.SetPen(*wxTRANSPARENT_PEN);
            for (const auto& l : grid)
                cells->Line(l[0], l[1], l[2], l[3], wxLIGHT_GREY_PEN->GetColour(), wxLIGHT_GREY_PEN->GetWidth());
            // Straight on cairo: no toolkit pen made and set for each line.
            EXPECT_EQ(dc.GetPen(), *wxTRANSPARENT_PEN);
        });
        EXPECT_EQ(DifferentPixels(pen, drawn), 0) << "lines only " << linesOnly;
    }

    // A line that keeps its level: a bar through the cell, on a stripe.
    const wxColour stripe(248, 248, 255);
    for (const int x : {16, 30, 44}) {
        const auto on = [&](const std::function<void(wxDC&)>& line) {
            return Picture([&](wxDC& dc) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(stripe));
                dc.DrawRectangle(cell);
                line(dc);
            });
        };
        const wxImage stroked = on([&](wxDC& dc) {
            dc.SetClippingRegion(cell);
            dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
            dc.DrawLine(x, cell.y, x, cell.y + cell.height);
            dc.DestroyClippingRegion();
        });
        const wxImage bar = on([&](wxDC& dc) {
            CellCanvas cells(dc);
            cells.ClipTo(cell);
            cells.ClippedVerticalLine(x, cell.y, cell.y + cell.height, *wxBLACK, 2);
            cells.Unclip();
        });
        EXPECT_EQ(DifferentPixels(stroked, bar), 0) << "x " << x;
    }
}
