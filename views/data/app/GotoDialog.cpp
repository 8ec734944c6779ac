/*
 * Collects a number and a direction from the user and passes them to the parent as wxGotoEvent
 * objects. The radio buttons set the radix, the three jump buttons read the typed text with it,
 * and both ways of closing end in the same notice. Everything leaves through Send, which runs the
 * parent's handler before it returns. The dialog neither moves a cursor nor destroys itself; both
 * are left to the parent.
 */
#include "views/data/app/GotoDialog.h"

#include "views/data/core/GotoInput.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace qvx::app::dataview {

wxIMPLEMENT_DYNAMIC_CLASS(wxGotoEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GOTO_ABSOLUTE, wxGotoEvent);
wxDEFINE_EVENT(wxEVT_GOTO_RELATIVE, wxGotoEvent);
wxDEFINE_EVENT(wxEVT_GOTO_CLOSED, wxGotoEvent);

GotoDialog::GotoDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Goto Dialog"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    CreateControls();
    Bind(wxEVT_CLOSE_WINDOW, &GotoDialog::OnCloseWindow, this);
    Bind(wxEVT_BUTTON, &GotoDialog::OnCloseButton, this, kCloseId);
    // Each range bind covers consecutive ids, 10004 to 10006 here and 10001 to 10003 for the radio
    // buttons, so the id constants must stay in this order. The events reach the dialog because
    // command events propagate up from the static boxes.
    Bind(wxEVT_BUTTON, &GotoDialog::OnGoto, this, kAbsoluteId, kMinusId);
    Bind(wxEVT_RADIOBUTTON, &GotoDialog::OnRadix, this, kDecimalId, kBinaryId);
}

void GotoDialog::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* addressBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Address or Offset"));
    value_ = new wxComboBox(addressBox->GetStaticBox(), kValueId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            nullptr, wxCB_DROPDOWN | wxCB_SORT);
    addressBox->Add(value_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* radixGrid = new wxFlexGridSizer(1, 3, 0, 0);
    radixGrid->AddGrowableCol(2);
    // wxRB_GROUP starts the group that the next two buttons join. Dec is preselected to agree with
    // the initial radix_ of 10.
    auto* decimal = new wxRadioButton(addressBox->GetStaticBox(), kDecimalId, _("Dec"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    decimal->SetValue(true);
    radixGrid->Add(decimal, 0, wxEXPAND | wxALL, 5);
    radixGrid->Add(new wxRadioButton(addressBox->GetStaticBox(), kHexId, _("Hex")), 0, wxEXPAND | wxALL, 5);
    radixGrid->Add(new wxRadioButton(addressBox->GetStaticBox(), kBinaryId, _("Bin")), 1, wxEXPAND | wxALL, 5);
    addressBox->Add(radixGrid, 1, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    column->Add(addressBox, 0, wxEXPAND | wxALL, 5);

    auto* gotoBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Goto new position"));
    auto* absolute = new wxButton(gotoBox->GetStaticBox(), kAbsoluteId, _("&Absolute"));
    absolute->SetToolTip(_("Jump to the given address"));
    auto* plus = new wxButton(gotoBox->GetStaticBox(), kPlusId, _("&Plus"));
    plus->SetToolTip(_("Jump to the current address plus this value"));
    auto* minus = new wxButton(gotoBox->GetStaticBox(), kMinusId, _("&Minus"));
    minus->SetToolTip(_("Jump to the current address less this value"));
    gotoBox->Add(absolute, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    gotoBox->Add(plus, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    gotoBox->Add(minus, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(gotoBox, 0, wxEXPAND | wxALL, 5);

    auto* close = new wxButton(this, kCloseId, _("Close"), wxDefaultPosition, wxSize(-1, 32));
    column->Add(close, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(column);
}

void GotoDialog::SetRadix(int radix)
{
    // Any radix other than 16 or 2 falls back to 10, so 8 gives 10.
    radix_ = radix == 16 || radix == 2 ? radix : 10;
}

void GotoDialog::OnRadix(wxCommandEvent& event)
{
    SetRadix(event.GetId() == kHexId ? 16 : event.GetId() == kBinaryId ? 2 : 10);
}

void GotoDialog::Send(wxEventType type, std::int64_t value)
{
    wxGotoEvent event(type, GetId());
    event.SetEventObject(this);
    event.value = value;
    // The event can live on the stack because ProcessEvent is synchronous. Without a parent the
    // request is dropped.
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void GotoDialog::OnGoto(wxCommandEvent& event)
{
    const wxString text = value_->GetValue();
    const std::int64_t value = ReadGotoValue(text.utf8_string(), radix_);
    // The search is case-sensitive, so "ff" and "FF" are kept as separate history entries. Empty
    // text is not stored, but its value is still sent.
    if (!text.empty() && value_->FindString(text, true) == wxNOT_FOUND)
        value_->Append(text);
    switch (event.GetId()) {
        case kAbsoluteId: Send(wxEVT_GOTO_ABSOLUTE, value); break;
        case kPlusId: Send(wxEVT_GOTO_RELATIVE, value); break;
        // Minus is a relative jump with the sign turned: for a value of 31, Plus sends 31 and
        // Minus sends -31.
        default: Send(wxEVT_GOTO_RELATIVE, -value); break;
    }
}

void GotoDialog::NotifyClosed()
{
    Send(wxEVT_GOTO_CLOSED, 0);
}

void GotoDialog::OnCloseWindow(wxCloseEvent& event)
{
    // The veto keeps the window alive for the parent to remove. It comes before the notice because
    // the parent reacts while NotifyClosed is still running.
    if (event.CanVeto())
        event.Veto();
    NotifyClosed();
}

void GotoDialog::OnCloseButton(wxCommandEvent&)
{
    NotifyClosed();
}

} // namespace qvx::app::dataview
