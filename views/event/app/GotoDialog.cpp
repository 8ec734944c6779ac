/*
 * Turns an entered event number or time into a wxGotoEvent for the parent window. The three Go
 * buttons and Enter meet in OnGoButton, which reads the field of the chosen kind; the Close button
 * and the window's close box meet in SendClosed. Both paths end in SendGotoEvent, which returns
 * only after the parent's handlers have run.
 */
#include "views/event/app/GotoDialog.h"

#include "libqvxcommon/gui/kvwTextEntry.h"
#include "views/event/core/GotoInput.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

namespace qvx::app::eventview {

wxIMPLEMENT_DYNAMIC_CLASS(wxGotoEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GOTO_ABSOLUTE, wxGotoEvent);
wxDEFINE_EVENT(wxEVT_GOTO_RELATIVE, wxGotoEvent);
wxDEFINE_EVENT(wxEVT_GOTO_CLOSED, wxGotoEvent);

// Nine digits at most keep the value, 999999999 at the largest, and its negative within the
// event's 32-bit number. An empty field matches too.
const char* const GotoDialog::kNumberPattern = "(^[0-9]{0,9})$";
// The first branch takes 1.23456, the second 0.5 and .5. The second also matches an empty field
// and a lone point, so OnGoButton must cope with both.
const char* const GotoDialog::kTimePattern = "(^[1-9][0-9]{0,5}\\.{0,1}[0-9]{0,6})$|(^0{0,1}\\.{0,1}[0-9]{0,6})$";

GotoDialog::GotoDialog(wxWindow* parent)
    : GotoDialogBase(parent, wxID_ANY, _("Goto Dialog"), wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // The frame receives every goto while the dialog is open.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* lookBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Look for"));
    wxFlexGridSizer* grid = CreateKindRows(
        lookBox->GetStaticBox(), {_("Event number"), kNumberPattern, _("Position as integer number like 1234")},
        {_("Time in sec"), kTimePattern, _("Position as time in seconds like 1.23456")});
    lookBox->Add(grid, 1, wxALL, 5);
    top->Add(lookBox, 0, wxEXPAND | wxALL, 5);

    auto* goBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Go"));
    auto* absolute = new wxButton(goBox->GetStaticBox(), kAbsolute, _("&Absolute"));
    absolute->SetToolTip(_("Count from beginning"));
    absolute->SetDefault();
    plus_ = new wxButton(goBox->GetStaticBox(), kPlus, _("&Plus"));
    plus_->SetToolTip(_("Add to current position"));
    minus_ = new wxButton(goBox->GetStaticBox(), kMinus, _("&Minus"));
    minus_->SetToolTip(_("substract from current position"));
    for (wxButton* b : {absolute, plus_, minus_})
        goBox->Add(b, 0, wxALIGN_CENTER | wxALL, 5);
    top->Add(goBox, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    top->Add(new wxButton(this, kClose, _("Close")), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(top);

    // Binds the id range 10004 to 10006, so the ids of Absolute, Plus and Minus must stay
    // consecutive.
    Bind(wxEVT_BUTTON, &GotoDialog::OnGoButton, this, kAbsolute, kMinus);
    Bind(wxEVT_BUTTON, &GotoDialog::OnCloseButton, this, kClose);
    Bind(wxEVT_CLOSE_WINDOW, &GotoDialog::OnCloseWindow, this);
    // Enter in a field goes "from the beginning", as the default button does.
    Bind(wxEVT_TEXT_ENTER, &GotoDialog::OnEnter, this);
}

void GotoDialog::SendGotoEvent(wxGotoEvent& event)
{
    event.SetId(GetId());
    event.SetEventObject(this);
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void GotoDialog::OnKindChosen(bool byNumber)
{
    // Only a number can be sent as a distance; a time always goes out as an absolute goto.
    plus_->Enable(byNumber);
    minus_->Enable(byNumber);
}

void GotoDialog::OnGoButton(wxCommandEvent& event)
{
    if (ByNumber()) {
        const std::int64_t n = ReadEventNumber(NumberEntry()->GetValue().utf8_string());
        wxGotoEvent go(event.GetId() == kAbsolute ? wxEVT_GOTO_ABSOLUTE : wxEVT_GOTO_RELATIVE);
        // Minus is sent as a negative distance: 60 becomes -60 in a relative event.
        go.number = static_cast<std::int32_t>(event.GetId() == kMinus ? -n : n);
        SendGotoEvent(go);
        return;
    }
    // A time field without a digit (empty, or a lone ".") sends nothing.
    const auto ns = ReadGotoTime(TimeEntry()->GetValue().utf8_string());
    if (!ns)
        return;
    wxGotoEvent go(wxEVT_GOTO_ABSOLUTE);
    go.number = -1;
    // Whole nanoseconds: 0.000065 arrives as 65000.
    go.time = static_cast<std::int64_t>(*ns);
    SendGotoEvent(go);
}

void GotoDialog::OnEnter(wxCommandEvent& /*event*/)
{
    // Poses as a click on Absolute, so Enter reads and checks the fields just as the button does.
    wxCommandEvent absolute(wxEVT_BUTTON, kAbsolute);
    OnGoButton(absolute);
}

void GotoDialog::SendClosed()
{
    wxGotoEvent closed(wxEVT_GOTO_CLOSED);
    SendGotoEvent(closed);
}

void GotoDialog::OnCloseButton(wxCommandEvent& /*event*/)
{
    SendClosed();
}

void GotoDialog::OnCloseWindow(wxCloseEvent& event)
{
    // The veto tells the closing code that the window stays; the parent is notified even when a
    // veto is not possible.
    if (event.CanVeto())
        event.Veto();
    SendClosed();
}

} // namespace qvx::app::eventview
