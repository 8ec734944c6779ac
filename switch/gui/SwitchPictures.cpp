/*
 * Draws the editor's toolbar and palette pictures as vector shapes on transparent bitmaps, so no
 * image files are needed. Both functions pick the shape by id inside a drawing callback; an id
 * without a case yields a picture with nothing on it. Tool pictures are laid out from the
 * requested size, while palette pictures use a fixed square design that is first moved, and for
 * some items shrunk, into a low strip.
 */
#include "switch/gui/SwitchPictures.h"

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "libqvxcommon/gui/DrawnShapes.h"
#include "switch/core/PaletteRules.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

namespace qvx::app::sw {

using qvx::common::DrawPolygon;
using qvx::common::StrokePolyline;

// Most coordinates are offsets from the centre or the edges, so the shapes follow the size. A
// disabled picture has the same shapes in grey.
wxBitmap ToolPicture(int toolId, const wxSize& size, bool enabled)
{
    const wxColour ink = enabled ? wxColour(40, 40, 40) : wxColour(150, 150, 150);
    const wxColour accent = enabled ? wxColour(224, 64, 0) : wxColour(170, 170, 170);
    return qvx::common::DrawTransparentBitmap(size, [=](wxGraphicsContext& gc) {
        const double w = size.x;
        const double h = size.y;
        gc.SetPen(wxPen(ink, 1));
        switch (toolId) {
            case 6034: // edit: an arrow pointer
                gc.SetBrush(wxBrush(enabled ? *wxWHITE : wxColour(220, 220, 220)));
                // At 24 x 24 the tip lies at (8, 3) and the left edge runs down to (8, 19); the
                // other points form the notch and the tail.
                DrawPolygon(gc,
                            {{w / 2 - 4, 3},
                             {w / 2 - 4, h - 5},
                             {w / 2 - 1, h - 8},
                             {w / 2 + 2, h - 3},
                             {w / 2 + 4, h - 4},
                             {w / 2 + 1, h - 9},
                             {w / 2 + 5, h - 9}});
                break;
            case 6035: // draw lines: a wire with a bend
                gc.SetPen(wxPen(accent, 2));
                StrokePolyline(gc, {{4, h - 5}, {w / 2, h - 5}, {w / 2, 5}, {w - 4, 5}});
                gc.SetBrush(wxBrush(ink));
                // The square is centred on the lower bend: at 24 x 24 the bend is (12, 19) and the
                // square starts at (10, 17) with a side of 4.
                gc.DrawRectangle(w / 2 - 2, h - 7, 4, 4);
                break;
            case 6036: // execute: a lightning flash
                gc.SetBrush(wxBrush(enabled ? wxColour(255, 200, 0) : wxColour(200, 200, 200)));
                DrawPolygon(gc,
                            {{w / 2 + 3, 2},
                             {w / 2 - 5, h / 2 + 1},
                             {w / 2, h / 2 + 1},
                             {w / 2 - 3, h - 2},
                             {w / 2 + 5, h / 2 - 2},
                             {w / 2, h / 2 - 2}});
                break;
            case 5111: // factory circuit: straight 1:1 lines
                gc.SetPen(wxPen(accent, 1));
                // The lines lie at y = 4.5, 8.5, 12.5 and 16.5. The half pixel centres the thin
                // pen on a pixel row, which keeps the lines sharp. Their spacing does not depend
                // on the height.
                for (int i = 0; i < 4; ++i)
                    StrokePolyline(gc, {{4, 4.5 + i * 4}, {w - 4, 4.5 + i * 4}});
                gc.SetPen(wxPen(ink, 1));
                // Without a fill, the lines drawn before stay visible inside the frame.
                gc.SetBrush(*wxTRANSPARENT_BRUSH);
                gc.DrawRectangle(w / 2 - 4, 2, 8, h - 4);
                break;
            default: break;
        }
    });
}

wxBitmap PalettePicture(int itemId)
{
    const bool small = itemId == palette::kText || itemId == palette::kInverter;
    const int n = small ? 32 : 48;
    // Drawn on an n x n design, shown in a strip of kPalettePictureHeight pixels, so the eleven
    // items fit the default window: each design is moved (and the tall ones made
    // smaller) so that its shape sits in the middle of the strip.
    return qvx::common::DrawTransparentBitmap(wxSize(n, kPalettePictureHeight), [=](wxGraphicsContext& gc) {
        const double m = n / 2.0;
        const double middle = kPalettePictureHeight / 2.0;
        switch (itemId) {
            case palette::kDataIn:
            case palette::kDataOut: {
                // The offsets keep the design's centre in place: with n = 48, m is 24 and x moves
                // by 24 * 0.4 = 9.6, so 24 maps to 9.6 + 14.4 = 24. The box, 36 high, shrinks to
                // 21.6. Translating before scaling keeps the offset in strip pixels.
                const double k = 0.6;
                gc.Translate(m * (1 - k), middle - m * k);
                gc.Scale(k, k);
                break;
            }
            case palette::kSwitch:
            case palette::kKey: {
                // The shape reaches from m - 10 to m + 18, so its middle is m + 4 and not m. With
                // m = 24 that is 14 to 42 around 28, and the height of 28 shrinks to 22.4.
                const double k = 0.8;
                gc.Translate(m * (1 - k), middle - (m + 4) * k);
                gc.Scale(k, k);
                break;
            }
            // Moves row m of the design to the middle of the strip at full size.
            default: gc.Translate(0, middle - m); break;
        }
        // Defaults for the cases below. The inverter and the mark under the switch and key are
        // filled with this brush; other cases set their own.
        gc.SetPen(wxPen(wxColour(40, 40, 40), 1));
        gc.SetBrush(wxBrush(wxColour(255, 255, 224)));
        gc.SetFont(wxFont(wxFontInfo(small ? 8 : 9).Family(wxFONTFAMILY_SWISS).Bold()), wxColour(40, 40, 40));
        switch (itemId) {
            case palette::kInput:
                gc.SetBrush(wxBrush(wxColour(128, 128, 255)));
                DrawPolygon(gc, {{4, m - 8}, {30, m - 8}, {38, m}, {30, m + 8}, {4, m + 8}});
                StrokePolyline(gc, {{38, m}, {46, m}});
                break;
            case palette::kOutput:
                gc.SetBrush(wxBrush(wxColour(255, 255, 128)));
                StrokePolyline(gc, {{2, m}, {10, m}});
                DrawPolygon(gc, {{10, m}, {18, m - 8}, {44, m - 8}, {44, m + 8}, {18, m + 8}});
                break;
            case palette::kDataIn:
            case palette::kDataOut:
                gc.SetBrush(wxBrush(itemId == palette::kDataIn ? wxColour(255, 190, 110) : wxColour(235, 235, 235)));
                gc.DrawRoundedRectangle(6, 6, 36, 36, 4);
                gc.SetBrush(wxBrush(wxColour(40, 40, 40)));
                // Both arrows have the same form, the outgoing one 12 further right. In the box
                // from 6 to 42, the incoming arrow starts 2 inside the left edge and the outgoing
                // one ends 2 before the right edge.
                if (itemId == palette::kDataOut)
                    DrawPolygon(gc, {{20, 20}, {32, 20}, {32, 15}, {40, 24}, {32, 33}, {32, 28}, {20, 28}});
                else
                    DrawPolygon(gc, {{8, 20}, {20, 20}, {20, 15}, {28, 24}, {20, 33}, {20, 28}, {8, 28}});
                break;
            case palette::kSwitch:
            case palette::kKey:
                gc.SetPen(wxPen(wxColour(40, 40, 40), 2));
                // The lever runs from (16, m) to the upper contact; the lower contact stays
                // unconnected.
                StrokePolyline(gc, {{4, m}, {16, m}, {34, m - 10}});
                StrokePolyline(gc, {{34, m - 10}, {44, m - 10}});
                StrokePolyline(gc, {{34, m + 10}, {44, m + 10}});
                gc.SetPen(wxPen(wxColour(40, 40, 40), 1));
                // The mark below the lever tells the two apart: a circle for the key, a square for
                // the switch. It ends at m + 18, the lower limit used for the shift above.
                if (itemId == palette::kKey)
                    gc.DrawEllipse(m - 4, m + 10, 8, 8);
                else
                    gc.DrawRectangle(m - 4, m + 10, 8, 8);
                break;
            case palette::kText: gc.DrawText("Abc", 3, m - 7); break;
            case palette::kInverter:
                StrokePolyline(gc, {{2, m}, {8, m}});
                DrawPolygon(gc, {{8, m - 10}, {24, m}, {8, m + 10}});
                StrokePolyline(gc, {{24, m}, {30, m}});
                break;
            case palette::kHigh:
            case palette::kLow:
            case palette::kOff: {
                // Only three ids reach this case, so the last branch of both selections stands for
                // kOff. The outline is the one of kInput; fill and label make the difference.
                const wxColour fill = itemId == palette::kHigh
                    ? wxColour(255, 179, 161)
                    : (itemId == palette::kLow ? wxColour(127, 254, 127) : wxColour(255, 255, 224));
                gc.SetBrush(wxBrush(fill));
                DrawPolygon(gc, {{4, m - 8}, {30, m - 8}, {38, m}, {30, m + 8}, {4, m + 8}});
                StrokePolyline(gc, {{38, m}, {46, m}});
                const char* label = itemId == palette::kHigh ? "+5V" : (itemId == palette::kLow ? "-5V" : "Off");
                gc.DrawText(label, 6, m - 7);
                break;
            }
            default: break;
        }
    });
}

} // namespace qvx::app::sw
