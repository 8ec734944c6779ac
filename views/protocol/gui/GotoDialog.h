#pragma once

#include "views/protocol/view/GotoTarget.h"

#include <wx/dialog.h>

class kvwTextEntry;
class wxRadioButton;

namespace qvx::protocol {

// Jumps to a telegram by its number or by a time in seconds since the record
// start. The dialog only collects the input; Enter in either entry is OK.
class GotoDialog : public wxDialog {
public:
    enum Ids {
        kNumberRadio = 10000,
        kNumberEntry = 10001,
        kTimeRadio = 10002,
        kTimeEntry = 10003,
        kLine = 10004,
        kOk = 5100,
        kCancel = 5101,
    };
    static const char* const kNumberPattern;
    static const char* const kTimePattern;

    GotoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // Only the entry of the chosen kind is read.
    GotoTarget GetTarget() const;

private:
    void OnEnter(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

    wxRadioButton* byNumber_;
    wxRadioButton* byTime_;
    kvwTextEntry* number_;
    kvwTextEntry* time_;
};

} // namespace qvx::protocol
