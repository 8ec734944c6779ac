#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxMenu;

namespace qvx::common {

// Recently used files, newest first, shown as a numbered submenu of an existing
// menu: entry n (from 1) has the identifier baseId + n.
class RecentFileMenu {
public:
    // The menu is not owned and not touched until the list changes.
    RecentFileMenu(wxMenu* menu, const wxString& title, int baseId, int maximum);

    // Puts a path that is not listed yet in front (dropping the oldest beyond
    // the maximum); false, and nothing changes, when it is listed (exact match).
    bool Add(const wxString& path);
    // Add for each path in list order; returns how many were added.
    int AddAll(const wxArrayString& paths);
    bool Remove(const wxString& path);

    const wxArrayString& GetPaths() const { return paths_; }
    // The path of a submenu entry's identifier, or empty.
    wxString PathOfId(int id) const;
    int GetBaseId() const { return baseId_; }

    // The entry text: its number, a blank and the path, shown as it is.
    static wxString EntryText(int number, const wxString& path);

private:
    void Rebuild();

    wxMenu* menu_;
    wxString title_;
    int baseId_;
    int maximum_;
    wxArrayString paths_;
};

} // namespace qvx::common
