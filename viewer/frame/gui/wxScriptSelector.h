#pragma once

#include <wx/combobox.h>

namespace qvx::app {

// The drop-down list of a view's scripts: the names of the "*.qvxtml" files of
// one folder. It reads the folder again each time the list drops down or the
// control takes the focus, so scripts saved meanwhile appear; the selected
// name stays selected across a refresh while its file is there.
class wxScriptSelector : public wxComboBox {
public:
    wxScriptSelector(wxWindow* parent, wxWindowID id, const wxString& folder);

    // Reads the folder again.
    void Reload();
    // The sorted script names of the folder.
    std::vector<wxString> FillList() const;
    const wxString& Folder() const { return folder_; }
    void SetFolder(const wxString& folder);

private:
    void OnDropDown(wxCommandEvent& event);
    void OnFocus(wxFocusEvent& event);

    wxString folder_;
};

} // namespace qvx::app
