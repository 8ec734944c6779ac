/*
 * Shows the regions as a tree and turns clicks, edits and key presses on its rows into
 * wxBookmarkEvents for the application's top window. Each row carries a region number, a kind and
 * flags, and the tree handlers decide by these flags what a row lets the user do. A rename, toggle
 * or deletion changes the tree at once, and the queued event then reports it under the region's
 * number. The dialog around the tree adds Help and Close, and it is hidden rather than destroyed,
 * so the tree keeps its content between showings.
 */
#include "server/dialogs/BookmarksDialog.h"

#include "libqvxcommon/core/TimeSpan.h"
#include "libqvxcommon/gui/OwnButtonLabel.h"
#include "server/core/RegionTable.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

namespace qvx::server {

wxIMPLEMENT_DYNAMIC_CLASS(wxBookmarkEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_BOOKMARK, wxBookmarkEvent);

namespace {

using Data = wxBookmarkItemData;

} // namespace

wxBookmarks::wxBookmarks(wxWindow* parent)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_EDIT_LABELS | wxTR_FULL_ROW_HIGHLIGHT, wxDefaultValidator,
                 "treeCtrl")
{
    // The root has number 0 and no flags, so the handlers neither edit, delete nor jump for it.
    AddRoot(_("Regions"), -1, -1, new Data(0, Data::NameRow, 0));
    SetMinSize(kMinSize);
    SetToolTip(_("Double click name or visible for\nedit, click start/end to jump to region"));
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &wxBookmarks::OnBeginEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &wxBookmarks::OnEndEdit, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &wxBookmarks::OnActivated, this);
    Bind(wxEVT_TREE_KEY_DOWN, &wxBookmarks::OnKeyDown, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &wxBookmarks::OnSelected, this);
}

int wxBookmarks::FirstWidth() const
{
    // A region's rows whole, in the program's language: the widest label with
    // a long time, two levels in, beside a scroll bar.
    const wxString longTime = TimeText(-999'123'456'789);
    int rowWidth = 0;
    for (const wxString& label : {_("Visible: "), _("Start: "), _("End: "), _("Range: "), _("Your Comment...")})
        rowWidth = std::max(rowWidth, GetTextExtent(label + longTime).x);
    const int width =
        rowWidth + 3 * static_cast<int>(GetIndent()) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 16;
    return std::max(kMinSize.x, width);
}

wxString wxBookmarks::TimeText(std::int64_t ns)
{
    // Seconds 0 plus a signed count: the span's own normalisation makes a
    // negative count negative seconds with a positive remainder.
    common::TimeSpanNs span(0, ns);
    return wxString::FromUTF8(span.ToText());
}

Data* wxBookmarks::DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // An invalid item gives null, and so does a row without data of this type, so callers test one
    // pointer for both cases.
    return item.IsOk() ? dynamic_cast<Data*>(tree.GetItemData(item)) : nullptr;
}

void wxBookmarks::AddRegion(const RegionBookmarkEntry& bookmark)
{
    // The number is used up even when the region brings its own name, because all six rows store
    // it and the events identify the region by it.
    const int n = NextNumber();
    const wxString name = bookmark.name.empty() ? wxString::Format(_("Region%i"), n) : bookmark.name;
    const wxTreeItemId root = GetRootItem();
    const wxTreeItemId nameRow =
        AppendItem(root, name, -1, -1, new Data(n, Data::NameRow, Data::EditFlag | Data::DeleteFlag));
    SetItemBackgroundColour(nameRow, bookmark.colour);
    // Each entry is a text with its row kind and flags. The range is subtracted unsigned because
    // the signed difference of two far apart times could overflow, which is undefined; for
    // ordinary values the result is the same, e.g. start -5 and end 10 give 15.
    const std::pair<wxString, std::pair<int, int>> rows[] = {
        {_("Visible: ") + wxString::Format("%d", bookmark.visible ? 1 : 0), {Data::VisibleRow, Data::ToggleFlag}},
        {_("Start: ") + TimeText(bookmark.start), {Data::StartRow, Data::JumpFlag}},
        {_("End: ") + TimeText(bookmark.end), {Data::EndRow, Data::JumpFlag}},
        {_("Range: ") +
             TimeText(static_cast<std::int64_t>(static_cast<std::uint64_t>(bookmark.end) -
                                                static_cast<std::uint64_t>(bookmark.start))),
         {Data::RangeRow, 0}},
        // A region keeps no comment: the row is shown, never edited.
        {_("Your Comment...") + bookmark.comment, {Data::CommentRow, 0}},
    };
    for (const auto& [text, kind] : rows) {
        const wxTreeItemId row = AppendItem(nameRow, text, -1, -1, new Data(n, kind.first, kind.second));
        SetItemBackgroundColour(row, bookmark.colour);
    }
}

void wxBookmarks::DeleteAll()
{
    // Only the children go. The root has to stay, since AddRegion appends to it.
    DeleteChildren(GetRootItem());
    // Regions added after this count from 1 again, in step with a freshly filled list.
    nextNumber_ = 1;
    modified_ = false;
}

void wxBookmarks::PostBookmarkEvent(int number, int action, bool value, const wxString& text)
{
    // The event is queued, not processed here, so the receiver runs after the current tree handler
    // has returned and may rebuild the tree without removing rows that handler still uses.
    auto* event = new wxBookmarkEvent(wxEVT_BOOKMARK, -1);
    event->region = number;
    event->action = action;
    event->value = value;
    event->text = text;
    // QueueEvent takes ownership of the event. Without a top window nobody would free it, so it is
    // deleted here.
    if (wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr)
        top->GetEventHandler()->QueueEvent(event);
    else
        delete event;
    modified_ = true;
}

void wxBookmarks::Jump(const Data& data)
{
    // Only Start and End rows carry JumpFlag, so whatever is not a StartRow here is an EndRow.
    PostBookmarkEvent(data.number, data.kind == Data::StartRow ? kBookmarkGotoStart : kBookmarkGotoEnd, false,
                      wxEmptyString);
}

void wxBookmarks::OnBeginEdit(wxTreeEvent& event)
{
    const Data* data = DataOf(*this, event.GetItem());
    if (data != nullptr && (data->flags & Data::EditFlag) && data->number != 0)
        return;
    // Rows other than a region's name never open the editor. For a Start or End row the attempt
    // counts as a jump: a click on a row that is already selected changes no selection, so
    // OnSelected would not see it.
    event.Veto();
    if (data != nullptr && (data->flags & Data::JumpFlag))
        Jump(*data);
}

void wxBookmarks::OnEndEdit(wxTreeEvent& event)
{
    const Data* data = DataOf(*this, event.GetItem());
    // A cancelled or empty edit keeps the old name and posts nothing.
    if (data == nullptr || event.IsEditCancelled() || event.GetLabel().empty() || data->kind != Data::NameRow) {
        event.Veto();
        return;
    }
    // What the region's slot can hold, cut on a character boundary; the row
    // shows exactly that (the edit is vetoed after the text is set, so the
    // control does not put the typed text back).
    const wxString stored = wxString::FromUTF8(StorableRegionName(event.GetLabel().utf8_string()));
    event.Veto();
    SetItemText(event.GetItem(), stored);
    PostBookmarkEvent(data->number, kBookmarkRename, false, stored);
}

void wxBookmarks::OnActivated(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    const Data* data = DataOf(*this, item);
    if (data != nullptr && (data->flags & Data::ToggleFlag)) {
        wxString text = GetItemText(item);
        // Replace returns how many places it changed. "Visible: 0" becomes "Visible: 1" in the
        // first call; "Visible: 1" has no 0, so the count is 0 and the second call turns it into
        // "Visible: 0". This needs a label without the digits 0 and 1 in every translation.
        if (text.Replace("0", "1") == 0)
            text.Replace("1", "0");
        SetItemText(item, text);
        // The new state is read back from the changed text, so the event and the row agree.
        PostBookmarkEvent(data->number, kBookmarkSetVisible, text.Contains("1"), wxEmptyString);
    } else if (data != nullptr && (data->flags & Data::EditFlag) && data->number != 0) {
        // EditLabel goes through OnBeginEdit, which has the same conditions and lets the edit
        // start.
        EditLabel(item);
    }
    event.Veto();
}

void wxBookmarks::OnKeyDown(wxTreeEvent& event)
{
    if (event.GetKeyCode() != WXK_DELETE) {
        // Other keys go on to the control, which needs them for moving through the tree.
        event.Skip();
        return;
    }
    const wxTreeItemId item = GetSelection();
    const Data* data = DataOf(*this, item);
    if (data != nullptr && (data->flags & Data::DeleteFlag) &&
        wxMessageBox(_("Do you really want to delete this region?"), _("Delete region"), wxYES_NO, this) == wxYES) {
        // Post before Delete: deleting the item frees the data that holds the number. The five
        // rows below go with the name row, and the remaining regions keep their numbers.
        PostBookmarkEvent(data->number, kBookmarkRemove, false, wxEmptyString);
        Delete(item);
    }
}

void wxBookmarks::OnSelected(wxTreeEvent& event)
{
    // Moving onto a Start or End row with the arrow keys also changes the selection, so it jumps
    // just as a click does.
    const Data* data = DataOf(*this, event.GetItem());
    if (data != nullptr && (data->flags & Data::JumpFlag))
        Jump(*data);
}

BookmarksDialog::BookmarksDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    tree_ = new wxBookmarks(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(tree_, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_HELP, _("&Help")), 0, wxEXPAND | wxALL, 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CLOSE, _("&Close")), 0, wxEXPAND | wxALL, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    // Done before the sizer fits the dialog, so that the labels as finally shown count in its
    // size.
    qvx::app::ShowOwnLabels(this);
    SetSizerAndFit(top);
    // Wide enough for the rows at first, free to shrink to the tree's minimum.
    SetSize(wxSize(GetSize().x + tree_->FirstWidth() - tree_->GetSize().x, GetSize().y));
    // No Cancel button: Escape stands for Close, as in any other dialog.
    SetEscapeId(wxID_CLOSE);

    Bind(wxEVT_BUTTON, &BookmarksDialog::OnClose, this, wxID_CLOSE);
    Bind(wxEVT_BUTTON, &BookmarksDialog::OnHelp, this, wxID_HELP);
    // Handling the close event without Skip keeps the default handling away; the dialog is only
    // hidden, and through the override below.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Show(false); });
}

void BookmarksDialog::Clear()
{
    tree_->DeleteAll();
}

void BookmarksDialog::ExpandAll(bool expand)
{
    if (expand)
        tree_->ExpandAll();
    else
        tree_->CollapseAll();
}

bool BookmarksDialog::Show(bool show)
{
    // The position is taken while the window is still on screen. Hiding an already hidden dialog
    // leaves the remembered place alone.
    if (!show && IsShown()) {
        const wxPoint where = GetPosition();
        placement_.Hidden({where.x, where.y});
    }
    const bool result = wxDialog::Show(show);
    wxString desktop;
    wxGetEnv("XDG_CURRENT_DESKTOP", &desktop);
    if (show) {
        // The move comes after wxDialog::Show, since a window manager may choose its own place
        // when the window appears. Whether one is needed is decided from the desktop's name.
        if (const auto to = placement_.AfterShow(desktop.utf8_string()))
            Move(to->x, to->y);
    }
    return result;
}

void BookmarksDialog::OnClose(wxCommandEvent&)
{
    Show(false);
}

void BookmarksDialog::OnHelp(wxCommandEvent&)
{
    // Sent as a menu command, so the parent opens help the same way as from its menu; the string
    // names the topic. Without a parent nothing happens.
    wxCommandEvent help(wxEVT_MENU, wxID_HELP_CONTENTS);
    help.SetString("\"Regions\"");
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(help);
}

} // namespace qvx::server
