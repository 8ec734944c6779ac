/*
 * Draws the glyph of a tool in two versions, normal and disabled, onto transparent bitmaps.
 * DrawToolPictures fits a square into the picture and runs DrawGlyph twice with a Glyph that
 * differs only in its ink and its enabled state. Glyph turns fractions of that square into pixels
 * and holds the pen, fill and shape helpers, so the cases in DrawGlyph need no knowledge of the
 * picture's size. A glyph greys out only where it takes its colours from the ink or through
 * Accent.
 */
#include "viewer/frame/gui/ToolPictures.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

namespace qvx::app {

namespace {

const wxColour kInk(40, 52, 72);
const wxColour kGreyInk(150, 150, 150);
const wxColour kAccent(40, 110, 200);
const wxColour kRed(200, 40, 40);

// Glyphs are drawn into a square of side `s` centred in the picture.
struct Glyph {
    // The glyph only borrows the context, so it must not outlive the drawing callback that creates
    // it.
    wxGraphicsContext& gc;
    // Left and top edge of the square in pixels; both may be halves, such as 4.5.
    double x0;
    double y0;
    double s;
    wxColour ink;
    bool enabled;

    // Fractions run from 0 at the left edge to 1 at the right. In a 26 by 21 picture s is 17 and
    // x0 is 4.5, so X(0.5) gives 13, the middle.
    double X(double fx) const { return x0 + fx * s; }
    double Y(double fy) const { return y0 + fy * s; }
    // Colours other than the ink must pass through here, or they stay bright in the disabled
    // picture.
    wxColour Accent(const wxColour& c) const { return enabled ? c : kGreyInk; }
    void Pen(const wxColour& c, double width = 1.6)
    {
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(c).Width(width).Cap(wxCAP_ROUND)));
    }
    void NoPen() { gc.SetPen(*wxTRANSPARENT_PEN); }
    void Fill(const wxColour& c) { gc.SetBrush(wxBrush(c)); }
    void NoFill() { gc.SetBrush(*wxTRANSPARENT_BRUSH); }

    void Line(double ax, double ay, double bx, double by) { gc.StrokeLine(X(ax), Y(ay), X(bx), Y(by)); }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy)
    {
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(X(ax), Y(ay));
        p.AddLineToPoint(X(bx), Y(by));
        p.AddLineToPoint(X(cx), Y(cy));
        p.CloseSubpath();
        gc.DrawPath(p);
    }
    // Width and height are lengths, so they are scaled by s without the offset that positions get.
    void Rect(double ax, double ay, double w, double h) { gc.DrawRectangle(X(ax), Y(ay), w * s, h * s); }
    // Centre and radius become the enclosing box: Circle(0.5, 0.5, 0.4) reaches from 0.1 to 0.9 of
    // the square.
    void Circle(double cx, double cy, double r) { gc.DrawEllipse(X(cx - r), Y(cy - r), 2 * r * s, 2 * r * s); }
    // The size is a font size, not a fraction, so text does not grow with the square; only its
    // centring follows it.
    void Text(const wxString& text, double size)
    {
        wxFont font(wxFontInfo(size).Family(wxFONTFAMILY_SWISS).Bold());
        gc.SetFont(font, ink);
        double w = 0, h = 0;
        gc.GetTextExtent(text, &w, &h);
        gc.DrawText(text, x0 + (s - w) / 2, y0 + (s - h) / 2);
    }
    void Magnifier()
    {
        Pen(ink, 1.8);
        NoFill();
        Circle(0.42, 0.42, 0.28);
        Pen(ink, 2.6);
        // The handle starts on the rim: the lens centre 0.42 plus 0.28 times the cosine of 45
        // degrees is about 0.62.
        Line(0.62, 0.62, 0.9, 0.9);
    }
    // Angles grow clockwise from the right, because y points down. Both arcs therefore pass over
    // the top: the clockwise one runs from the left and ends at the right, the other runs the
    // opposite way. The arc's centre sits at 0.58, below the middle, to leave room for the bow.
    void CurvedArrow(bool clockwise)
    {
        const double cx = X(0.5), cy = Y(0.58), r = 0.3 * s;
        const double start = clockwise ? M_PI * 1.05 : -0.05;
        const double end = clockwise ? M_PI * 1.95 : M_PI * -0.95;
        Pen(ink, 1.8);
        NoFill();
        wxGraphicsPath arc = gc.CreatePath();
        arc.AddArc(cx, cy, r, start, end, clockwise);
        gc.StrokePath(arc);
        // The arc's end point carries the head, so the head follows when the end angle is changed.
        // Its base stands across this point and its tip lies d further out, to the right for
        // clockwise and to the left otherwise.
        const double hx = cx + r * std::cos(end), hy = cy + r * std::sin(end);
        NoPen();
        Fill(ink);
        const double d = 0.16 * s;
        wxGraphicsPath head = gc.CreatePath();
        head.MoveToPoint(hx + (clockwise ? d : -d), hy);
        head.AddLineToPoint(hx, hy - d);
        head.AddLineToPoint(hx, hy + d);
        head.CloseSubpath();
        gc.DrawPath(head);
    }
};

// Pen and brush stay set from one step to the next, so each case chooses its own before drawing,
// and later shapes cover earlier ones. An unknown id draws nothing and leaves the picture
// transparent.
void DrawGlyph(Glyph& g, int id)
{
    switch (id) {
        case 5006: // save settings and close: a red cross in a frame
            g.Pen(g.ink, 1.2);
            g.Fill(wxColour(255, 255, 255, 180));
            g.Rect(0.12, 0.12, 0.76, 0.76);
            g.Pen(g.Accent(kRed), 2.4);
            g.Line(0.3, 0.3, 0.7, 0.7);
            g.Line(0.7, 0.3, 0.3, 0.7);
            break;
        case 1006: // auto: follow the end of the record
            g.Pen(g.ink, 1.8);
            g.Line(0.5, 0.1, 0.5, 0.6);
            g.NoPen();
            g.Fill(g.ink);
            // The base at 0.5 lies above the shaft's end at 0.6, so the head hides the end of the
            // line.
            g.Triangle(0.25, 0.5, 0.75, 0.5, 0.5, 0.78);
            g.Pen(g.Accent(kAccent), 2.2);
            g.Line(0.15, 0.9, 0.85, 0.9);
            break;
        case 1005: // lock: a padlock
            g.Pen(g.ink, 1.8);
            g.NoFill();
            {
                wxGraphicsPath shackle = g.gc.CreatePath();
                // From half a turn to a full turn clockwise is the upper half circle. With radius
                // 0.2 its ends lie at 0.3 and 0.7, where the two short lines below carry it down
                // to the body at 0.5.
                shackle.AddArc(g.X(0.5), g.Y(0.42), 0.2 * g.s, M_PI, 2 * M_PI, true);
                g.gc.StrokePath(shackle);
            }
            g.Line(0.3, 0.42, 0.3, 0.5);
            g.Line(0.7, 0.42, 0.7, 0.5);
            g.NoPen();
            g.Fill(g.Accent(wxColour(200, 150, 30)));
            g.Rect(0.2, 0.5, 0.6, 0.42);
            break;
        case 1007: // sync: two arrows
            g.Pen(g.ink, 1.8);
            g.Line(0.12, 0.34, 0.72, 0.34);
            g.Line(0.28, 0.68, 0.88, 0.68);
            g.NoPen();
            g.Fill(g.Accent(kAccent));
            g.Triangle(0.7, 0.16, 0.7, 0.52, 0.94, 0.34);
            g.Triangle(0.3, 0.5, 0.3, 0.86, 0.06, 0.68);
            break;
        case 1001: g.Text("A", 9); break;
        case 1002: g.Text("B", 9); break;
        case 1003: g.Text("AB", 8); break;
        case 5002: // a new window
            g.Pen(g.ink, 1.2);
            g.Fill(wxColour(255, 255, 255, 160));
            g.Rect(0.08, 0.12, 0.56, 0.5);
            // The front window is drawn second and is more opaque than the rear one (230 against
            // 160), so the rear frame shows only faintly where they overlap.
            g.Fill(wxColour(255, 255, 255, 230));
            g.Rect(0.36, 0.38, 0.56, 0.5);
            g.NoPen();
            g.Fill(g.Accent(kAccent));
            g.Rect(0.36, 0.38, 0.56, 0.12);
            break;
        case 5105: // defaults: a sheet with a tick
            g.Pen(g.ink, 1.2);
            g.Fill(wxColour(255, 255, 255, 220));
            g.Rect(0.18, 0.08, 0.56, 0.84);
            g.Pen(g.Accent(wxColour(30, 150, 60)), 2.2);
            g.Line(0.32, 0.52, 0.46, 0.68);
            g.Line(0.46, 0.68, 0.86, 0.26);
            break;
        case 1009: // selection: an arrow pointer
            g.Pen(g.ink, 1.0);
            g.Fill(wxColour(255, 255, 255));
            {
                // The outline starts at the pointer's tip and runs once around it; the points must
                // stay in this order or the edges cross.
                wxGraphicsPath p = g.gc.CreatePath();
                p.MoveToPoint(g.X(0.25), g.Y(0.08));
                p.AddLineToPoint(g.X(0.25), g.Y(0.82));
                p.AddLineToPoint(g.X(0.44), g.Y(0.64));
                p.AddLineToPoint(g.X(0.58), g.Y(0.92));
                p.AddLineToPoint(g.X(0.68), g.Y(0.86));
                p.AddLineToPoint(g.X(0.55), g.Y(0.6));
                p.AddLineToPoint(g.X(0.8), g.Y(0.58));
                p.CloseSubpath();
                g.gc.DrawPath(p);
            }
            break;
        case 1010: // hand (move): four arrows
            g.Pen(g.ink, 1.6);
            g.Line(0.5, 0.15, 0.5, 0.85);
            g.Line(0.15, 0.5, 0.85, 0.5);
            g.NoPen();
            g.Fill(g.ink);
            g.Triangle(0.36, 0.22, 0.64, 0.22, 0.5, 0.04);
            g.Triangle(0.36, 0.78, 0.64, 0.78, 0.5, 0.96);
            g.Triangle(0.22, 0.36, 0.22, 0.64, 0.04, 0.5);
            g.Triangle(0.78, 0.36, 0.78, 0.64, 0.96, 0.5);
            break;
        case 5137: // zoom in
        case 5138: // zoom out
            g.Magnifier();
            g.Pen(g.Accent(kAccent), 1.6);
            g.Line(0.3, 0.42, 0.54, 0.42);
            // Both tools share the lens and the horizontal stroke. Zoom in adds a vertical one
            // from 0.3 to 0.54, centred like the other on the lens at 0.42.
            if (id == 5137)
                g.Line(0.42, 0.3, 0.42, 0.54);
            break;
        case 5107: // backward
            g.NoPen();
            g.Fill(g.ink);
            g.Triangle(0.78, 0.14, 0.78, 0.86, 0.2, 0.5);
            break;
        case 5106: // forward
            g.NoPen();
            g.Fill(g.ink);
            g.Triangle(0.22, 0.14, 0.22, 0.86, 0.8, 0.5);
            break;
        case 5007: g.CurvedArrow(false); break; // undo
        case 5008: g.CurvedArrow(true); break; // redo
        case 5033: // add item
            g.Pen(g.Accent(wxColour(30, 150, 60)), 2.6);
            g.Line(0.5, 0.18, 0.5, 0.82);
            g.Line(0.18, 0.5, 0.82, 0.5);
            break;
        case 5031: // remove item
            g.Pen(g.Accent(kRed), 2.6);
            g.Line(0.18, 0.5, 0.82, 0.5);
            break;
        case 5035: g.Magnifier(); break; // find
        case 5125: // goto: an arrow to a line
            g.Pen(g.ink, 1.8);
            g.Line(0.1, 0.5, 0.6, 0.5);
            g.NoPen();
            g.Fill(g.ink);
            g.Triangle(0.52, 0.26, 0.52, 0.74, 0.8, 0.5);
            g.Pen(g.Accent(kAccent), 2.2);
            g.Line(0.9, 0.12, 0.9, 0.88);
            break;
        case 5042: // inspect: "i" in a circle
            g.Pen(g.Accent(kAccent), 1.6);
            g.NoFill();
            g.Circle(0.5, 0.5, 0.4);
            g.Text("i", 8);
            break;
        case 5041: // properties: three sliders
            g.Pen(g.ink, 1.4);
            for (double y : {0.25, 0.5, 0.75})
                g.Line(0.12, y, 0.88, y);
            g.NoPen();
            g.Fill(g.Accent(kAccent));
            // Each knob is 0.2 high and starts 0.1 above its line, so it is centred on it: 0.15
            // for the line at 0.25, 0.4 for 0.5, 0.65 for 0.75.
            g.Rect(0.58, 0.15, 0.12, 0.2);
            g.Rect(0.26, 0.4, 0.12, 0.2);
            g.Rect(0.48, 0.65, 0.12, 0.2);
            break;
        default: break;
    }
}

} // namespace

ToolPictures DrawToolPictures(int toolId, const wxSize& size)
{
    // The shorter side less 4 leaves 2 pixels free at each end of it. A 26 by 21 picture gives
    // side 17, x0 4.5 and y0 2; a 32 by 32 one gives side 28 and 2 for both. Both sides must
    // exceed 4 for any square to remain.
    const int side = std::min(size.x, size.y) - 4;
    const double x0 = (size.x - side) / 2.0;
    const double y0 = (size.y - side) / 2.0;
    ToolPictures pictures;
    for (const bool enabled : {true, false}) {
        wxBitmap bitmap = DrawTransparentBitmap(size, [&](wxGraphicsContext& gc) {
            Glyph glyph{gc, x0, y0, static_cast<double>(side), enabled ? kInk : kGreyInk, enabled};
            DrawGlyph(glyph, toolId);
        });
        (enabled ? pictures.normal : pictures.disabled) = bitmap;
    }
    return pictures;
}

} // namespace qvx::app
