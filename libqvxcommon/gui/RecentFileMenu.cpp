/*
 * Keeps a newest-first list of distinct paths and mirrors it as a numbered submenu of a menu owned
 * elsewhere. A successful Add or Remove changes the list first and then rebuilds the whole
 * submenu, so numbers and identifiers follow the current order. PathOfId reverses the numbering
 * for a picked entry.
 */
#include "libqvxcommon/gui/RecentFileMenu.h"

#include <wx/menu.h>

namespace qvx::common {

RecentFileMenu::RecentFileMenu(wxMenu* menu, const wxString& title, int baseId, int maximum)
    : menu_(menu), title_(title), baseId_(baseId), maximum_(maximum)
{
}

bool RecentFileMenu::Add(const wxString& path)
{
    if (paths_.Index(path, true) != wxNOT_FOUND)
        return false;
    paths_.Insert(path, 0);
    // A negative maximum sets no limit. With maximum 3, a fourth path pushes out the one at index
    // 3.
    while (maximum_ >= 0 && paths_.GetCount() > static_cast<size_t>(maximum_))
        paths_.RemoveAt(paths_.GetCount() - 1);
    Rebuild();
    return true;
}

int RecentFileMenu::AddAll(const wxArrayString& list)
{
    int added = 0;
    // Each new path goes to the front, so the last one added ends up as entry 1.
    for (const wxString& path : list)
        added += Add(path) ? 1 : 0;
    return added;
}

bool RecentFileMenu::Remove(const wxString& path)
{
    const int at = paths_.Index(path, true);
    if (at == wxNOT_FOUND)
        return false;
    paths_.RemoveAt(static_cast<size_t>(at));
    Rebuild();
    return true;
}

wxString RecentFileMenu::PathOfId(int id) const
{
    // With baseId 500 and three paths, 501 to 503 give indexes 0 to 2; 500 is the submenu itself
    // and gives an empty string.
    const long n = static_cast<long>(id) - baseId_;
    if (n < 1 || n > static_cast<long>(paths_.GetCount()))
        return {};
    return paths_[static_cast<size_t>(n - 1)];
}

wxString RecentFileMenu::EntryText(int number, const wxString& path)
{
    // "&" would turn into a mnemonic and a tab would start an accelerator.
    wxString shown = path;
    shown.Replace("&", "&&");
    shown.Replace("\t", " ");
    return wxString::Format("%d ", number) + shown;
}

void RecentFileMenu::Rebuild()
{
    if (menu_ == nullptr)
        return;
    // Keep the submenu where the owner put it among the menu's other items.
    int position = -1;
    const wxMenuItemList& items = menu_->GetMenuItems();
    int index = 0;
    for (const wxMenuItem* item : items) {
        if (item->GetId() == baseId_) {
            position = index;
            break;
        }
        ++index;
    }
    // Destroy deletes the old submenu too, which frees its identifiers for the new entries.
    if (position >= 0)
        menu_->Destroy(baseId_);

    if (paths_.IsEmpty())
        return;
    auto* submenu = new wxMenu;
    for (size_t i = 0; i < paths_.GetCount(); ++i) {
        const int number = static_cast<int>(i) + 1;
        submenu->Append(baseId_ + number, EntryText(number, paths_[i]), wxString());
    }
    // The menu takes ownership of the submenu here.
    if (position >= 0)
        menu_->Insert(static_cast<size_t>(position), baseId_, title_, submenu, wxString());
    else
        menu_->Append(baseId_, title_, submenu, wxString());
    menu_->Enable(baseId_, true);
}

} // namespace qvx::common
