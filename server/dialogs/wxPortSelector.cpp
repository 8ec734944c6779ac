/*
 * Keeps a list of entries with an enabled flag for each and shows the selected one as the button's
 * label. A press builds a menu from MenuEntries, and the chosen entry goes through Pick, which
 * updates the selection and queues the choice event. SetSelection changes the label without any
 * event, so code can preset an entry quietly.
 */
#include "server/dialogs/wxPortSelector.h"

#include <wx/menu.h>

namespace qvx::server {

wxPortSelector::wxPortSelector(wxWindow* parent, wxWindowID id)
    : wxButton(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBU_LEFT)
{
    Bind(wxEVT_BUTTON, &wxPortSelector::OnPress, this);
}

void wxPortSelector::SetItems(const std::vector<std::string>& items)
{
    items_ = items;
    // Both vectors must keep the same length: MenuEntries indexes enabled_ by positions in items_.
    enabled_.assign(items.size(), true);
    selection_ = -1;
    ShowSelection();
}

void wxPortSelector::SetItemEnabled(std::size_t index, bool enabled)
{
    if (index < enabled_.size())
        enabled_[index] = enabled;
}

bool wxPortSelector::IsItemEnabled(std::size_t index) const
{
    return index < enabled_.size() && enabled_[index];
}

// A negative index is ignored too, so a selection can be cleared only through SetItems.
void wxPortSelector::SetSelection(int index)
{
    if (index < 0 || !IsItemEnabled(static_cast<std::size_t>(index)))
        return;
    selection_ = index;
    ShowSelection();
}

wxString wxPortSelector::GetString(std::size_t index) const
{
    return index < items_.size() ? wxString::FromUTF8(items_[index]) : wxString();
}

std::vector<std::size_t> wxPortSelector::MenuEntries() const
{
    std::vector<std::size_t> entries;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (enabled_[i])
            entries.push_back(i);
    return entries;
}

void wxPortSelector::Pick(std::size_t index)
{
    // Picking the current entry again sends nothing.
    if (static_cast<int>(index) == selection_ || !IsItemEnabled(index))
        return;
    SetSelection(static_cast<int>(index));
    wxCommandEvent choice(wxEVT_CHOICE, GetId());
    choice.SetEventObject(this);
    choice.SetInt(selection_);
    choice.SetString(GetString(index));
    // The event is queued rather than handled at once, so the parent may refill this control in
    // its handler without doing so in the middle of Pick.
    if (GetParent())
        GetParent()->GetEventHandler()->AddPendingEvent(choice);
}

void wxPortSelector::OnPress(wxCommandEvent&)
{
    const std::vector<std::size_t> entries = MenuEntries();
    if (entries.empty())
        return;
    wxMenu menu;
    // Identifiers follow the entry's index, not its menu row: with entry 0 disabled, the first row
    // is entry 1 with identifier 2, and choosing it gives Pick(1).
    for (const std::size_t index : entries)
        menu.Append(static_cast<int>(index) + 1, GetString(index));
    // Menu identifiers start at 1: 0 is the toolkit's "nothing chosen".
    const int chosen = GetPopupMenuSelectionFromUser(menu, wxPoint(0, GetSize().GetHeight()));
    if (chosen != wxID_NONE && chosen >= 1)
        Pick(static_cast<std::size_t>(chosen - 1));
}

void wxPortSelector::ShowSelection()
{
    const wxString text = selection_ >= 0 ? GetString(static_cast<std::size_t>(selection_)) : wxString();
    SetLabel(text + wxString::FromUTF8("  \u25BE"));
    // Drops the cached best size, so that the next layout measures the new label.
    InvalidateBestSize();
}

} // namespace qvx::server
