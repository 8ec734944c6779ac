#pragma once

#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace qvx::app::sw {

// What the console hands its parent: a typed character (direct input) or an
// entered line. Not the server's console event: this one carries both.
class wxConsoleEvent : public wxEvent {
public:
    explicit wxConsoleEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxEvent(id, type) {}
    wxEvent* Clone() const override { return new wxConsoleEvent(*this); }

    wxUniChar character = 0;
    wxString text;

    wxDECLARE_DYNAMIC_CLASS(wxConsoleEvent);
};
wxDECLARE_EVENT(wxEVT_CONSOLE_KEY, wxConsoleEvent);
wxDECLARE_EVENT(wxEVT_CONSOLE_LINE, wxConsoleEvent);

// The send dialog's input area: hands each entered line (Enter), or each typed
// character in direct input, to the parent before the control takes the key.
// The hex filter admits only hexadecimal digits, the blank and "+".
class Console : public wxTextCtrl {
public:
    Console(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& position, const wxSize& size);

    void SetDirectInput(bool on) { directInput_ = on; }
    bool IsDirectInput() const { return directInput_; }
    void SetHexInput(bool on);
    bool IsHexInput() const { return hexInput_; }

private:
    void OnChar(wxKeyEvent& event);
    void HandToParent(wxConsoleEvent& event);

    bool directInput_ = false;
    bool hexInput_ = false;
};

} // namespace qvx::app::sw
