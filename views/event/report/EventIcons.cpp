/*
 * Paints the small event pictures at run time on transparent images and keeps them until the
 * program ends. The first call of EventIconBitmaps builds the whole set, and later calls return
 * the same array. The shape helpers hand a drawing function to Paint, which prepares the image and
 * context and turns the result into a bitmap. Their coordinates are pixels from the picture's top
 * left corner, with y growing downwards.
 */
#include "views/event/report/EventIcons.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cmath>
#include <functional>
#include <memory>

namespace qvx::app::eventview {

namespace {

using Painter = std::function<void(wxGraphicsContext&)>;

wxBitmap Paint(int size, const Painter& paint)
{
    wxImage image(size, size);
    image.InitAlpha();
    // InitAlpha makes the image opaque; zeroed, whatever the painter leaves untouched stays
    // transparent.
    std::fill(image.GetAlpha(), image.GetAlpha() + size * size, 0);
    {
        // The inner scope ends the context before the image is read, because a context made on a
        // wxImage writes its drawing back when it is destroyed. Without a context the picture
        // stays fully transparent.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            paint(*gc);
        }
    }
    return wxBitmap(image);
}

void Letter(wxGraphicsContext& gc, const wxString& letter, double cx, double cy)
{
    gc.SetFont(wxFont(7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD), *wxWHITE);
    double w = 0, h = 0;
    gc.GetTextExtent(letter, &w, &h);
    // Centred by its measured size: a letter 6 wide around 8 starts at 5.
    gc.DrawText(letter, cx - w / 2, cy - h / 2);
}

wxBitmap LetterSquare(const wxColour& colour, const wxString& letter)
{
    // Capturing by reference holds because Paint runs the function before it returns.
    return Paint(16, [&](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(colour.ChangeLightness(70)));
        gc.SetBrush(wxBrush(colour));
        // An outline 1 pixel wide centred on 0.5 and 15.5 fills the outermost pixels 0 and 15
        // instead of smearing over two.
        gc.DrawRoundedRectangle(0.5, 0.5, 15, 15, 3.5);
        Letter(gc, letter, 8, 8);
    });
}

wxBitmap LetterDisc(const wxColour& colour, const wxString& letter)
{
    return Paint(16, [&](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(colour.ChangeLightness(70)));
        gc.SetBrush(wxBrush(colour));
        gc.DrawEllipse(0.5, 0.5, 15, 15);
        Letter(gc, letter, 8, 8);
    });
}

wxBitmap LineChange()
{
    return Paint(16, [](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(wxColour(30, 30, 30)));
        gc.SetBrush(wxBrush(wxColour(40, 170, 40)));
        gc.DrawRectangle(1, 1, 6, 6);
        gc.SetBrush(wxBrush(wxColour(210, 40, 40)));
        gc.DrawRectangle(9, 9, 6, 6);
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        gc.SetPen(wxPen(wxColour(60, 60, 60), 1));
        wxGraphicsPath path = gc.CreatePath();
        path.MoveToPoint(8, 3);
        path.AddCurveToPoint(12, 3, 13, 5, 13, 8);
        // A second MoveToPoint starts a separate piece, so no line joins the two curves.
        path.MoveToPoint(8, 13);
        path.AddCurveToPoint(4, 13, 3, 11, 3, 8);
        gc.StrokePath(path);
        // Arrow heads.
        wxGraphicsPath heads = gc.CreatePath();
        heads.MoveToPoint(11, 6);
        heads.AddLineToPoint(13, 9);
        heads.AddLineToPoint(15, 6);
        heads.MoveToPoint(1, 10);
        heads.AddLineToPoint(3, 7);
        heads.AddLineToPoint(5, 10);
        gc.StrokePath(heads);
    });
}

// A clock face in a ring; `arrow` -1 a red arrow down at the lower right,
// +1 up at the upper right, 0 none.
wxBitmap Clock(int size, const wxColour& ring, int arrow)
{
    return Paint(size, [=](wxGraphicsContext& gc) {
        // Size 16 gives centre 8 and radius 7; the ring's 2-pixel pen then reaches radius 8, just
        // up to the picture's edge.
        const double r = size / 2.0 - 1;
        const double c = size / 2.0;
        gc.SetPen(wxPen(ring, 2));
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawEllipse(c - r, c - r, 2 * r, 2 * r);
        gc.SetPen(wxPen(wxColour(40, 40, 40), 1));
        gc.StrokeLine(c, c, c, c - r + 2.5);
        gc.StrokeLine(c, c, c + r - 3, c);
        if (arrow != 0) {
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(220, 30, 30), 1.5))); // wxPen rounds to whole pixels
            gc.SetBrush(wxBrush(wxColour(220, 30, 30)));
            const double x = size - 3.5;
            // At size 16 the shaft stands at x = 12.5 and runs from 8 down to 14.5, or from 7.5 up
            // to 1.
            const double from = arrow < 0 ? size - 8.0 : 7.5;
            const double to = arrow < 0 ? size - 1.5 : 1.0;
            gc.StrokeLine(x, from, x, to);
            wxGraphicsPath head = gc.CreatePath();
            // Multiplying by `arrow` puts the head's base behind its tip: at 12 for the tip at
            // 14.5, at 3.5 for the tip at 1.
            head.MoveToPoint(x - 2.5, to + 2.5 * arrow);
            head.AddLineToPoint(x, to);
            head.AddLineToPoint(x + 2.5, to + 2.5 * arrow);
            head.CloseSubpath();
            gc.FillPath(head);
        }
    });
}

std::array<wxBitmap, EventIconCount> MakeIcons()
{
    const wxColour orange(240, 140, 20);
    // The order is binding: callers pick a picture by its EventIcon index.
    return {
        LetterSquare(wxColour(210, 40, 40), "A"),
        LetterSquare(wxColour(40, 80, 210), "B"),
        LineChange(),
        LetterDisc(orange, "F"),
        LetterDisc(orange, "P"),
        LetterDisc(wxColour(210, 30, 30), "B"),
        Clock(16, orange, -1),
        Clock(16, orange, +1),
        Clock(15, wxColour(110, 130, 170), 0),
    };
}

} // namespace

const std::array<wxBitmap, EventIconCount>& EventIconBitmaps()
{
    // Made at the first call, not at program start, because bitmaps and fonts need the toolkit
    // running.
    static const std::array<wxBitmap, EventIconCount> icons = MakeIcons();
    return icons;
}

} // namespace qvx::app::eventview
