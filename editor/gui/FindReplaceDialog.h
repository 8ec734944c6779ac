#pragma once

#include "editor/core/TextSearch.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>

namespace qvx::editor {

// The find dialog of a page. It searches nothing itself: each button copies
// the controls into the page's find record and sends a find event (FIND for
// the first "&Find", FIND_NEXT for every later one, FIND_REPLACE,
// FIND_REPLACE_ALL) to the page.
class FindReplaceDialog : public wxDialog {
public:
    static constexpr long kReplaceMode = 1;

    FindReplaceDialog(wxWindow* parent, FindReplaceState* state, const wxString& title, long style);

    void SetData(const FindReplaceState& state);
    void GetData(FindReplaceState& state) const;
    bool IsReplaceMode() const { return replaceMode_; }

    wxComboBox* SearchBox() const { return search_; }
    wxComboBox* ReplaceBox() const { return replace_; }
    wxCheckBox* MatchCaseBox() const { return matchCase_; }
    wxCheckBox* WholeWordBox() const { return wholeWord_; }
    wxCheckBox* BackwardsBox() const { return backwards_; }
    wxCheckBox* WrapBox() const { return wrap_; }
    // The buttons' actions, as a click runs them.
    void PressFind();
    void PressReplace();
    void PressReplaceAll();

private:
    void SendFindEvent(wxEventType type);

    FindReplaceState* state_;
    bool replaceMode_;
    bool searchStarted_ = false;
    wxComboBox* search_ = nullptr;
    wxComboBox* replace_ = nullptr;
    wxCheckBox* matchCase_ = nullptr;
    wxCheckBox* wholeWord_ = nullptr;
    wxCheckBox* backwards_ = nullptr;
    wxCheckBox* wrap_ = nullptr;
};

} // namespace qvx::editor
