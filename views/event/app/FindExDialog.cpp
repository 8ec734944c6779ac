/*
 * Shows the rule, progress, message and buttons of a search, but runs no search itself. Button
 * clicks change the local match history where needed and then go to the parent as
 * wxEVT_FINDEX_COMMAND, with the action in the event's id. Results come back through SetSearching,
 * SetProgress, SetMessage, AddMatch and the error mark. Which buttons are enabled follows from the
 * history, the searching flag and the check box, so a change to one of these is followed by
 * UpdateControls. Closing hides the dialog and is refused while a search runs.
 */
#include "views/event/app/FindExDialog.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace qvx::app::eventview {

wxDEFINE_EVENT(wxEVT_FINDEX_COMMAND, wxCommandEvent);

const wxColour FindExDialog::kErrorColour(255, 255, 192);

namespace {

// Same number as kContents in EventViewIds of AppFrame.h; the two must change together, since
// OnHelp sends this id to the parent as a menu command.
constexpr int kHelpCommand = 5015;

} // namespace

FindExDialog::FindExDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Level Finder"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxWANTS_CHARS,
               "dialog")
{
    // The frame receives every command while the dialog is open.
    SetExtraStyle(GetExtraStyle() & ~wxWS_EX_BLOCK_EVENTS);
    // Must come before UpdateControls, which uses the button, check box and rule pointers set
    // here.
    CreateControls();
    UpdateControls();
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, kHelp);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    SetEscapeId(kClose);

    Bind(wxEVT_BUTTON, &FindExDialog::OnStart, this, kStart);
    Bind(wxEVT_BUTTON, &FindExDialog::OnPrev, this, kPrev);
    Bind(wxEVT_BUTTON, &FindExDialog::OnNext, this, kNext);
    Bind(wxEVT_BUTTON, &FindExDialog::OnAbort, this, kAbort);
    Bind(wxEVT_BUTTON, &FindExDialog::OnClose, this, kClose);
    Bind(wxEVT_BUTTON, &FindExDialog::OnHelp, this, kHelp);
    // The F1 accelerator arrives as a menu event, not a button event, so kHelp needs this second
    // binding.
    Bind(wxEVT_MENU, &FindExDialog::OnHelp, this, kHelp);
    Bind(wxEVT_CHECKBOX, &FindExDialog::OnFromCursor, this, kFromCursor);
    Bind(wxEVT_CLOSE_WINDOW, &FindExDialog::OnCloseWindow, this);
}

void FindExDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    // The label shares its id with the kSearchNext command of OnNext; they do not clash, because
    // the command travels as its own event type.
    head->Add(new wxStaticText(this, kSearchNext, _("Input your search rules")), 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    head->Add(new wxButton(this, kHelp, _("Help"), wxDefaultPosition, wxSize(80, -1)), 0, wxALL, 5);
    top->Add(head, 0, wxEXPAND);

    rule_ = new wxTextCtrl(this, kRuleText, wxEmptyString, wxDefaultPosition, wxSize(-1, 100),
                           wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP);
    top->Add(rule_, 1, wxEXPAND | wxALL, 5);

    auto* progress = new wxBoxSizer(wxHORIZONTAL);
    progress->Add(new wxStaticText(this, kSearchedLabel, _("Searched [%]")), 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    gauge_ = new wxGauge(this, kGauge, 100, wxDefaultPosition, wxSize(100, -1));
    progress->Add(gauge_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    top->Add(progress, 0, wxEXPAND);
    // Room for the longest message, kept, so a message never resizes the dialog.
    message_ = new wxStaticText(this, kMessage, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    message_->SetMinSize(wxSize(-1, 4 * GetCharHeight() + 4));
    top->Add(message_, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    top->Add(new wxStaticLine(this, kLine), 0, wxEXPAND | wxALL, 5);

    fromCursor_ = new wxCheckBox(this, kFromCursor, _("Start searching from cursor position"));
    top->Add(fromCursor_, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const wxSize button(80, -1);
    start_ = new wxButton(this, kStart, _("&Start"), wxDefaultPosition, button);
    start_->SetToolTip(_("Start search from the beginning"));
    prev_ = new wxButton(this, kPrev, _("&Prev"), wxDefaultPosition, button);
    prev_->SetToolTip(_("Show previous match"));
    next_ = new wxButton(this, kNext, _("&Next"), wxDefaultPosition, button);
    next_->SetToolTip(_("Show/search next match"));
    abort_ = new wxButton(this, kAbort, _("&Abort"), wxDefaultPosition, button);
    abort_->SetToolTip(_("Cancel current search"));
    for (wxButton* b : {start_, prev_, next_})
        buttons->Add(b, 0, wxALL, 5);
    buttons->Add(new wxStaticLine(this, kLine, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL), 0,
                 wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    buttons->Add(abort_, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    top->Add(new wxStaticLine(this, kLine), 0, wxEXPAND | wxALL, 5);
    close_ = new wxButton(this, kClose, _("Close"));
    top->Add(close_, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    ShowOwnLabels(this);
    SetSizerAndFit(top);
}

wxString FindExDialog::GetRuleText() const
{
    return rule_->GetValue();
}

void FindExDialog::SetRuleText(const wxString& text)
{
    // ChangeValue sends no text event, unlike SetValue.
    rule_->ChangeValue(text);
}

bool FindExDialog::IsFromCursor() const
{
    return fromCursor_->GetValue();
}

// Recomputes the buttons from the present state and, when no search runs, puts the focus back into
// the rule so that typing can go on.
void FindExDialog::UpdateControls()
{
    const FindHistory::Buttons enabled = history_.Enabling(searching_, IsFromCursor());
    start_->Enable(enabled.start);
    prev_->Enable(enabled.prev);
    next_->Enable(enabled.next);
    abort_->Enable(enabled.abort);
    close_->Enable(enabled.close);
    if (!searching_)
        rule_->SetFocus();
}

void FindExDialog::SetSearching(bool searching)
{
    searching_ = searching;
    UpdateControls();
}

void FindExDialog::SetProgress(int percent)
{
    // A value outside the gauge's range is dropped and the bar keeps its last position: 100 fills
    // it, 101 changes nothing.
    if (percent >= 0 && percent <= 100)
        gauge_->SetValue(percent);
}

void FindExDialog::MarkError()
{
    PaintRule(kErrorColour);
}

void FindExDialog::ClearErrorMark()
{
    PaintRule(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

void FindExDialog::PaintRule(const wxColour& background)
{
    // The toolkit gives the characters the control's colour as a style of their
    // own: the colour alone would leave the old one behind every character.
    rule_->SetBackgroundColour(background);
    // Set before the text is written back, so the rewritten characters take the new background.
    // The null colour leaves the text colour alone.
    rule_->SetDefaultStyle(wxTextAttr(wxNullColour, background));
    rule_->ChangeValue(rule_->GetValue()); // repaints in the new colour
    rule_->SetStyle(0, rule_->GetLastPosition(), wxTextAttr(wxNullColour, background));
    rule_->Refresh();
}

void FindExDialog::SetMessage(const wxString& text)
{
    message_->SetLabel(text);
    // Wrap breaks the label at the control's width, but at no less than 100 pixels: a width of 20
    // wraps at 100, one of 300 at 300. GetMessage therefore returns long texts with these line
    // breaks in them.
    message_->Wrap(std::max(message_->GetSize().x, 100));
}

wxString FindExDialog::GetMessage() const
{
    return message_->GetLabel();
}

void FindExDialog::AddMatch(const LogEvent& match)
{
    history_.Add(match);
    UpdateControls();
}

void FindExDialog::ClearMatches()
{
    history_.Clear();
    UpdateControls();
}

// ProcessEvent runs the parent's handler before it returns, so callers bring their own state up to
// date first. Without a parent the command is dropped.
void FindExDialog::Send(int id)
{
    wxCommandEvent command(wxEVT_FINDEX_COMMAND, id);
    command.SetEventObject(this);
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(command);
}

void FindExDialog::OnStart(wxCommandEvent&)
{
    // Emptied before the command goes out, so matches added while the parent handles kStart are
    // not mixed with those of the last search.
    history_.Clear();
    gauge_->SetValue(0);
    UpdateControls();
    Send(kStart);
}

void FindExDialog::OnPrev(wxCommandEvent&)
{
    // With no earlier match nothing is sent. Otherwise the history has already moved when the
    // parent gets kPrev.
    if (!history_.StepBack())
        return;
    UpdateControls();
    Send(kPrev);
}

void FindExDialog::OnNext(wxCommandEvent&)
{
    // A match already in the history is shown again with kNext, without a search; past the last
    // one, kSearchNext asks the parent to look for another.
    if (history_.StepOn()) {
        UpdateControls();
        Send(kNext);
    } else {
        Send(kSearchNext);
    }
}

void FindExDialog::OnAbort(wxCommandEvent&)
{
    Send(kAbort);
}

void FindExDialog::OnClose(wxCommandEvent&)
{
    if (!searching_)
        CloseAndNotify();
}

void FindExDialog::CloseAndNotify()
{
    // Hidden, not destroyed, so the rule text and the history are still there when the dialog is
    // shown again.
    Hide();
    Send(kClose);
}

void FindExDialog::OnCloseWindow(wxCloseEvent& event)
{
    // The veto tells the caller of Close that the window stays. The event is not skipped either,
    // so the default close handling does not run.
    if (event.CanVeto())
        event.Veto();
    if (!searching_)
        CloseAndNotify();
}

void FindExDialog::OnHelp(wxCommandEvent&)
{
    wxCommandEvent help(wxEVT_MENU, kHelpCommand);
    // The inner quotation marks are part of the string the parent receives.
    help.SetString("\"Event View - Pattern Search\"");
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(help);
}

void FindExDialog::OnFromCursor(wxCommandEvent&)
{
    // The check box is an input of the history's Enabling, so toggling it can change which buttons
    // are usable.
    UpdateControls();
}

} // namespace qvx::app::eventview
