/*
 * Draws the small icons of the settings pages in code, one per page kind, and defines the event by
 * which pages announce a change.
 */
#include "viewer/frame/gui/SettingsPage.h"

#include "viewer/frame/gui/ToolPictures.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

namespace qvx::app {

wxDEFINE_EVENT(wxEVT_SETTINGS_MODIFIED, wxCommandEvent);

wxBitmap SettingsPageBitmap(int kind)
{
    // Checked before drawing, because the switch below would draw the wheel for every unlisted
    // number.
    if (kind < 0 || kind > 3)
        return wxNullBitmap;
    const wxColour ink(40, 52, 72);
    return DrawTransparentBitmap(wxSize(24, 24), [&](wxGraphicsContext& gc) {
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(ink).Width(1.4)));
        switch (kind) {
            case 0: // layout: a grid of cells
                gc.SetBrush(wxBrush(wxColour(255, 255, 255)));
                gc.DrawRectangle(3, 4, 18, 16);
                for (double x : {9.0, 15.0})
                    gc.StrokeLine(x, 4, x, 20);
                // With the columns at 9 and 15 these lines cut the frame into three by three
                // cells: 6 wide, and 6, 5 and 5 high.
                gc.StrokeLine(3, 10, 21, 10);
                gc.StrokeLine(3, 15, 21, 15);
                break;
            case 1: { // font: a letter
                gc.SetFont(wxFont(wxFontInfo(13).Family(wxFONTFAMILY_ROMAN).Bold()), ink);
                double w = 0, h = 0;
                // Measured after the font is set, since the extent depends on it; half the rest of
                // 24 on each side centres the letter.
                gc.GetTextExtent("A", &w, &h);
                gc.DrawText("A", (24 - w) / 2, (24 - h) / 2);
                break;
            }
            case 2: // colours: three discs
                // Without a pen the discs have no outline; each later disc covers part of the
                // earlier ones.
                gc.SetPen(*wxTRANSPARENT_PEN);
                gc.SetBrush(wxBrush(wxColour(220, 60, 60)));
                gc.DrawEllipse(3, 3, 11, 11);
                gc.SetBrush(wxBrush(wxColour(60, 170, 80)));
                gc.DrawEllipse(10, 3, 11, 11);
                gc.SetBrush(wxBrush(wxColour(60, 110, 220)));
                gc.DrawEllipse(6.5, 10, 11, 11);
                break;
            default: // general: a gear-like wheel
                gc.SetBrush(wxBrush(wxColour(180, 190, 205)));
                gc.DrawEllipse(5, 5, 14, 14);
                gc.SetBrush(wxBrush(wxColour(255, 255, 255)));
                gc.DrawEllipse(9, 9, 6, 6);
                break;
        }
    });
}

} // namespace qvx::app
