/*
 * Paints the settings page pictures with vector calls in a 48 x 48 coordinate space.
 * SignalSettingsPageBitmap picks a painter by index and hands it to DrawTransparentBitmap. The
 * painters share Paper for the ruled sheet and Wave for the traces, and both set the pen through
 * Pen. Later shapes cover earlier ones, so the order of calls is part of each picture.
 */
#include "libqvxcommon/gui/SignalPageBitmap.h"

#include "libqvxcommon/gui/DrawnBitmap.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <iterator>

namespace qvx::app::signal {

namespace {

const wxColour kInk(40, 52, 72);
const wxColour kPaper(255, 255, 192);
const wxColour kGrid(200, 200, 190);

// Flat caps end a line exactly at its coordinates, and mitred joins keep the corners of the waves
// square.
void Pen(wxGraphicsContext& gc, const wxColour& colour, double width)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_BUTT).Join(wxJOIN_MITER)));
}

void Paper(wxGraphicsContext& gc, double top, double height)
{
    Pen(gc, kInk, 1.5);
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawRectangle(3, top, 42, height);
    Pen(gc, kGrid, 1);
    // Grid lines fall at 13.5, 23.5, 33.5 and 43.5; they start and end 1 inside the sheet so as
    // not to cross its outline.
    for (double x = 13.5; x < 45; x += 10)
        gc.StrokeLine(x, top + 1, x, top + height - 1);
}

// A square wave from x 6 to 42 between the levels `high` and `low`, which
// changes at the given x positions.
void Wave(wxGraphicsContext& gc, const wxColour& colour, double high, double low, std::initializer_list<double> edges)
{
    Pen(gc, colour, 2.5);
    wxGraphicsPath path = gc.CreatePath();
    double level = low;
    path.MoveToPoint(6, level);
    for (double x : edges) {
        path.AddLineToPoint(x, level);
        // With edges 10, 18, 24 and 34 the trace rises at 10, falls at 18, rises at 24 and falls
        // at 34. An even number of edges ends on the low level it began with. Since y grows
        // downwards, `high` is the smaller number.
        level = level == low ? high : low;
        path.AddLineToPoint(x, level);
    }
    path.AddLineToPoint(42, level);
    gc.StrokePath(path);
}

// A ruler with ticks, a trace and two cursor lines with their handles.
void DrawView(wxGraphicsContext& gc)
{
    Pen(gc, kInk, 1.5);
    gc.SetBrush(wxBrush(wxColour(222, 226, 232)));
    gc.DrawRectangle(3, 4, 42, 9);
    Pen(gc, kInk, 1);
    for (double x = 7.5; x < 44; x += 6)
        gc.StrokeLine(x, 9, x, 13);
    Paper(gc, 15, 29);
    Wave(gc, wxColour(52, 82, 255), 21, 37, {10, 18, 24, 34});
    // The cursors come last so that they lie over the trace. Each line starts at 13, the ruler's
    // lower edge, below the handle's tip at 9.
    for (double x : {15.0, 31.0}) {
        Pen(gc, wxColour(220, 40, 40), 1.5);
        gc.StrokeLine(x, 13, x, 43);
        gc.SetBrush(wxBrush(wxColour(220, 40, 40)));
        wxGraphicsPath handle = gc.CreatePath();
        handle.MoveToPoint(x - 4, 3);
        handle.AddLineToPoint(x + 4, 3);
        handle.AddLineToPoint(x, 9);
        handle.CloseSubpath();
        gc.DrawPath(handle);
    }
}

// Three panes of colour that overlap, each half transparent.
void DrawEffects(wxGraphicsContext& gc)
{
    const wxColour panes[] = {wxColour(255, 0, 0, 128), wxColour(55, 189, 3, 128), wxColour(52, 82, 255, 128)};
    const double origins[][2] = {{4, 4}, {16, 12}, {10, 22}};
    // Each pane blends with those already drawn, so a changed order would change the mixed
    // colours.
    for (std::size_t i = 0; i < std::size(panes); ++i) {
        Pen(gc, kInk, 1.5);
        gc.SetBrush(wxBrush(panes[i]));
        gc.DrawRoundedRectangle(origins[i][0], origins[i][1], 26, 22, 3);
    }
}

// Three traces in the colours of the classic theme on the paper.
void DrawSignals(wxGraphicsContext& gc)
{
    Paper(gc, 3, 42);
    Wave(gc, wxColour(255, 0, 0), 7, 15, {10, 18, 26, 30});
    Wave(gc, wxColour(52, 82, 255), 20, 28, {14, 22, 34, 38});
    Wave(gc, wxColour(55, 189, 3), 33, 41, {8, 20, 28, 36});
}

} // namespace

wxBitmap SignalSettingsPageBitmap(int kind)
{
    using Painter = void (*)(wxGraphicsContext&);
    static constexpr Painter painters[] = {DrawView, DrawEffects, DrawSignals};
    // The table's size sets the valid range, so a painter added at its end becomes the next kind.
    if (kind < 0 || kind >= static_cast<int>(std::size(painters)))
        return wxNullBitmap;
    return qvx::common::DrawTransparentBitmap(wxSize(kSignalPageBitmapSize, kSignalPageBitmapSize), painters[kind]);
}

} // namespace qvx::app::signal
