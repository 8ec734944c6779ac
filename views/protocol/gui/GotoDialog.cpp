/*
 * Builds a modal dialog that asks for a telegram number or a time and turns the input into a jump
 * target. The constructor lays out the two input rows and binds Enter and both buttons, whose
 * handlers just end the modal loop with a standard result. The caller then asks GetTarget, which
 * reads the entries, so it must do so while the dialog object still exists.
 */
#include "views/protocol/gui/GotoDialog.h"

#include "libqvxcommon/gui/kvwTextEntry.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

namespace qvx::protocol {

// One to ten digits without a leading zero: 1234 fits, 0 and 012 do not.
const char* const GotoDialog::kNumberPattern = "(^[1-9]{1}[0-9]{0,9})$";
// Two forms: up to six digits before the separator starting with 1 to 9, or an optional single
// zero. Point and comma both work, so 12,5 and .25 fit.
const char* const GotoDialog::kTimePattern = "(^[1-9][0-9]{0,5}[.,]{0,1}[0-9]{0,6})$|(^0{0,1}[.,]{0,1}[0-9]{0,6})$";

GotoDialog::GotoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
    : GotoDialogBase(parent, id, title, pos, size, style)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Look for"));
    box->GetStaticBox()->SetName("groupBox");
    wxWindow* inner = box->GetStaticBox();
    box->Add(
        CreateKindRows(inner, {_("Telegram number"), kNumberPattern, _("Position as integer number like 1234")},
                       {_("Telegram time"), kTimePattern, _("Position as time in seconds like 1.23456 or 1,23456")}),
        0, wxEXPAND | wxALL, 5);

    box->Add(new wxStaticLine(inner, kLine, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "staticLine"), 0,
             wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* cancel =
        new wxButton(inner, kCancel, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* ok = new wxButton(inner, kOk, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    ok->SetDefault();
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    top->Add(box, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);
    // The buttons have ids of their own, so the dialog must be told which one confirms and which
    // one the Escape key stands for.
    SetAffirmativeId(kOk);
    SetEscapeId(kCancel);
    Bind(wxEVT_TEXT_ENTER, &GotoDialog::OnEnter, this);
    Bind(wxEVT_BUTTON, &GotoDialog::OnButton, this, kOk);
    Bind(wxEVT_BUTTON, &GotoDialog::OnButton, this, kCancel);
}

GotoTarget GotoDialog::GetTarget() const
{
    return ReadGotoTarget(ByNumber(), NumberEntry()->GetValue().utf8_string(), TimeEntry()->GetValue().utf8_string());
}

void GotoDialog::OnEnter(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void GotoDialog::OnButton(wxCommandEvent& event)
{
    // Maps the private ids to the standard results, so a caller of ShowModal can compare with
    // wxID_OK.
    EndModal(event.GetId() == kOk ? wxID_OK : wxID_CANCEL);
}

} // namespace qvx::protocol
