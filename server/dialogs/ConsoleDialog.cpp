/*
 * Lets the user type command lines into a text box and hands each one to the parent window when
 * Enter is pressed. The parent gets the line as a wxConsoleEvent, processed before the key press
 * itself is finished. Closing is also only reported, as a menu command: the dialog neither hides
 * nor destroys itself, so the parent has to do that.
 */
#include "server/dialogs/ConsoleDialog.h"

#include "server/core/MenuRules.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qvx::server {

wxIMPLEMENT_DYNAMIC_CLASS(wxConsoleEvent, wxEvent);
wxDEFINE_EVENT(wxEVT_CONSOLE, wxConsoleEvent);

wxConsoleEvent::wxConsoleEvent(wxObject* object) : wxEvent(0, wxEVT_CONSOLE)
{
    SetEventObject(object);
}

ConsoleDialog::ConsoleDialog(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, _("QVX Debug Console"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(
                 this, 10000,
                 _("To send special (debug) commands to the \nanalyser, just typin' the sequence and hit Enter."),
                 wxDefaultPosition, wxDefaultSize, 0, "staticText"),
             0, wxALIGN_CENTER | wxALL, 5);
    text_ = new wxTextCtrl(this, 10001, wxEmptyString, wxDefaultPosition, wxSize(80, 100),
                           wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL, wxDefaultValidator, "text");
    top->Add(text_, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(
        new wxButton(this, wxID_CANCEL, _("Close"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"),
        0, wxALIGN_CENTER | wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(top);
    top->SetSizeHints(this);

    // Bound on the text control itself, because key events do not travel up to the parent window.
    text_->Bind(wxEVT_CHAR, &ConsoleDialog::OnChar, this);
    Bind(wxEVT_BUTTON, &ConsoleDialog::OnCloseButton, this, wxID_CANCEL);
    // The close box and Escape take the Close button's way.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
        OnCloseButton(press);
    });
}

void ConsoleDialog::OnChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN) {
        long column = 0, line = 0;
        // The newline is not inserted yet, so the insertion point still lies on the line to send.
        // Enter on an earlier line sends that line again.
        text_->PositionToXY(text_->GetInsertionPoint(), &column, &line);
        wxConsoleEvent console(this);
        console.SetText(text_->GetLineText(line));
        if (GetParent() != nullptr)
            GetParent()->GetEventHandler()->ProcessEvent(console);
    }
    // Lets the control handle the key as usual; without it no character would appear in the box.
    event.Skip();
}

void ConsoleDialog::OnCloseButton(wxCommandEvent&)
{
    wxCommandEvent closed(wxEVT_MENU, kCmdConsoleClosed);
    closed.SetEventObject(GetParent());
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(closed);
}

} // namespace qvx::server
