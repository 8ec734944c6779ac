/*
 * Shows one log event as a set of text fields that are found again by their window ids.
 * CreateControls lays out the fields once; after that ShowEvent has the texts computed from the
 * event, the record and the view, and writes them through SetValue. The record is held by
 * reference, so the info block and the event array must outlive the dialog. Closing saves the
 * position and queues a command for the parent, while the dialog itself stays in existence.
 */
#include "views/data/app/InspectDialog.h"

#include "views/data/core/InspectorTexts.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace qvx::app::dataview {

namespace {

// Where the last inspector was closed.
wxPoint& LastPosition()
{
    // Shared by all inspectors of the process; the first one opens at (0, 0).
    static wxPoint position(0, 0);
    return position;
}

} // namespace

InspectDialog::InspectDialog(wxWindow* parent, qvx::ipc::SharedType<qvx::common::LogInfo>& info,
                             qvx::ipc::SharedArray<qvx::common::LogEvent>& events)
    : wxDialog(parent, wxID_ANY, _("Inspect"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      info_(info), events_(events)
{
    CreateControls();
    Move(LastPosition());
    Bind(wxEVT_CLOSE_WINDOW, &InspectDialog::OnClose, this);
    Bind(wxEVT_BUTTON, &InspectDialog::OnCloseButton, this, wxID_CANCEL);
}

// Adds one field to the grid, with a caption cell before it unless the label is empty. An empty
// label therefore suits a one-column grid, and a labelled field fills one row of two columns. A
// minimumWidth of 0 leaves the width to the text.
wxStaticText* InspectDialog::AddValue(wxWindow* box, wxSizer* grid, const wxString& label, int id,
                                      const wxString& initial, int minimumWidth)
{
    if (!label.empty())
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    auto* value = new wxStaticText(box, id, initial);
    if (minimumWidth > 0)
        value->SetMinSize(wxSize(minimumWidth, -1));
    grid->Add(value, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    return value;
}

void InspectDialog::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Returns the static box, which must be the parent of the fields, together with the grid that
    // places them. The last column takes the spare width: index 1 of two columns, index 0 of one.
    auto addBox = [&](const wxString& title, int columns) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        auto* grid = new wxFlexGridSizer(columns, 2, 4);
        grid->AddGrowableCol(columns - 1);
        box->Add(grid, 1, wxEXPAND | wxALL, 3);
        column->Add(box, 0, wxEXPAND | wxALL, 5);
        return std::make_pair(box->GetStaticBox(), grid);
    };
    auto [state, stateGrid] = addBox(_("Position/State"), 2);
    AddValue(state, stateGrid, _("Position:"), kPositionId, wxEmptyString, 0);
    AddValue(state, stateGrid, _("State:"), kStateId, wxEmptyString, 0);
    auto [when, whenGrid] = addBox(_("Absolute Date/Time"), 1);
    // The placeholder texts are there to be measured: SetSizerAndFit below sizes the dialog from
    // them, so 32 X's reserve room for a date and time.
    AddValue(when, whenGrid, wxEmptyString, kDateTimeId, wxString('X', 32), 0);
    auto [diff, diffGrid] = addBox(_("Time Difference"), 2);
    AddValue(diff, diffGrid, _("Prev:"), kPreviousId, "0.000000s", 130);
    AddValue(diff, diffGrid, _("Next:"), kNextId, "0.000000s", 100);
    auto [as, asGrid] = addBox(_("View as..."), 2);
    AddValue(as, asGrid, _("Dec:"), kDecimalId, "XX", 70);
    AddValue(as, asGrid, _("Hex:"), kHexId, "XX", 40);
    AddValue(as, asGrid, _("Ascii:"), kAsciiId, "''", 80);
    AddValue(as, asGrid, _("Binary:"), kBinaryId, "xxxxxxxx", 100);
    column->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(column);
}

void InspectDialog::SetValue(int id, const std::string& utf8)
{
    // An id that belongs to no static text is ignored, since wxDynamicCast passes a null pointer
    // through.
    if (auto* text = wxDynamicCast(FindWindow(id), wxStaticText))
        text->SetLabel(wxString::FromUTF8(utf8));
}

wxString InspectDialog::ValueText(int id) const
{
    const auto* text = wxDynamicCast(FindWindow(id), wxStaticText);
    return text != nullptr ? text->GetLabel() : wxString();
}

// Blanks the position and the four notations. State, date and time, and both time differences keep
// the texts of the last valid event.
void InspectDialog::ClearValues()
{
    InspectorTexts blank;
    ClearInspectorValues(blank);
    SetValue(kPositionId, blank.position);
    SetValue(kDecimalId, blank.decimal);
    SetValue(kHexId, blank.hex);
    SetValue(kAsciiId, blank.ascii);
    SetValue(kBinaryId, blank.binary);
}

void InspectDialog::ShowEvent(const qvx::common::LogEvent& event, int view)
{
    if (!event.IsValid()) {
        ClearValues();
        return;
    }
    InspectorTexts texts;
    ComputeInspectorTexts(event, view, events_, *info_.Get(), texts);
    SetValue(kPositionId, texts.position);
    if (auto* state = wxDynamicCast(FindWindow(kStateId), wxStaticText)) {
        state->SetLabel(wxGetTranslation(wxString::FromUTF8(texts.state)));
        // The colour is set on every call, so that the red of an error does not stay for the next
        // normal event.
        state->SetForegroundColour(texts.stateIsError ? wxColour(255, 0, 0) : *wxBLACK);
    }
    SetValue(kDateTimeId, texts.dateTime);
    // Only the kNoMore marker is a message to translate; a time difference passes unchanged. The
    // result goes back to UTF-8 because SetValue expects that.
    auto neighbour = [](const std::string& text) {
        return text == kNoMore ? wxGetTranslation(kNoMore).utf8_string() : text;
    };
    SetValue(kPreviousId, neighbour(texts.previous));
    SetValue(kNextId, neighbour(texts.next));
    SetValue(kDecimalId, texts.decimal);
    SetValue(kHexId, texts.hex);
    SetValue(kAsciiId, texts.ascii);
    SetValue(kBinaryId, texts.binary);
    // The new labels may need other widths, so the sizers place them again within the present
    // window size.
    Layout();
}

void InspectDialog::NotifyClosed()
{
    LastPosition() = GetPosition();
    wxCommandEvent closed(wxEVT_MENU, kClosedCommand);
    closed.SetEventObject(this);
    // AddPendingEvent queues a copy, so the local event may go out of scope and the parent acts
    // only after this handler has returned.
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->AddPendingEvent(closed);
}

void InspectDialog::OnClose(wxCloseEvent& event)
{
    // Vetoing tells the caller of Close that the window is still there; the notice goes out
    // whether or not a veto is possible.
    if (event.CanVeto())
        event.Veto();
    NotifyClosed();
}

void InspectDialog::OnCloseButton(wxCommandEvent&)
{
    NotifyClosed();
}

} // namespace qvx::app::dataview
