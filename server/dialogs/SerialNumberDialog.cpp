/*
 * Builds a fixed column with an explanation, a read-only number field, a line and one button, and
 * then routes the ways of leaving it. The constructor does all the work: the text passed in
 * decides whether field and button are enabled, and the handlers bound at the end turn Escape and
 * the close box into a cancel.
 */
#include "server/dialogs/SerialNumberDialog.h"

#include "server/core/InfoPublication.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qvx::server {

SerialNumberDialog::SerialNumberDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& text)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    // With the offline placeholder there is no real number to copy, so field and button are greyed
    // out; cancelling still works.
    const bool copyable = text != kOfflineSerial;
    const int flags = wxEXPAND | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              _("The S/N barcode number of your analyzer.\nPlease make sure, that the device is\n"
                                "connected with your PC."),
                              wxDefaultPosition, wxDefaultSize, 0, "staticText"),
             0, flags, 5);
    auto* field = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                                 wxDefaultValidator, "text");
    field->Enable(copyable);
    top->Add(field, 0, flags, 5);
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "staticLine"), 0,
             flags, 5);
    auto* copy = new wxButton(this, wxID_OK, _("Copy S/N to clipboard"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    copy->Enable(copyable);
    top->Add(copy, 0, flags, 5);
    SetSizerAndFit(top);

    // wx would take the only button for Escape and the close box and copy.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_OK);
    // Other keys are skipped on, or the focused control would not get them.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            EndModal(wxID_CANCEL);
        else
            event.Skip();
    });
    // EndModal is valid only inside ShowModal; a modeless dialog is hidden instead, not destroyed.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
    });
}

} // namespace qvx::server
