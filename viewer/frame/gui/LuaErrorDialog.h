#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>

namespace qvx::app {

// The last error of a user script: an error picture, the message and a check
// box (ticked: the view clears its error text). At least 1.5 times as wide as
// high.
class LuaErrorDialog : public wxDialog {
public:
    LuaErrorDialog(wxWindow* parent, const wxString& message, const wxString& title, const wxString& checkLabel,
                   long buttons = wxOK, const wxPoint& position = wxDefaultPosition);

    bool IsClearChecked() const { return check_->GetValue(); }
    wxCheckBox* CheckBox() const { return check_; }

    // The id of the check box.
    static int CheckId();

private:
    wxCheckBox* check_;
};

} // namespace qvx::app
