#include "views/protocol/gui/GotoDialog.h"

#include "libqvxcommon/gui/kvwTextEntry.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

namespace qvx::protocol {

const char* const GotoDialog::kNumberPattern = "(^[1-9]{1}[0-9]{0,9})$";
const char* const GotoDialog::kTimePattern = "(^[1-9][0-9]{0,5}[.,]{0,1}[0-9]{0,6})$|(^0{0,1}[.,]{0,1}[0-9]{0,6})$";

GotoDialog::GotoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Look for"));
    box->GetStaticBox()->SetName("groupBox");
    wxWindow* inner = box->GetStaticBox();

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    byNumber_ = new wxRadioButton(inner, kNumberRadio, _("Telegram number"), wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP, wxDefaultValidator, "radioButton");
    byNumber_->SetValue(true);
    number_ = new kvwTextEntry(inner, kNumberEntry);
    number_->SetPattern(kNumberPattern);
    number_->SetToolTip(_("Position as integer number like 1234"));
    byTime_ = new wxRadioButton(inner, kTimeRadio, _("Telegram time"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "radioButton");
    time_ = new kvwTextEntry(inner, kTimeEntry);
    time_->SetPattern(kTimePattern);
    time_->SetToolTip(_("Position as time in seconds like 1.23456 or 1,23456"));
    grid->Add(byNumber_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(number_, 0, wxEXPAND | wxALL, 5);
    grid->Add(byTime_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(time_, 0, wxEXPAND | wxALL, 5);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);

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
    SetAffirmativeId(kOk);
    SetEscapeId(kCancel);
    number_->SetFocus();

    // An entry the user goes to (or types into) chooses its kind.
    const auto choose = [](wxRadioButton* radio) {
        return [radio](wxEvent& event) {
            radio->SetValue(true);
            event.Skip();
        };
    };
    number_->Bind(wxEVT_SET_FOCUS, choose(byNumber_));
    time_->Bind(wxEVT_SET_FOCUS, choose(byTime_));
    Bind(wxEVT_TEXT_ENTER, &GotoDialog::OnEnter, this);
    Bind(wxEVT_BUTTON, &GotoDialog::OnButton, this, kOk);
    Bind(wxEVT_BUTTON, &GotoDialog::OnButton, this, kCancel);
}

GotoTarget GotoDialog::GetTarget() const
{
    return ReadGotoTarget(byNumber_->GetValue(), number_->GetValue().utf8_string(), time_->GetValue().utf8_string());
}

void GotoDialog::OnEnter(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void GotoDialog::OnButton(wxCommandEvent& event)
{
    EndModal(event.GetId() == kOk ? wxID_OK : wxID_CANCEL);
}

} // namespace qvx::protocol
