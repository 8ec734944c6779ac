#pragma once

#include <wx/checklst.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

namespace qvx::editor {

// The question before several pages with unsaved changes close: every page
// listed and ticked; "Save" (wxID_YES) saves the ticked ones, "Close without
// Saving" (wxID_NO), "Cancel" (wxID_CANCEL, also Escape and the close box).
class ctEditVetoDialog : public wxDialog {
public:
    ctEditVetoDialog(wxWindow* parent, wxWindowID id, const wxString& title, const std::vector<std::string>& paths);
    // The full paths of the ticked items, in list order.
    std::vector<std::string> GetSelections() const;
    wxCheckListBox* List() const { return list_; }

private:
    std::vector<std::string> paths_;
    wxCheckListBox* list_;
};

// The question before one page with unsaved changes closes.
class ctEditVetoPageCloseDialog : public wxDialog {
public:
    ctEditVetoPageCloseDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& document);
    wxString Question() const;
};

} // namespace qvx::editor
