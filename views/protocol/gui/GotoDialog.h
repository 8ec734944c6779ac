#pragma once

#include "viewer/frame/gui/GotoDialogBase.h"
#include "views/protocol/view/GotoTarget.h"

namespace qvx::protocol {

// Jumps to a telegram by its number or by a time in seconds since the record
// start. The dialog only collects the input; Enter in either entry is OK.
class GotoDialog : public qvx::app::GotoDialogBase {
public:
    enum Ids {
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
};

} // namespace qvx::protocol
