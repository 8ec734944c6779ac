#pragma once
// "Export telegrams": which fields, which telegrams to leave out, the format and the
// file. The choices but the field list come back with the next dialog of the process;
// the ticks come back for every field name the new list still holds.

#include "views/protocol/core/ExportFields.h"
#include "views/protocol/view/TelegramSelection.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <set>
#include <string>
#include <vector>

class wxBitmapButton;

namespace qvx::protocol {

class ExportDialog : public wxDialog {
public:
    // The frame's choices that outlive a dialog (tests reset them).
    struct Remembered {
        bool excludeEmpty = false;
        bool excludeIncomplete = false;
        int format = 0; // 0 CSV, 1 HTML, 2 text, 3 LaTeX
        std::set<std::string> tickedFields;
        wxString exportFile; // empty until the first dialog
    };
    static Remembered& State();

    // templateText: the template as the frame read it (bytes); prefixBits: the window's.
    ExportDialog(wxWindow* parent, wxWindowID id, const wxString& title, const std::string& templateText,
                 int prefixBits);
    ~ExportDialog() override;

    // "Export telegrams 3...7" or "Export telegram 3" (the rows are 0-based).
    static wxString TitleFor(const SelectedRows& rows);

    int GetFormat() const { return State().format; }
    wxString GetExportFile() const { return State().exportFile; }
    // The ticked fields in list order, as the template's bytes.
    const std::vector<std::string>& GetSelectedFields() const { return selected_; }
    bool GetExcludeEmpty() const { return State().excludeEmpty; }
    bool GetExcludeIncomplete() const { return State().excludeIncomplete; }

    static wxString GetFormatExtension(int format);
    static wxString GetFormatWildcard(int format);
    void CheckAllFields(bool on);

    wxCheckListBox* FieldList() const { return list_; }
    wxRadioBox* FormatBox() const { return formats_; }
    wxTextCtrl* PathField() const { return path_; }
    wxCheckBox* EmptyBox() const { return empty_; }
    wxCheckBox* IncompleteBox() const { return incomplete_; }
    wxWindow* FileButton() const;
    wxWindow* SelectAllButton() const { return selectAll_; }
    wxWindow* UnselectAllButton() const { return unselectAll_; }

private:
    void OnHelp(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnChooseFile(wxCommandEvent& event);
    void OnFormatChanged(wxCommandEvent& event);
    void ShowPath();
    std::vector<std::string> TickedFields() const;

    std::vector<std::string> fields_; // the list's items as bytes
    std::vector<std::string> selected_;
    wxCheckListBox* list_ = nullptr;
    wxRadioBox* formats_ = nullptr;
    wxTextCtrl* path_ = nullptr;
    wxCheckBox* empty_ = nullptr;
    wxCheckBox* incomplete_ = nullptr;
    wxWindow* selectAll_ = nullptr;
    wxWindow* unselectAll_ = nullptr;
    wxBitmapButton* fileButton_ = nullptr;
};

} // namespace qvx::protocol
