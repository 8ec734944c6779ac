#pragma once

#include "server/core/RegionTable.h"

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/treectrl.h>

#include <cstdint>

namespace qvx::server {

// One region as the main window hands it to the regions dialog.
struct RegionBookmarkEntry {
    bool visible = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
    wxString name;
    wxString comment;
    wxColour colour;
};

// One user action in the regions dialog, queued to the main window: the
// region number (slot + 1), the action (BookmarkAction), a flag and a text.
class wxBookmarkEvent : public wxCommandEvent {
public:
    wxBookmarkEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new wxBookmarkEvent(*this); }

    int region = 0;
    int action = 0;
    bool value = false;
    wxString text;

private:
    wxDECLARE_DYNAMIC_CLASS(wxBookmarkEvent);
};
wxDECLARE_EVENT(wxEVT_BOOKMARK, wxBookmarkEvent);

// What a row of the tree is.
class wxBookmarkItemData : public wxTreeItemData {
public:
    enum Kind { NameRow = 0, VisibleRow, StartRow, EndRow, RangeRow, CommentRow };
    enum Flag { ToggleFlag = 1, EditFlag = 2, DeleteFlag = 4, JumpFlag = 8 };
    wxBookmarkItemData(int number, int kind, int flags) : number(number), kind(kind), flags(flags) {}
    int number;
    int kind;
    int flags;
};

// The tree of the regions: a branch of six rows per region. Only names are
// edited in place; times and comments are shown.
class wxBookmarks : public wxTreeCtrl {
public:
    explicit wxBookmarks(wxWindow* parent);

    void AddRegion(const RegionBookmarkEntry& bookmark);
    int NextNumber() { return nextNumber_++; }
    void DeleteAll();
    void ClearModified() { modified_ = false; }
    bool IsModified() const { return modified_; }
    void PostBookmarkEvent(int number, int action, bool value, const wxString& text);

    static wxBookmarkItemData* DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item);
    // The text of a time row: whole seconds are 0, the count is nanoseconds.
    static wxString TimeText(std::int64_t ns);
    // The smallest size of the tree, and the first width of its dialog.
    static inline const wxSize kMinSize{200, 300};
    int FirstWidth() const;

private:
    void OnBeginEdit(wxTreeEvent& event);
    void OnEndEdit(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    void OnSelected(wxTreeEvent& event);
    void Jump(const wxBookmarkItemData& data);

    int nextNumber_ = 1;
    bool modified_ = false;
};

// "Your regions": the main window keeps one for its whole life and only
// shows and hides it.
class BookmarksDialog : public wxDialog {
public:
    BookmarksDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

    void AddRegion(const RegionBookmarkEntry& bookmark) { tree_->AddRegion(bookmark); }
    int NextRegionNumber() { return tree_->NextNumber(); }
    void Clear();
    void ExpandAll(bool expand);
    void ClearModified() { tree_->ClearModified(); }
    bool IsModified() const { return tree_->IsModified(); }
    bool Show(bool show = true) override;

    wxBookmarks* Tree() const { return tree_; }

private:
    void OnClose(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    wxBookmarks* tree_;
    ReshowPlacement placement_;
};

} // namespace qvx::server
