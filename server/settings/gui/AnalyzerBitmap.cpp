/*
 * Paints the page pictures from vector shapes, one painter function per picture, and hands out a
 * new bitmap for an index. GetAnalyzerBitmap picks the painter from a table and lets
 * DrawTransparentBitmap run it on a square canvas. The painters use fixed coordinates laid out for
 * a 48-unit edge, so a different AnalyzerBitmapSize would need them redrawn or scaled. Pen and
 * brush stay set in the graphics context until replaced, so the order of the Pen, Fill and draw
 * calls decides each shape's look.
 */
#include "server/settings/gui/AnalyzerBitmap.h"

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "libqvxcommon/gui/DrawnShapes.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <cmath>

namespace qvx::app {

namespace {

const wxColour kInk(40, 52, 72);
const wxColour kBlue(40, 110, 200);
const wxColour kLightBlue(150, 190, 235);
const wxColour kGreen(40, 160, 70);
const wxColour kGrey(170, 176, 186);
const wxColour kLightGrey(222, 226, 232);

void Pen(wxGraphicsContext& gc, const wxColour& colour, double width)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
}

void Fill(wxGraphicsContext& gc, const wxColour& colour)
{
    gc.SetBrush(wxBrush(colour));
}

// A mast with three arcs of waves on each side.
void DrawTransmission(wxGraphicsContext& gc)
{
    Pen(gc, kInk, 2.5);
    gc.StrokeLine(24, 22, 16, 44);
    gc.StrokeLine(24, 22, 32, 44);
    gc.StrokeLine(19, 36, 29, 36);
    Fill(gc, kBlue);
    gc.DrawEllipse(20, 16, 8, 8);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    Pen(gc, kBlue, 2.5);
    for (int ring = 1; ring <= 3; ++ring) {
        // The radii are 10, 15 and 20; around x = 24 the widest arcs reach x = 4 and x = 44, which
        // stays inside the picture.
        const double r = 5.0 + ring * 5.0;
        wxGraphicsPath left = gc.CreatePath();
        // Each arc spans 0.4 pi, or 72 degrees: this one is centred on pi (left), its mirror image
        // below on 0 (right).
        left.AddArc(24, 20, r, M_PI * 0.80, M_PI * 1.20, true);
        gc.StrokePath(left);
        wxGraphicsPath right = gc.CreatePath();
        right.AddArc(24, 20, r, -M_PI * 0.20, M_PI * 0.20, true);
        gc.StrokePath(right);
    }
}

// A square pulse train over a toggle switch.
void DrawSignals(wxGraphicsContext& gc)
{
    Pen(gc, kBlue, 3);
    const wxPoint2DDouble trace[] = {{3, 24},  {10, 24}, {10, 8}, {20, 8},  {20, 24},
                                     {28, 24}, {28, 8},  {36, 8}, {36, 24}, {45, 24}};
    gc.StrokeLines(std::size(trace), trace);
    Pen(gc, kInk, 2);
    Fill(gc, kLightGrey);
    gc.DrawRoundedRectangle(8, 31, 32, 13, 6.5);
    Fill(gc, kGreen);
    gc.DrawEllipse(26, 32, 11, 11);
}

// A clapperboard with two loop arrows.
void DrawRecord(wxGraphicsContext& gc)
{
    Pen(gc, kInk, 2);
    Fill(gc, wxColour(60, 64, 72));
    gc.DrawRectangle(4, 20, 30, 22);
    Fill(gc, *wxWHITE);
    qvx::common::DrawPolygon(gc, {{4, 12}, {33, 6}, {35, 13}, {6, 19}});
    Pen(gc, kInk, 3);
    for (int i = 0; i < 3; ++i)
        gc.StrokeLine(10 + i * 8, 17, 14 + i * 8, 9);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    Pen(gc, kGreen, 3);
    wxGraphicsPath loop = gc.CreatePath();
    // Clockwise from 1.1 pi to 0.6 pi passes through zero and covers 1.5 pi, so a quarter of the
    // circle stays open; the arrow head below sits near the start of the arc.
    loop.AddArc(38, 34, 7, M_PI * 1.1, M_PI * 0.6, true);
    gc.StrokePath(loop);
    Fill(gc, kGreen);
    Pen(gc, kGreen, 1);
    qvx::common::DrawPolygon(gc, {{32, 24}, {38, 27}, {31, 30}});
}

// A spanner crossed with a screwdriver.
void DrawGeneral(wxGraphicsContext& gc)
{
    // The shift and turns below apply to everything drawn later, so they are bracketed by
    // PushState and PopState.
    gc.PushState();
    // With the origin at the picture's centre, both tools turn about the point where they cross.
    gc.Translate(24, 24);
    gc.Rotate(M_PI / 4);
    Pen(gc, kInk, 1.5);
    Fill(gc, kGrey);
    gc.DrawRectangle(-3.5, -12, 7, 30);
    gc.DrawEllipse(-9, -22, 18, 16);
    Fill(gc, wxColour(0, 0, 0, 0));
    gc.SetPen(*wxTRANSPARENT_PEN);
    // In source mode the transparent fill replaces the pixels beneath and so cuts the jaw out of
    // the spanner's head; blended normally it would change nothing. The pen is off so that the
    // notch gets no outline.
    gc.SetCompositionMode(wxCOMPOSITION_SOURCE);
    gc.DrawRectangle(-3.5, -23, 7, 9);
    gc.SetCompositionMode(wxCOMPOSITION_OVER);
    // This turn adds to the earlier one: pi/4 - pi/2 = -pi/4, which puts the screwdriver at a
    // right angle to the spanner.
    gc.Rotate(-M_PI / 2);
    Pen(gc, kInk, 1.5);
    Fill(gc, kGrey);
    gc.DrawRectangle(-1.5, -20, 3, 22);
    Fill(gc, wxColour(220, 60, 50));
    gc.DrawRoundedRectangle(-4.5, 2, 9, 18, 3);
    gc.PopState();
}

// A tree of three nodes standing on a box.
void DrawWiring(wxGraphicsContext& gc)
{
    Pen(gc, kInk, 2.5);
    gc.StrokeLine(24, 10, 24, 20);
    gc.StrokeLine(10, 20, 38, 20);
    gc.StrokeLine(10, 20, 10, 28);
    gc.StrokeLine(24, 20, 24, 28);
    gc.StrokeLine(38, 20, 38, 28);
    Pen(gc, kInk, 1.5);
    Fill(gc, kBlue);
    gc.DrawEllipse(19, 3, 10, 10);
    Fill(gc, kLightGrey);
    gc.DrawRectangle(3, 28, 42, 16);
    Fill(gc, kGreen);
    for (double x : {10.0, 24.0, 38.0})
        gc.DrawEllipse(x - 3, 33, 6, 6);
}

// A disk drive with a green arrow pointing down into it.
void DrawAutosave(wxGraphicsContext& gc)
{
    Pen(gc, kInk, 1.5);
    Fill(gc, kLightGrey);
    gc.DrawRoundedRectangle(4, 30, 40, 14, 3);
    Fill(gc, kGreen);
    gc.DrawEllipse(36, 35, 4, 4);
    Pen(gc, kGrey, 1.5);
    gc.StrokeLine(9, 37, 28, 37);
    Pen(gc, wxColour(20, 110, 40), 1.5);
    Fill(gc, kGreen);
    qvx::common::DrawPolygon(gc, {{19, 3}, {29, 3}, {29, 15}, {36, 15}, {24, 28}, {12, 15}, {19, 15}});
}

// Draws a gear around (cx, cy) with outer radius r. The circle is split into two sectors per
// tooth: even ones run at r, odd ones at 0.78 r. With r = 15 and 8 teeth that makes 16 sectors of
// 22.5 degrees, alternating between radius 15 and 11.7.
void Gear(wxGraphicsContext& gc, double cx, double cy, double r, int teeth, const wxColour& colour)
{
    Pen(gc, kInk, 1.2);
    Fill(gc, colour);
    wxGraphicsPath path = gc.CreatePath();
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = M_PI * i / teeth;
        const double a1 = M_PI * (i + 1) / teeth;
        const double radius = i % 2 == 0 ? r : r * 0.78;
        const wxPoint2DDouble p0(cx + radius * std::cos(a0), cy + radius * std::sin(a0));
        const wxPoint2DDouble p1(cx + radius * std::cos(a1), cy + radius * std::sin(a1));
        if (i == 0)
            path.MoveToPoint(p0);
        else
            path.AddLineToPoint(p0);
        // The next sector starts at this same angle with the other radius, so the line joining
        // them is a radial tooth flank.
        path.AddLineToPoint(p1);
    }
    path.CloseSubpath();
    // The circle lies in the same path as the outline, and the odd-even rule then leaves it
    // unfilled as the axle hole.
    path.AddCircle(cx, cy, r * 0.3);
    gc.DrawPath(path, wxODDEVEN_RULE);
}

// Two gears in mesh.
void DrawTuning(wxGraphicsContext& gc)
{
    // The centres are about 22.6 apart, less than the radii's sum of 26, so the teeth overlap and
    // the gear drawn second lies on top.
    Gear(gc, 18, 18, 15, 8, kGrey);
    Gear(gc, 34, 34, 11, 6, kLightBlue);
}

} // namespace

wxBitmap GetAnalyzerBitmap(int index)
{
    using Painter = void (*)(wxGraphicsContext&);
    // The position in this table is the picture's public index, so reordering it changes what
    // callers get. A count larger than the list would leave null painters at the end.
    static constexpr Painter painters[AnalyzerBitmapCount] = {DrawTransmission, DrawSignals,  DrawRecord, DrawGeneral,
                                                              DrawWiring,       DrawAutosave, DrawTuning};
    if (index < 0 || index >= AnalyzerBitmapCount)
        return wxNullBitmap;
    return qvx::common::DrawTransparentBitmap(wxSize(AnalyzerBitmapSize, AnalyzerBitmapSize), painters[index]);
}

} // namespace qvx::app
