#pragma once

#include <wx/dialog.h>
#include <wx/event.h>

class wxTextCtrl;

namespace qvx::server {

// One typed console line for the main window, which sends it to the analyzer.
class wxConsoleEvent : public wxEvent {
public:
    explicit wxConsoleEvent(wxObject* object = nullptr);
    wxEvent* Clone() const override { return new wxConsoleEvent(*this); }
    void SetText(const wxString& text) { text_ = text; }
    const wxString& GetText() const { return text_; }

private:
    wxString text_;
    wxDECLARE_DYNAMIC_CLASS(wxConsoleEvent);
};
wxDECLARE_EVENT(wxEVT_CONSOLE, wxConsoleEvent);

// The debug console: each line ended with Enter goes to the parent as a
// wxConsoleEvent; Close (and the close box) send the parent command 6001.
class ConsoleDialog : public wxDialog {
public:
    ConsoleDialog(wxWindow* parent, wxWindowID id);
    wxTextCtrl* Text() const { return text_; }

private:
    void OnChar(wxKeyEvent& event);
    void OnCloseButton(wxCommandEvent& event);

    wxTextCtrl* text_;
};

} // namespace qvx::server
