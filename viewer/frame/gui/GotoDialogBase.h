#pragma once
// What the views' goto dialogs share: going to a number or to a time, each kind
// a radio button before the entry of its kind (the keyboard's order). An entry
// the user moves into chooses its kind, and when the dialog appears the entry
// of the chosen kind holds the keyboard, so the user types at once. What the
// entries accept (their patterns) and how they are read stay with the view.

#include <wx/dialog.h>

class kvwTextEntry;
class wxFlexGridSizer;
class wxRadioButton;

namespace qvx::app {

class GotoDialogBase : public wxDialog {
public:
    enum KindIds { kNumberRadio = 10000, kNumberEntry = 10001, kTimeRadio = 10002, kTimeEntry = 10003 };

    // One kind's radio button label, the pattern of its entry and the entry's tool tip.
    struct Kind {
        wxString label;
        const char* pattern;
        wxString tip;
    };

    // The entry of the chosen kind takes the keyboard before the window is
    // mapped, so keys typed the moment the dialog appears reach it.
    bool Show(bool show = true) override;

    bool ByNumber() const;
    kvwTextEntry* NumberEntry() const { return number_; }
    kvwTextEntry* TimeEntry() const { return time_; }

protected:
    GotoDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style);

    // The two rows in `box` (the window of the static box around them), the
    // number chosen; the grid is the view's to place.
    wxFlexGridSizer* CreateKindRows(wxWindow* box, const Kind& number, const Kind& time);
    // After the user chose a kind, by its radio button or by its entry.
    virtual void OnKindChosen(bool /*byNumber*/) {}

private:
    void Choose(wxRadioButton* radio);

    wxRadioButton* numberRadio_ = nullptr;
    wxRadioButton* timeRadio_ = nullptr;
    kvwTextEntry* number_ = nullptr;
    kvwTextEntry* time_ = nullptr;
};

} // namespace qvx::app
