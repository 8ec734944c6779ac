#include "libqvxcommon/gui/RecentFileMenu.h"

#include <wx/menu.h>

namespace qvx::common {

RecentFileMenu::RecentFileMenu(wxMenu* menu, const wxString& title, int baseId, int maximum)
    : menu(menu), title(title), baseId(baseId), maximum(maximum)
{
}

bool RecentFileMenu::Add(const wxString& path)
{
    if (paths.Index(path, true) != wxNOT_FOUND)
        return false;
    paths.Insert(path, 0);
    while (maximum >= 0 && paths.GetCount() > static_cast<size_t>(maximum))
        paths.RemoveAt(paths.GetCount() - 1);
    Rebuild();
    return true;
}

int RecentFileMenu::AddAll(const wxArrayString& list)
{
    int added = 0;
    for (const wxString& path : list)
        added += Add(path) ? 1 : 0;
    return added;
}

bool RecentFileMenu::Remove(const wxString& path)
{
    const int at = paths.Index(path, true);
    if (at == wxNOT_FOUND)
        return false;
    paths.RemoveAt(static_cast<size_t>(at));
    Rebuild();
    return true;
}

wxString RecentFileMenu::PathOfId(int id) const
{
    const long n = static_cast<long>(id) - baseId;
    if (n < 1 || n > static_cast<long>(paths.GetCount()))
        return {};
    return paths[static_cast<size_t>(n - 1)];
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
    if (menu == nullptr)
        return;
    // Keep the submenu where the owner put it among the menu's other items.
    int position = -1;
    const wxMenuItemList& items = menu->GetMenuItems();
    int index = 0;
    for (const wxMenuItem* item : items) {
        if (item->GetId() == baseId) {
            position = index;
            break;
        }
        ++index;
    }
    if (position >= 0)
        menu->Destroy(baseId);

    if (paths.IsEmpty())
        return;
    auto* submenu = new wxMenu;
    for (size_t i = 0; i < paths.GetCount(); ++i) {
        const int number = static_cast<int>(i) + 1;
        submenu->Append(baseId + number, EntryText(number, paths[i]), wxString());
    }
    if (position >= 0)
        menu->Insert(static_cast<size_t>(position), baseId, title, submenu, wxString());
    else
        menu->Append(baseId, title, submenu, wxString());
    menu->Enable(baseId, true);
}

} // namespace qvx::common
