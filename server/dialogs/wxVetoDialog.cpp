/*
 * Asks what to do with unsaved data and reduces the answer to three identifiers.
 * AskSaveUnsavedData creates the dialog on the stack and runs it modally; a button press reaches
 * OnButton, which ends the loop with that button's identifier. The warning sign is drawn at run
 * time, so no image file is needed.
 */
#include "server/dialogs/wxVetoDialog.h"

#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace qvx::server {

wxBitmap CreateVetoBitmap()
{
    wxImage image(55, 64);
    image.InitAlpha();
    // All pixels start fully transparent, so that only the drawn sign shows and the dialog's
    // background appears around it.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 55; ++x)
            image.SetAlpha(x, y, 0);
    wxBitmap bitmap(image, 32);
    {
        // The inner block destroys both drawing contexts before the bitmap is returned: the wxGCDC
        // goes first, as it draws through the memory DC, which then releases the bitmap.
        wxMemoryDC memory(bitmap);
        wxGCDC dc(memory);
        const wxPoint triangle[] = {{27, 6}, {52, 56}, {2, 56}};
        dc.SetPen(wxPen(wxColour(120, 80, 0), 2));
        dc.SetBrush(wxBrush(wxColour(250, 200, 40)));
        dc.DrawPolygon(3, triangle);
        dc.SetTextForeground(*wxBLACK);
        dc.SetFont(wxFont(22, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        const wxSize mark = dc.GetTextExtent("!");
        // Centres the mark on x = 27, the triangle's tip, and puts the bottom of its text box at y
        // = 50, above the base at 56. A mark 8 wide starts at x = 23.
        dc.DrawText("!", 27 - mark.x / 2, 50 - mark.y);
    }
    return bitmap;
}

wxVetoDialog::wxVetoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, position, size, style, name)
{
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(new wxStaticBitmap(this, 10000, CreateVetoBitmap()), 0, wxALIGN_CENTER | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* question = new wxStaticText(this, 10001, _("Do you want to save the recorded data?"));
    question->SetFont(wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    right->Add(question, 0, wxALIGN_CENTER | wxALL, 5);
    right->Add(new wxStaticText(this, 10001, _("The recorded data will be lost if you don't save them!"),
                                wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE),
               0, wxALIGN_CENTER | wxALL, 5);
    right->Add(new wxStaticLine(this, 10002, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_NO, _("Don't Save")), 0, wxALIGN_CENTER | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER | wxALL, 5);
    buttons->Add(20, 20);
    auto* save = new wxButton(this, wxID_YES, _("Save"));
    save->SetDefault();
    buttons->Add(save, 0, wxALIGN_CENTER | wxALL, 5);
    right->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(right, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(grid);
    save->SetFocus();

    // Bound without an identifier, so one handler serves the three buttons. A button added later
    // would end the dialog with its own identifier too.
    Bind(wxEVT_BUTTON, &wxVetoDialog::OnButton, this);
}

void wxVetoDialog::OnButton(wxCommandEvent& event)
{
    // EndModal needs a running ShowModal, so this dialog must not be shown modeless.
    EndModal(event.GetId());
}

int AskSaveUnsavedData(wxWindow* frame)
{
    wxVetoDialog dialog(frame, wxID_ANY, _("You have unsaved data!"));
    const int answer = dialog.ShowModal();
    // Any result other than Save or Don't Save counts as Cancel, so an unexpected one never leads
    // to dropping the data.
    return answer == wxID_YES || answer == wxID_NO ? answer : wxID_CANCEL;
}

} // namespace qvx::server
