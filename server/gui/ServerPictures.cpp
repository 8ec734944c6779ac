/*
 * Draws the tool bar and status panel pictures as vector graphics on transparent bitmaps. Each
 * picture function fixes a size and hands a drawing function to DrawTransparentBitmap, which calls
 * it with a graphics context. Small helpers choose the colours from the look and the command, and
 * draw the shared shapes. The coordinates are written for the fixed sizes, so a new size needs new
 * numbers. No state is kept here between calls.
 */
#include "server/gui/ServerPictures.h"

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "server/core/MenuRules.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/pen.h>

#include <cmath>

namespace qvx::server {

namespace {

using common::DrawTransparentBitmap;

const wxColour kPanelBody(223, 227, 199);
const wxColour kPanelEdge(105, 105, 105);

// Hover falls to the default and gets the normal ink; where a picture shows hovering, it does so
// with its background or fill.
wxColour Ink(ToolLook look)
{
    switch (look) {
        case ToolLook::Disabled: return wxColour(170, 170, 170);
        case ToolLook::Pressed: return wxColour(20, 30, 50);
        default: return wxColour(50, 60, 80);
    }
}

// Sets the pen only. The brush stays as it was, so set it before drawing a closed shape.
void Pen(wxGraphicsContext& gc, const wxColour& colour, double width)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
}

// The rounded key a record button is drawn on; pressed keys sit lower and darker.
void Key(wxGraphicsContext& gc, const wxSize& size, ToolLook look)
{
    const bool pressed = look == ToolLook::Pressed;
    Pen(gc, pressed ? wxColour(90, 100, 120) : wxColour(150, 156, 166), 1.0);
    gc.SetBrush(wxBrush(pressed ? wxColour(196, 204, 216) : wxColour(244, 246, 250)));
    // A start key (46 x 30) is 43 x 26, from y 1.5 to 27.5; pressed it moves down by one to 2.5 to
    // 28.5 and still fits the bitmap.
    gc.DrawRoundedRectangle(1.5, pressed ? 2.5 : 1.5, size.x - 3, size.y - 4, 5);
}

wxColour Signal(int command, ToolLook look)
{
    // Tested before the command, so that every disabled symbol is the same grey.
    if (look == ToolLook::Disabled)
        return wxColour(185, 185, 185);
    switch (command) {
        case kCmdStart: return wxColour(200, 30, 30); // the red record dot
        case kCmdPause: return wxColour(220, 160, 20);
        default: return wxColour(60, 70, 90);
    }
}

// The glyph coordinates stay within x 10 to 40 and y 5 to 23 of the 50 x 40 picture; ViewPicture
// writes the label below them.
void DrawViewGlyph(wxGraphicsContext& gc, int command, const wxColour& ink)
{
    Pen(gc, ink, 1.6);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    switch (command) {
        case kCmdLinestate:
            // Three lamps at x = 12, 21 and 30, the middle one green and the outer ones red.
            for (int i = 0; i < 3; ++i) {
                gc.SetBrush(wxBrush(i == 1 ? wxColour(40, 170, 70) : wxColour(210, 40, 40)));
                gc.DrawEllipse(12 + i * 9, 8, 7, 7);
            }
            break;
        case kCmdDataMonitor:
            gc.DrawRectangle(13, 5, 24, 18);
            for (int row = 0; row < 3; ++row)
                gc.StrokeLine(16, 10 + row * 5, 34, 10 + row * 5);
            break;
        case kCmdEventMonitor:
            for (int row = 0; row < 4; ++row) {
                gc.StrokeLine(13, 7 + row * 5, 17, 7 + row * 5);
                gc.StrokeLine(20, 7 + row * 5, 37, 7 + row * 5);
            }
            break;
        case kCmdProtocolView: {
            gc.DrawRoundedRectangle(11, 6, 12, 14, 2);
            gc.DrawRoundedRectangle(27, 6, 12, 14, 2);
            gc.StrokeLine(23, 13, 27, 13);
            break;
        }
        case kCmdSignalView: {
            wxGraphicsPath path = gc.CreatePath();
            path.MoveToPoint(10, 20);
            // Read in pairs with ys: from (10, 20) right to 15, up to 8, along to 21, down to 20,
            // and once more from 27 to 34. As y grows downwards, 8 is the high level. Both arrays
            // must keep as many entries as the loop takes.
            const int xs[] = {15, 15, 21, 21, 27, 27, 34, 34, 40};
            const int ys[] = {20, 8, 8, 20, 20, 8, 8, 20, 20};
            for (int i = 0; i < 9; ++i)
                path.AddLineToPoint(xs[i], ys[i]);
            gc.StrokePath(path);
            break;
        }
        default: // the switch matrix
            // Each circle is centred on its line: for i = 1 it spans y 12 to 16 and the line is at
            // 14. The circles step 8 to the right, which makes a diagonal.
            for (int i = 0; i < 3; ++i) {
                gc.StrokeLine(12, 8 + i * 6, 38, 8 + i * 6);
                gc.DrawEllipse(14 + i * 8, 6 + i * 6, 4, 4);
            }
            break;
    }
}

} // namespace

wxString ViewButtonLabel(int command)
{
    switch (command) {
        case kCmdLinestate: return _("Lines");
        case kCmdDataMonitor: return _("Data");
        case kCmdEventMonitor: return _("Events");
        case kCmdProtocolView: return _("Protocol");
        case kCmdSignalView: return _("Signals");
        default: return _("Switch");
    }
}

wxFont ViewButtonLabelFont()
{
    return wxFont(7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

wxBitmap QuitPicture(ToolLook look)
{
    return DrawTransparentBitmap(wxSize(32, 32), [look](wxGraphicsContext& gc) {
        const wxColour ink = Ink(look);
        Pen(gc, ink, 2.0);
        gc.SetBrush(wxBrush(look == ToolLook::Disabled ? wxColour(230, 230, 230) : wxColour(236, 240, 246)));
        gc.DrawRoundedRectangle(5, 4, 15, 24, 2); // the door
        // The arrow is red except in the disabled look, where it takes the grey of the door's
        // outline.
        Pen(gc, look == ToolLook::Disabled ? ink : wxColour(200, 40, 40), 2.5);
        gc.StrokeLine(14, 16, 28, 16); // the arrow out
        gc.StrokeLine(23, 11, 28, 16);
        gc.StrokeLine(23, 21, 28, 16);
    });
}

wxBitmap RecordPicture(int command, ToolLook look)
{
    // These widths repeat the button sizes given in BuildToolbar, so change both together.
    const int width = command == kCmdStart ? 46 : command == kCmdPause ? 47 : 45;
    const wxSize size(width, 30);
    return DrawTransparentBitmap(size, [=](wxGraphicsContext& gc) {
        Key(gc, size, look);
        const double cx = width / 2.0;
        // One pixel lower when pressed, the same step that Key makes, so the symbol moves with its
        // key.
        const double cy = look == ToolLook::Pressed ? 16 : 15;
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(Signal(command, look)));
        if (command == kCmdStart) {
            gc.DrawEllipse(cx - 7, cy - 7, 14, 14);
        } else if (command == kCmdPause) {
            // With width 47 the centre is 23.5: the bars cover 16.5 to 21.5 and 25.5 to 30.5,
            // leaving a gap of 4.
            gc.DrawRectangle(cx - 7, cy - 7, 5, 14);
            gc.DrawRectangle(cx + 2, cy - 7, 5, 14);
        } else {
            gc.DrawRectangle(cx - 6.5, cy - 6.5, 13, 13);
        }
    });
}

wxBitmap PreferencesPicture(ToolLook look)
{
    return DrawTransparentBitmap(wxSize(28, 28), [look](wxGraphicsContext& gc) {
        const wxColour ink = Ink(look);
        Pen(gc, ink, 3.0);
        // Eight teeth, 45 degrees apart, from radius 7 to 11. They come before the wheel, whose
        // radius of 7.5 then covers their inner ends.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            gc.StrokeLine(14 + 7 * std::cos(a), 14 + 7 * std::sin(a), 14 + 11 * std::cos(a), 14 + 11 * std::sin(a));
        }
        Pen(gc, ink, 2.0);
        gc.SetBrush(wxBrush(look == ToolLook::Hover ? wxColour(200, 214, 236) : wxColour(230, 234, 240)));
        gc.DrawEllipse(6.5, 6.5, 15, 15);
        gc.DrawEllipse(11, 11, 6, 6);
    });
}

wxBitmap ViewPicture(int command, ToolLook look)
{
    return DrawTransparentBitmap(wxSize(50, 40), [=](wxGraphicsContext& gc) {
        const wxColour ink = Ink(look);
        // Only these two looks get a backing; normal and disabled leave the tool bar visible
        // behind the glyph.
        if (look == ToolLook::Hover || look == ToolLook::Pressed) {
            Pen(gc, wxColour(150, 160, 180), 1.0);
            gc.SetBrush(wxBrush(look == ToolLook::Pressed ? wxColour(200, 208, 222) : wxColour(236, 240, 248)));
            gc.DrawRoundedRectangle(1.5, 1.5, 47, 37, 4);
        }
        DrawViewGlyph(gc, command, ink);
        // The font must be set before the text is measured, as the extent depends on it.
        gc.SetFont(ViewButtonLabelFont(), ink);
        const wxString name = ViewButtonLabel(command);
        double w = 0, h = 0;
        gc.GetTextExtent(name, &w, &h);
        // Centred, with its bottom at y = 38: a label 30 wide and 11 high starts at (10, 27). One
        // wider than 50 gets a negative x and is cut off at both ends.
        gc.DrawText(name, (50 - w) / 2, 38 - h);
    });
}

wxBitmap PanelCap(bool left)
{
    // The left cap's shape runs from 0.5 to 16.5 and leaves the bitmap on the right; the right
    // cap's runs from -8.5 to 7.5. The open side so always faces the panel's middle.
    return DrawTransparentBitmap(wxSize(8, 48), [left](wxGraphicsContext& gc) {
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kPanelEdge).Width(1.0)));
        gc.SetBrush(wxBrush(kPanelBody));
        // Half of a rounded rectangle 16 wide, the rest outside the bitmap.
        gc.DrawRoundedRectangle(left ? 0.5 : -8.5, 0.5, 16, 47, 7);
    });
}

wxBitmap SpinnerFrame(int frame)
{
    return DrawTransparentBitmap(wxSize(16, 16), [frame](wxGraphicsContext& gc) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        for (int i = 0; i < 8; ++i) {
            // The quarter turn back puts dot 0 at the top; the dots then go clockwise, since y
            // grows downwards, with dot 2 at the right.
            const double a = i * M_PI / 4 - M_PI / 2;
            // The mask lets the caller count on without wrapping: frame 9 darkens dot 1, just as
            // frame 1 does.
            const bool dark = i == (frame & 7);
            gc.SetBrush(wxBrush(dark ? wxColour(40, 40, 40) : wxColour(150, 150, 140)));
            const double r = dark ? 2.2 : 1.6;
            gc.DrawEllipse(8 + 5.5 * std::cos(a) - r, 8 + 5.5 * std::sin(a) - r, 2 * r, 2 * r);
        }
    });
}

wxBitmap StillSpinner()
{
    return DrawTransparentBitmap(wxSize(16, 16), [](wxGraphicsContext& gc) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(165, 165, 160)));
        // The same ring as in SpinnerFrame, with no dot standing out; as all are alike, the
        // starting angle does not matter.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            gc.DrawEllipse(8 + 5.5 * std::cos(a) - 1.6, 8 + 5.5 * std::sin(a) - 1.6, 3.2, 3.2);
        }
    });
}

} // namespace qvx::server
