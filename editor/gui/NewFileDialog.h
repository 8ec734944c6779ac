#pragma once

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

namespace qvx::editor {

// The script wizard: which program the script is for (its folder below the
// templates folder) and its name, proposed as the first free "NewDocumentN".
// A name that makes no visible script of the kind is refused with a message
// and the dialog stays open.
class NewFileDialog : public wxDialog {
public:
    static constexpr int kTextId = 10000;
    static constexpr int kKindId = 10001;
    static constexpr int kNameId = 10002;
    static constexpr int kLineId = 10003;

    NewFileDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& baseFolder,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // The chosen item's text; empty when none is chosen.
    wxString GetKind() const;
    // templates/kind/name with the script extension; empty when refused.
    std::string GetFileName() const;
    std::string UniqueName() const;

    wxChoice* KindChoice() const { return kind_; }
    wxTextCtrl* NameField() const { return name_; }

private:
    void OnOk(wxCommandEvent& event);

    std::string baseFolder_;
    wxChoice* kind_;
    wxTextCtrl* name_;
};

} // namespace qvx::editor
