#pragma once

#include "viewer/frame/core/CsvColumnLists.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <vector>

class wxBitmapButton;
class wxListBox;
class wxTextCtrl;

namespace qvx::app {

// The two users of the dialog differ in the file field and in what "OK" checks.
enum class CsvDialogKind {
    // The file field may be typed into; OK needs a file name and at least one column.
    DataView,
    // The file is chosen with the browse button only; OK needs a file that can be
    // written, and accepts an empty column list.
    EventView,
};

// The arrow and folder pictures of the dialog's buttons (22 x 22): 0 down,
// 1 up, 2 left, 3 right, 4 folder; any other kind is an empty bitmap.
wxBitmap CsvDialogBitmap(int kind);

// The modal dialog in which the user picks the columns of a CSV export, in
// output order, and the file to write. The caller fills the lists and the
// name, shows it, and after wxID_OK reads the export list and the file name.
// An existing file is replaced only after one question: asked by the browse
// button's chooser about the name it returned, or by OK about any other name.
class wxCSVDialog : public wxDialog {
public:
    enum {
        ID_TITLE = 10000,
        ID_LINE = 10001,
        ID_AVAILABLE = 10002,
        ID_UP = 10003,
        ID_REMOVE = 10004,
        ID_ADD = 10005,
        ID_DOWN = 10006,
        ID_EXPORT = 10007,
        ID_FILE = 10008,
        ID_BROWSE = 10009,
    };

    explicit wxCSVDialog(wxWindow* parent, CsvDialogKind kind = CsvDialogKind::DataView);

    void SetFileName(const wxString& name);
    wxString GetFileName() const;
    void SetAvailableItems(const std::vector<wxString>& names);
    void SetExportItems(const std::vector<wxString>& names);
    std::vector<wxString> GetExportItems() const { return lists_.Exported(); }
    int FindInExportList(const wxString& name) const { return lists_.FindInExported(name); }

    // For tests and callers that look: the model behind the two lists.
    const CsvColumnLists& Lists() const { return lists_; }

private:
    void CreateControls();
    // The list boxes and arrows show the model.
    void ShowLists();
    void UpdateButtons();

    void OnSelect(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnUp(wxCommandEvent& event);
    void OnDown(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void ChooseFile();
    // The kind's check of OK; false keeps the dialog open (the user was told why).
    bool Validate() override;

    CsvDialogKind kind_;
    CsvColumnLists lists_;
    wxListBox* availableList_ = nullptr;
    wxListBox* exportList_ = nullptr;
    wxTextCtrl* fileField_ = nullptr;
    wxBitmapButton* up_ = nullptr;
    wxBitmapButton* down_ = nullptr;
    wxBitmapButton* remove_ = nullptr;
    wxBitmapButton* add_ = nullptr;
    // The name the chooser returned after its own replace question.
    wxString confirmedFile_;
};

} // namespace qvx::app
