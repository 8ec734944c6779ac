/*
 * Draws the editor's tool bar and settings page pictures with vector strokes instead of loading
 * image files. The two public functions each pass a drawing callback to DrawTransparentBitmap, and
 * the callback picks the shapes by number. Tool pictures use coordinates for a 24 by 24 bitmap,
 * page pictures for 48 by 48. Pen and brush stay set in the graphics context between calls, so
 * each shape relies on what was set last, and later shapes cover earlier ones.
 */
#include "editor/gui/EditorPictures.h"

#include "viewer/frame/gui/ToolPictures.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <cmath>

namespace qvx::editor {

namespace {

const wxColour kInk(60, 64, 72);
const wxColour kPaper(250, 250, 246);
const wxColour kAccent(30, 110, 200);

void SetPen(wxGraphicsContext& gc, const wxColour& colour, double width)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(colour).Width(width)));
}

// Leaves the thin grey pen and the paper brush set, so a caller that draws on top has to choose
// its own pen first. The text lines fall at y = 7, 10, 13 and 16; 19 is excluded by the loop's
// bound.
void Page(wxGraphicsContext& gc)
{
    SetPen(gc, kInk, 1.5);
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawRectangle(5, 2, 14, 19);
    SetPen(gc, wxColour(170, 170, 170), 1);
    for (double y = 7; y < 19; y += 3)
        gc.StrokeLine(8, y, 16, y);
}

// A half circle over the top with the head at the left end (back) or the right.
void Arrow(wxGraphicsContext& gc, bool back)
{
    SetPen(gc, kAccent, 2.5);
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxGraphicsPath path = gc.CreatePath();
    // With y growing downwards, clockwise from pi to 2 pi passes over the top: from (5, 15)
    // through (12, 8) to (19, 15).
    path.AddArc(12, 15, 7, M_PI, 2 * M_PI, true);
    gc.StrokePath(path);
    // These are the two ends of the arc, centre 12 minus or plus radius 7. Both strokes of the
    // head start there and rise to y = 11, so the tip points down.
    const double x = back ? 5 : 19;
    gc.StrokeLine(x, 15, x - 3, 11);
    gc.StrokeLine(x, 15, x + 3, 11);
}

// The case numbers repeat the values of AppFrame::Command from kNew to kColour. A command
// renumbered there has to be renumbered here too, otherwise its picture is lost or swapped. An id
// without a case draws nothing.
void Glyph(wxGraphicsContext& gc, int id)
{
    switch (id) {
        case 10000: // new: a page with a plus
            Page(gc);
            SetPen(gc, wxColour(30, 150, 60), 3);
            gc.StrokeLine(17, 13, 17, 23);
            gc.StrokeLine(12, 18, 22, 18);
            break;
        case 10001: // open: a folder
            SetPen(gc, kInk, 1.5);
            gc.SetBrush(wxBrush(wxColour(240, 200, 90)));
            gc.DrawRectangle(2, 7, 20, 14);
            gc.DrawRectangle(2, 4, 8, 4);
            break;
        case 10002: // save: a disk
        case 10003: // save as: a disk with a pen
            SetPen(gc, kInk, 1.5);
            gc.SetBrush(wxBrush(kAccent));
            gc.DrawRectangle(3, 3, 18, 18);
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRectangle(7, 3, 10, 7);
            gc.DrawRectangle(6, 14, 12, 7);
            if (id == 10003) {
                SetPen(gc, wxColour(200, 60, 40), 3);
                gc.StrokeLine(13, 22, 22, 13);
            }
            break;
        case 10004: // undo
        case 10005: // redo
            Arrow(gc, id == 10004);
            break;
        case 10006: // cut: scissors
            SetPen(gc, kInk, 2);
            gc.SetBrush(*wxTRANSPARENT_BRUSH);
            gc.DrawEllipse(3, 14, 7, 7);
            gc.DrawEllipse(14, 14, 7, 7);
            // The blades run from the inner side of each ring to the opposite upper side and cross
            // at (12, 11).
            gc.StrokeLine(9, 15, 18, 3);
            gc.StrokeLine(15, 15, 6, 3);
            break;
        case 10007: // copy: two pages
            SetPen(gc, kInk, 1.5);
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRectangle(3, 3, 12, 14);
            // Drawn second so that its fill hides the lower right corner of the first page, which
            // makes it lie in front.
            gc.DrawRectangle(9, 8, 12, 14);
            break;
        case 10008: // paste: a board with a page
            SetPen(gc, kInk, 1.5);
            gc.SetBrush(wxBrush(wxColour(190, 140, 80)));
            gc.DrawRectangle(4, 3, 16, 19);
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRectangle(8, 8, 10, 12);
            break;
        case 10009: // find: a lens
        case 10010: // replace: a lens and two arrows
            SetPen(gc, kInk, 2.5);
            gc.SetBrush(wxBrush(wxColour(200, 225, 250)));
            gc.DrawEllipse(3, 3, 12, 12);
            gc.StrokeLine(13, 13, 21, 21);
            if (id == 10010) {
                SetPen(gc, wxColour(200, 60, 40), 2);
                gc.StrokeLine(16, 4, 22, 4);
                gc.StrokeLine(16, 9, 22, 9);
            }
            break;
        case 10011: // fold: boxed minus and plus
            SetPen(gc, kInk, 1.5);
            gc.SetBrush(wxBrush(kPaper));
            gc.DrawRectangle(3, 3, 9, 9);
            gc.DrawRectangle(12, 12, 9, 9);
            gc.StrokeLine(5, 7.5, 10, 7.5);
            gc.StrokeLine(14, 16.5, 19, 16.5);
            gc.StrokeLine(16.5, 14, 16.5, 19);
            // Joins the boxes like a tree line: down from the middle of the first box's lower
            // edge, then right to the middle of the second box's left edge.
            gc.StrokeLine(7.5, 12, 7.5, 16.5);
            gc.StrokeLine(7.5, 16.5, 12, 16.5);
            break;
        case 10012: { // colour: three swatches
            const wxColour swatches[] = {wxColour(220, 50, 50), wxColour(50, 170, 70), wxColour(50, 90, 220)};
            for (int i = 0; i < 3; ++i) {
                SetPen(gc, kInk, 1);
                gc.SetBrush(wxBrush(swatches[i]));
                // The circles start at x = 2, 8 and 14 and are 10 wide, so neighbours overlap by 4
                // and the last ends at the right edge, 24. The middle one sits 4 lower.
                gc.DrawEllipse(2 + i * 6, 6 + (i % 2) * 4, 10, 10);
            }
            break;
        }
        default: break;
    }
}

void PagePicture(wxGraphicsContext& gc, int page)
{
    switch (page) {
        case 0: { // a pencil, lying from bottom left to top right
            wxGraphicsPath body = gc.CreatePath();
            body.MoveToPoint(10, 32);
            body.AddLineToPoint(32, 10);
            body.AddLineToPoint(38, 16);
            body.AddLineToPoint(16, 38);
            body.CloseSubpath();
            SetPen(gc, kInk, 1.5);
            gc.SetBrush(wxBrush(wxColour(240, 190, 60)));
            gc.DrawPath(body);
            // The tip shares the body's corners (10, 32) and (16, 38), and the end piece further
            // down shares (32, 10) and (38, 16). Moving one of these points means moving it in
            // both paths, or a gap opens in the pencil.
            wxGraphicsPath tip = gc.CreatePath();
            tip.MoveToPoint(10, 32);
            tip.AddLineToPoint(16, 38);
            tip.AddLineToPoint(7, 41);
            tip.CloseSubpath();
            gc.SetBrush(wxBrush(wxColour(235, 215, 180)));
            gc.DrawPath(tip);
            gc.SetBrush(wxBrush(wxColour(230, 120, 140)));
            wxGraphicsPath end = gc.CreatePath();
            end.MoveToPoint(32, 10);
            end.AddLineToPoint(36, 6);
            end.AddLineToPoint(42, 12);
            end.AddLineToPoint(38, 16);
            end.CloseSubpath();
            gc.DrawPath(end);
            break;
        }
        case 1: { // a, b, c
            const wxColour colours[] = {wxColour(40, 52, 72), wxColour(30, 110, 200), wxColour(200, 60, 40)};
            const char* letters[] = {"a", "b", "c"};
            for (int i = 0; i < 3; ++i) {
                gc.SetFont(wxFont(wxFontInfo(18).Family(wxFONTFAMILY_ROMAN).Bold()), colours[i]);
                gc.DrawText(letters[i], 4 + i * 14, 10 + (i % 2) * 6);
            }
            break;
        }
        case 2: { // a fan of swatches turning about the bottom left corner
            const wxColour swatches[] = {wxColour(220, 60, 60), wxColour(240, 180, 40), wxColour(60, 170, 80),
                                         wxColour(50, 100, 220)};
            for (int i = 0; i < 4; ++i) {
                wxGraphicsMatrix turn = gc.CreateMatrix();
                // The order matters: points are turned about the origin first and then moved, so
                // (10, 40) stays the fixed point of the fan. The angles are 0, 0.35, 0.7 and 1.05
                // radians, the last about 60 degrees to the right of upright.
                turn.Translate(10, 40);
                turn.Rotate(0.35 * i);
                // Saving and restoring the state keeps the turns from adding up; without it each
                // swatch would be placed relative to the one before.
                gc.PushState();
                gc.ConcatTransform(turn);
                SetPen(gc, kInk, 1);
                gc.SetBrush(wxBrush(swatches[i]));
                // The origin lies inside the swatch near its lower end, so the swatches overlap at
                // the pivot and spread at the top. The unturned one covers x from 6 to 16 and y
                // from 6 to 42.
                gc.DrawRoundedRectangle(-4, -34, 10, 36, 2);
                gc.PopState();
            }
            break;
        }
        default: break;
    }
}

} // namespace

wxBitmap SettingsPagePicture(int page)
{
    return qvx::app::DrawTransparentBitmap(wxSize(48, 48), [page](wxGraphicsContext& gc) { PagePicture(gc, page); });
}

wxBitmap EditorToolPicture(int toolId)
{
    return qvx::app::DrawTransparentBitmap(wxSize(24, 24), [toolId](wxGraphicsContext& gc) { Glyph(gc, toolId); });
}

} // namespace qvx::editor
