/*
 * Fills a read-only combo box from a script folder, listing it again on drop-down, focus and
 * folder change, and replacing the items only when the names differ.
 */
#include "viewer/frame/gui/wxScriptSelector.h"

#include "viewer/frame/core/ScriptFolder.h"

namespace qvx::app {

wxScriptSelector::wxScriptSelector(wxWindow* parent, wxWindowID id, const wxString& folder)
    : wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY,
                 wxDefaultValidator, "choice"),
      folder_(folder)
{
    Reload();
    // The first name is chosen only here; a later Reload may leave nothing selected.
    if (GetCount() > 0)
        SetSelection(0);
    Bind(wxEVT_COMBOBOX_DROPDOWN, &wxScriptSelector::OnDropDown, this);
    Bind(wxEVT_SET_FOCUS, &wxScriptSelector::OnFocus, this);
}

std::vector<wxString> wxScriptSelector::FillList() const
{
    return ListScripts(folder_);
}

void wxScriptSelector::SetFolder(const wxString& folder)
{
    folder_ = folder;
    Reload();
}

void wxScriptSelector::Reload()
{
    // Read before Set, which drops the selection with the old items.
    const wxString selected = GetStringSelection();
    const std::vector<wxString> names = FillList();
    wxArrayString items;
    for (const auto& name : names)
        items.Add(name);
    // Unchanged lists are left alone: replacing the items of an open list
    // would close it again on some toolkits.
    bool same = items.size() == GetCount();
    for (unsigned i = 0; same && i < items.size(); ++i)
        same = GetString(i) == items[i];
    if (!same) {
        Set(items);
        // The comparison is case-sensitive, and a name that has gone is not replaced by another.
        const int index = selected.empty() ? wxNOT_FOUND : FindString(selected, true);
        if (index != wxNOT_FOUND)
            SetSelection(index);
    }
}

void wxScriptSelector::OnDropDown(wxCommandEvent& event)
{
    Reload();
    // Skipped so that the control's own handling still runs.
    event.Skip();
}

void wxScriptSelector::OnFocus(wxFocusEvent& event)
{
    Reload();
    event.Skip();
}

} // namespace qvx::app
