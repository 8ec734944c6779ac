/*
 * Builds an error dialog from a drawn sign, the message, a check box and a row of standard buttons
 * chosen by the caller. The constructor lays everything out, fits the window, widens it if it came
 * out too narrow and only then centres it.
 */
#include "viewer/frame/gui/LuaErrorDialog.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"
#include "viewer/frame/gui/ToolPictures.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace qvx::app {

namespace {

// A 48 x 45 error sign: a red disc with a white cross.
wxBitmap ErrorPicture()
{
    return DrawTransparentBitmap(wxSize(48, 45), [](wxGraphicsContext& gc) {
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(140, 20, 20)).Width(1.5)));
        gc.SetBrush(wxBrush(wxColour(210, 40, 40)));
        gc.DrawEllipse(3, 2, 42, 41);
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(*wxWHITE).Width(5).Cap(wxCAP_ROUND)));
        // Both strokes cross at (24, 22.5), the centre of the disc.
        gc.StrokeLine(15, 13.5, 33, 31.5);
        gc.StrokeLine(33, 13.5, 15, 31.5);
    });
}

} // namespace

int LuaErrorDialog::CheckId()
{
    // Taken once, on the first call, so every dialog of the process gives its check box the same
    // id.
    static const int id = wxNewId();
    return id;
}

LuaErrorDialog::LuaErrorDialog(wxWindow* parent, const wxString& message, const wxString& title,
                               const wxString& checkLabel, long buttons, const wxPoint& position)
    : wxDialog(parent, wxID_ANY, title, position, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, ErrorPicture(), wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 10);
    row->Add(new wxStaticText(this, wxID_ANY, message), 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 10);
    column->Add(row, 1, wxEXPAND);
    check_ =
        new wxCheckBox(this, CheckId(), checkLabel, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    column->Add(check_, 0, wxEXPAND | wxALL, 10);
    if (wxSizer* buttonRow = CreateStdDialogButtonSizer(buttons))
        column->Add(buttonRow, 0, wxEXPAND | wxALL, 10);
    ShowOwnLabels(this);
    SetSizerAndFit(column);
    const wxSize size = GetSize();
    // Keeps the width at one and a half times the height or more, rounding up. A fitted 200 x 180
    // gives 400 < 540 and becomes 270 x 180; 300 x 180 stays.
    if (size.x * 2 < size.y * 3)
        SetSize(wxSize((size.y * 3 + 1) / 2, size.y));
    CentreOnParent();
}

} // namespace qvx::app
