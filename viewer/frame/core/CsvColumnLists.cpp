/*
 * Moves column names between an available list and an export list and keeps a selected row for
 * each. Select records the user's choice; Add, Remove, MoveUp and MoveDown act on it and do
 * nothing without a valid row, and UpdateButtons derives from the same state which of them apply.
 * Selections are plain indexes into the vectors, so code that erases or reorders names must adjust
 * them as well.
 */
#include "viewer/frame/core/CsvColumnLists.h"

#include <wx/intl.h>

#include <utility>

namespace qvx::app {

namespace {

int FindNoCase(const std::vector<wxString>& names, const wxString& name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].IsSameAs(name, false))
            return static_cast<int>(i);
    }
    return -1;
}

bool IsRow(const std::vector<wxString>& names, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < names.size();
}

} // namespace

void CsvColumnLists::SetAvailable(std::vector<wxString> names)
{
    available_ = std::move(names);
    availableSelection_ = -1;
}

void CsvColumnLists::SetExported(const std::vector<wxString>& names)
{
    for (const wxString& name : names) {
        const int at = FindNoCase(available_, name);
        if (at < 0)
            continue;
        // The entry leaves the available list at once, so a name repeated in `names` cannot take
        // it twice.
        available_.erase(available_.begin() + at);
        exported_.push_back(name);
    }
    // Erasing shifts the rows behind it, so the old index could now point at another column. The
    // export selection stays valid because names are only appended there.
    availableSelection_ = -1;
}

void CsvColumnLists::ClearExported()
{
    exported_.clear();
    exportSelection_ = -1;
}

int CsvColumnLists::FindInExported(const wxString& name) const
{
    return FindNoCase(exported_, name);
}

void CsvColumnLists::Select(List list, int row)
{
    lastList_ = list;
    if (list == List::Available) {
        // A row outside the list is stored as -1, but the list still becomes the last one used.
        availableSelection_ = IsRow(available_, row) ? row : -1;
        exportSelection_ = -1;
    } else {
        exportSelection_ = IsRow(exported_, row) ? row : -1;
        availableSelection_ = -1;
    }
}

void CsvColumnLists::Add()
{
    if (!IsRow(available_, availableSelection_))
        return;
    exported_.push_back(available_[availableSelection_]);
    available_.erase(available_.begin() + availableSelection_);
    // With neither list selected now, UpdateButtons reports no usable button until the next
    // Select.
    availableSelection_ = -1;
}

void CsvColumnLists::Remove()
{
    // An entry with an empty name cannot be moved back; it stays in the export list.
    if (!IsRow(exported_, exportSelection_) || exported_[exportSelection_].empty())
        return;
    available_.push_back(exported_[exportSelection_]);
    exported_.erase(exported_.begin() + exportSelection_);
    exportSelection_ = -1;
}

void CsvColumnLists::MoveUp()
{
    if (exported_.size() < 2 || !IsRow(exported_, exportSelection_) || exportSelection_ == 0)
        return;
    std::swap(exported_[exportSelection_ - 1], exported_[exportSelection_]);
    --exportSelection_;
}

void CsvColumnLists::MoveDown()
{
    if (exported_.size() < 2 || !IsRow(exported_, exportSelection_) || !IsRow(exported_, exportSelection_ + 1))
        return;
    std::swap(exported_[exportSelection_], exported_[exportSelection_ + 1]);
    ++exportSelection_;
}

CsvColumnLists::Buttons CsvColumnLists::UpdateButtons()
{
    Buttons buttons;
    if (availableSelection_ < 0 && exportSelection_ < 0)
        return buttons;
    if (lastList_ == List::Available || exported_.empty()) {
        lastList_ = List::Available;
        buttons.add = true;
        return buttons;
    }
    buttons.remove = true;
    const int n = static_cast<int>(exported_.size());
    if (n >= 2) {
        // With three rows, row 0 allows only down, row 1 both and row 2 only up.
        buttons.up = exportSelection_ > 0;
        buttons.down = exportSelection_ >= 0 && exportSelection_ < n - 1;
    }
    return buttons;
}

wxString CsvSettingsProblem(bool fileNameEmpty, bool exportListEmpty)
{
    wxString message;
    if (fileNameEmpty)
        message += _("You must enter a valid path/filename!");
    if (exportListEmpty) {
        // The second wording starts with a line break and "And", so it fits only behind the file
        // name message.
        if (message.empty())
            message += _("You must add at least on exported value!");
        else
            message += _("\nAnd you must add at least on exported value!");
    }
    return message;
}

} // namespace qvx::app
