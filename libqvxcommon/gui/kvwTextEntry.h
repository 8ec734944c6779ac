#pragma once
// kvwTextEntry: a text field that only ever holds text matching its pattern (an
// extended regular expression; no pattern: anything). Typed keys are handled
// one at a time: printable characters are inserted at the caret, Backspace and
// Delete remove around the caret or the selection, the navigation keys move the
// caret, Tab moves the focus and Enter sends wxEVT_TEXT_ENTER with identifier 0
// to the top-level window around the entry. Every change, typed or pasted or
// dropped, is checked; a change that breaks the pattern is undone.

#include <wx/regex.h>
#include <wx/textctrl.h>

class kvwTextEntry : public wxTextCtrl {
public:
    kvwTextEntry(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // False when the pattern does not compile; the entry then accepts everything.
    bool SetPattern(const wxString& pattern);
    bool Accepts(const wxString& text) const;
    // At most len characters (0: any number). Checked as the pattern is: GTK's own limit
    // would empty the field when a whole new text is set over it.
    void SetMaxLength(unsigned long len) override;

protected:
    void DoSetValue(const wxString& value, int flags) override;

private:
    void OnChar(wxKeyEvent& event);
    void OnText(wxCommandEvent& event);
    // Applies a candidate text with the caret at `caret`, if the pattern allows it.
    void Apply(const wxString& text, long caret);
    void SendEnter();
    bool Navigate(int keyCode);

    wxRegEx pattern_;
    unsigned long maxLength_ = 0;
    wxString lastGood_; // the last text that matched, put back after a bad change
    bool settingValue_ = false;
    bool restorePending_ = false;
};
