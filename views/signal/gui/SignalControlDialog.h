#pragma once
// The small dialog that edits one compact row in place (its colour and its
// three switches), for a row too low to show its own check boxes. Each change
// goes into the row at once and is announced with a wxModifyEvent, so the
// canvas follows while the dialog is open; there is nothing to cancel.

#include <wx/dialog.h>

class wxCheckBox;
class wxColourPickerCtrl;
class wxColourPickerEvent;

namespace qvx::app::signal {

struct SignalLine;

class SignalControlDialog : public wxDialog {
public:
    enum Ids { kColourId = 10000, kDataAId = 10001, kDataBId = 10002, kInvertedId = 10003, kLineId = 10004 };

    SignalControlDialog(wxWindow* parent, wxWindowID id, SignalLine* row);

    // The controls act on the row directly: nothing to transfer.
    bool TransferDataToWindow() override { return false; }
    bool TransferDataFromWindow() override { return false; }

    wxColourPickerCtrl* ColourPicker() const { return colour_; }
    wxCheckBox* Box(int id) const;

private:
    void OnCheck(wxCommandEvent& event);
    void OnColour(wxColourPickerEvent& event);

    SignalLine* row_;
    wxColourPickerCtrl* colour_ = nullptr;
    wxCheckBox* boxes_[3] = {};
};

} // namespace qvx::app::signal
