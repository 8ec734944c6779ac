/*
 * Puts a page's find record into controls and turns button presses into find events. The
 * constructor builds the controls and fills them through SetData; a Find or Replace press then
 * goes through SendFindEvent, which writes the controls back to the record before the event
 * leaves. The record is held by pointer and not copied, so it must outlive the dialog's use. In
 * find mode there is no replace box, and replace_ stays null.
 */
#include "editor/gui/FindReplaceDialog.h"

#include <wx/button.h>
#include <wx/fdrepdlg.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qvx::editor {

namespace {

// Window ids, taken once for the process.
const wxWindowID kFindId = wxWindow::NewControlId();
const wxWindowID kReplaceId = wxWindow::NewControlId();
const wxWindowID kReplaceAllId = wxWindow::NewControlId();
const wxWindowID kSearchBoxId = wxWindow::NewControlId();
const wxWindowID kReplaceBoxId = wxWindow::NewControlId();
const wxWindowID kMatchCaseId = wxWindow::NewControlId();
const wxWindowID kWholeWordId = wxWindow::NewControlId();
const wxWindowID kBackwardsId = wxWindow::NewControlId();
const wxWindowID kWrapId = wxWindow::NewControlId();

wxArrayString Items(const std::vector<std::string>& history)
{
    wxArrayString items;
    for (const std::string& text : history)
        items.Add(wxString::FromUTF8(text));
    return items;
}

// Reads the drop-down list back in its own order, so a round trip through Items keeps the order of
// the history.
std::vector<std::string> History(const wxComboBox* box)
{
    std::vector<std::string> history;
    for (unsigned i = 0; i < box->GetCount(); ++i)
        history.push_back(box->GetString(i).utf8_string());
    return history;
}

// Adds the typed text to the list unless it is there already. The comparison respects case, so
// "Foo" and "foo" become two entries. New entries go to the end, which leaves the oldest first.
void AddToBox(wxComboBox* box)
{
    const wxString text = box->GetValue();
    if (box->FindString(text, true) == wxNOT_FOUND) {
        box->Append(text);
        box->SetValue(text);
    }
}

} // namespace

// kReplaceMode is this class's own bit, not a window style, so it is masked out before the style
// reaches wxDialog and kept in replaceMode_ instead.
FindReplaceDialog::FindReplaceDialog(wxWindow* parent, FindReplaceState* state, const wxString& title, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style & ~kReplaceMode, "dialog"),
      state_(state), replaceMode_((style & kReplaceMode) != 0)
{
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Search for:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Wide enough for a line of code, and as wide in both modes: the find
    // mode's two buttons would leave it a stub.
    const wxSize boxSize(FromDIP(300), -1);
    search_ = new wxComboBox(this, kSearchBoxId, wxEmptyString, wxDefaultPosition, boxSize, 0, nullptr,
                             wxCB_DROPDOWN);
    grid->Add(search_, 1, wxEXPAND | wxALL, 5);
    if (replaceMode_) {
        grid->Add(new wxStaticText(this, wxID_ANY, _("Replace with:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        replace_ = new wxComboBox(this, kReplaceBoxId, wxEmptyString, wxDefaultPosition, boxSize, 0, nullptr,
                                  wxCB_DROPDOWN);
        grid->Add(replace_, 1, wxEXPAND | wxALL, 5);
    }
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    matchCase_ = new wxCheckBox(this, kMatchCaseId, _("Match case"));
    wholeWord_ = new wxCheckBox(this, kWholeWordId, _("Match entire word only"));
    backwards_ = new wxCheckBox(this, kBackwardsId, _("Search backwards"));
    wrap_ = new wxCheckBox(this, kWrapId, _("Wrap around"));
    for (wxCheckBox* box : {matchCase_, wholeWord_, backwards_, wrap_})
        top->Add(box, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxFlexGridSizer(4, 0, 0);
    if (replaceMode_) {
        buttons->Add(new wxButton(this, wxID_CANCEL, _("&Close")), 0, wxALL, 5);
        buttons->Add(new wxButton(this, kReplaceAllId, _("Replace &All")), 0, wxALL, 5);
        buttons->Add(new wxButton(this, kReplaceId, _("&Replace")), 0, wxALL, 5);
    } else {
        // Two empty cells fill the first columns of the four, so that Close and Find stand in the
        // third and fourth.
        buttons->AddStretchSpacer();
        buttons->AddStretchSpacer();
        buttons->Add(new wxButton(this, wxID_CANCEL, _("&Close")), 0, wxALL, 5);
    }
    buttons->Add(new wxButton(this, kFindId, _("&Find")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);

    // Needs every control of the mode to exist already, as SetData writes to them all.
    SetData(*state_);
    SetSizerAndFit(top);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PressFind(); }, kFindId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PressReplace(); }, kReplaceId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PressReplaceAll(); }, kReplaceAllId);
}

void FindReplaceDialog::SetData(const FindReplaceState& state)
{
    // The items go in before the text, because replacing the list can clear the edit field.
    search_->Set(Items(state.findHistory));
    search_->SetValue(wxString::FromUTF8(state.findText));
    if (replace_ != nullptr) {
        replace_->Set(Items(state.replaceHistory));
        replace_->SetValue(wxString::FromUTF8(state.replaceText));
    }
    matchCase_->SetValue((state.flags & kFindMatchCase) != 0);
    wholeWord_->SetValue((state.flags & kFindWholeWord) != 0);
    backwards_->SetValue((state.flags & kFindBackwards) != 0);
    wrap_->SetValue((state.flags & kFindWrapAround) != 0);
}

// In find mode the record's replace text and replace history are left as they were, so a later
// replace dialog on the same record still finds them.
void FindReplaceDialog::GetData(FindReplaceState& state) const
{
    state.findText = search_->GetValue().utf8_string();
    state.findHistory = History(search_);
    if (replace_ != nullptr) {
        state.replaceText = replace_->GetValue().utf8_string();
        state.replaceHistory = History(replace_);
    }
    // The flags are rebuilt from nothing: with only "Match case" and "Wrap around" ticked the
    // result is kFindMatchCase | kFindWrapAround, and any other bit the record held is gone.
    state.flags = (matchCase_->GetValue() ? kFindMatchCase : 0u) | (wholeWord_->GetValue() ? kFindWholeWord : 0u) |
        (backwards_->GetValue() ? kFindBackwards : 0u) | (wrap_->GetValue() ? kFindWrapAround : 0u);
}

// The order matters: the boxes take the new text first so that GetData copies it into the history,
// and the record is complete before a handler runs, so the handler may read either the record or
// the event.
void FindReplaceDialog::SendFindEvent(wxEventType type)
{
    AddToBox(search_);
    if (replace_ != nullptr)
        AddToBox(replace_);
    GetData(*state_);
    wxFindDialogEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetFindString(wxString::FromUTF8(state_->findText));
    if (replace_ != nullptr)
        event.SetReplaceString(wxString::FromUTF8(state_->replaceText));
    event.SetFlags(static_cast<int>(state_->flags));
    // A wxDialog does not let command events travel up to its parent, so an event that nobody
    // handled here is handed to the parent explicitly.
    if (!GetEventHandler()->ProcessEvent(event) && GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

// The flag is not reset when the text changes, so a handler of FIND_NEXT must take the search text
// from the event or record and not assume that it equals the previous one.
void FindReplaceDialog::PressFind()
{
    SendFindEvent(searchStarted_ ? wxEVT_FIND_NEXT : wxEVT_FIND);
    searchStarted_ = true;
}

void FindReplaceDialog::PressReplace()
{
    SendFindEvent(wxEVT_FIND_REPLACE);
}

void FindReplaceDialog::PressReplaceAll()
{
    SendFindEvent(wxEVT_FIND_REPLACE_ALL);
}

} // namespace qvx::editor
