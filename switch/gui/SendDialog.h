#pragma once

#include "switch/model/SendEncoder.h"

#include <wx/dialog.h>

class kvwToolbar;
class wxChoice;

namespace qvx::app::sw {

class Console;
class wxConsoleEvent;

// The send dialog of one data source: the user types what the analyzer sends into
// the line. Each input becomes a send command text handed to the parent as menu
// command 6028; the close box hides the dialog and sends 6029.
class SendDialog : public wxDialog {
public:
    static constexpr int kCommandId = 6028;
    static constexpr int kClosedId = 6029;

    SendDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size,
               int channel);

    int GetChannel() const { return channel_; }
    Console* GetConsole() const { return console_; }
    wxChoice* GetErrorChoice() const { return errorChoice_; }
    wxChoice* GetModeChoice() const { return modeChoice_; }
    // The choices' effects, as a selection by the user has them.
    void SetInputMode(int mode);
    void SetErrorMode(int mode);

private:
    void OnBreak(wxCommandEvent& event);
    void OnErrorChoice(wxCommandEvent& event);
    void OnModeChoice(wxCommandEvent& event);
    void OnConsoleInput(wxConsoleEvent& event);
    void OnClose(wxCloseEvent& event);
    void Send(const std::string& commands);

    SendInputMode inputMode_ = SendInputMode::Line;
    SendErrorMode errorMode_ = SendErrorMode::None;
    int channel_;
    kvwToolbar* toolbar_ = nullptr;
    Console* console_ = nullptr;
    wxChoice* errorChoice_ = nullptr;
    wxChoice* modeChoice_ = nullptr;
};

} // namespace qvx::app::sw
