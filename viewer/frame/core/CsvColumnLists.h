#pragma once

#include <wx/string.h>

#include <vector>

namespace qvx::app {

// The two lists of the CSV export dialog without the window: the columns that
// can be exported and, in output order, those that will be. A name is in at
// most one of them; names moved across go to the end of the other list. Each
// list has at most one selected row, and a selection in one clears the other.
// The dialog mirrors this model into its two list boxes.
class CsvColumnLists {
public:
    enum class List { Available, Export };
    struct Buttons {
        bool up = false;
        bool down = false;
        bool remove = false;
        bool add = false;
        bool operator==(const Buttons&) const = default;
    };

    const std::vector<wxString>& Available() const { return available_; }
    const std::vector<wxString>& Exported() const { return exported_; }
    int AvailableSelection() const { return availableSelection_; }
    int ExportSelection() const { return exportSelection_; }
    List LastList() const { return lastList_; }

    // Replaces the available names; no row stays selected.
    void SetAvailable(std::vector<wxString> names);
    // Moves each name found among the available ones (any case) to the export
    // list, as it is written here; names not available are skipped.
    void SetExported(const std::vector<wxString>& names);
    void ClearExported();
    // Position in the export list (any case), -1 when absent.
    int FindInExported(const wxString& name) const;

    // The user selected a row (-1: none): that list becomes the last one and
    // the other list loses its selection.
    void Select(List list, int row);

    // The selected available name to the end of the export list.
    void Add();
    // The selected export name back to the end of the available list.
    void Remove();
    // The selected export name one place up or down; the selection follows it.
    void MoveUp();
    void MoveDown();

    // Which arrows may be used now. Asking may switch the last list back to
    // the available one when nothing is exported.
    Buttons UpdateButtons();

private:
    std::vector<wxString> available_;
    std::vector<wxString> exported_;
    int availableSelection_ = -1;
    int exportSelection_ = -1;
    List lastList_ = List::Available;
};

// The "Incomplete settings" text of the data view's dialog ("" when complete).
wxString CsvSettingsProblem(bool fileNameEmpty, bool exportListEmpty);

} // namespace qvx::app
