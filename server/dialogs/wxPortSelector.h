#pragma once

#include <wx/button.h>

#include <string>
#include <vector>

namespace qvx::server {

// The boot dialog's choice: a button that shows the selected entry and, when
// pressed (mouse, space or return), pops up a menu of the enabled entries.
// GTK hands a native choice no mouse-down, so a choice could not keep a
// disabled entry from being picked; a disabled entry here never reaches the
// menu. A pick that changes the selection queues a choice event, with the
// control's identifier, the index and the text, to the parent.
class wxPortSelector : public wxButton {
public:
    wxPortSelector(wxWindow* parent, wxWindowID id);

    // New entries, all enabled, none selected.
    void SetItems(const std::vector<std::string>& items);
    void SetItemEnabled(std::size_t index, bool enabled);
    bool IsItemEnabled(std::size_t index) const;
    // Selects an enabled entry; a disabled one is ignored.
    void SetSelection(int index);
    int GetSelection() const { return selection_; }
    std::size_t GetCount() const { return items_.size(); }
    wxString GetString(std::size_t index) const;

    // The entries the pop-up menu offers: the indexes of the enabled ones.
    std::vector<std::size_t> MenuEntries() const;
    // The user picked the entry from the menu.
    void Pick(std::size_t index);

private:
    void OnPress(wxCommandEvent& event);
    void ShowSelection();

    std::vector<std::string> items_;
    std::vector<bool> enabled_;
    int selection_ = -1;
};

} // namespace qvx::server
