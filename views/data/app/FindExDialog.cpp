/*
 * Lets the user set up a search, start it and step through its matches, while the parent frame
 * does the searching. A button handler first updates the dialog's own state and then calls Send,
 * which runs the parent's handler before it returns. The frame reads the input through the getters
 * and reports back through SetSearching, SetProgress, AddMatch and SetMessage. The match list and
 * current_ decide what Prev and Next do, and searchPage_ remembers which page a search came from,
 * so that its message shows there only.
 */
#include "views/data/app/FindExDialog.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"
#include "libqvxcommon/gui/kvwTextEntry.h"
#include "views/data/core/PatternMessages.h"
#include "views/data/core/SearchInput.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

namespace {

// Up to six digits before and six after the decimal point; the empty text too.
const char* const kDelayPattern = "(^[1-9][0-9]{0,5}\\.{0,1}[0-9]{0,6})$|(^0{0,1}\\.{0,1}[0-9]{0,6})$";
const wxColour kPatternErrorColour(255, 255, 100);

} // namespace

// The order matters: UpdateControls and SetViewMode use controls that CreateControls makes, and
// the handlers are bound last, so no event from the setup reaches one while a member is still
// null.
FindExDialog::FindExDialog(wxWindow* parent, int viewMode)
    : wxDialog(parent, wxID_ANY, _("Find data event"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxWANTS_CHARS,
               "dialog"),
      viewMode_(viewMode)
{
    CreateControls();
    ShowOwnLabels(this);
    GetSizer()->SetSizeHints(this);
    UpdateControls();
    SetViewMode(viewMode);
    // F1 arrives as a menu event with kHelpId, while the Help button sends a button event with the
    // same id; hence the two bindings of OnHelp below.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, kHelpId);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    // Escape acts like a click on Close.
    SetEscapeId(kCloseId);

    // The pattern field and the Help button sit on a notebook page, but their command events
    // travel up to the dialog, so binding by id here is enough.
    Bind(wxEVT_BUTTON, &FindExDialog::OnStart, this, kStartId);
    Bind(wxEVT_TEXT_ENTER, &FindExDialog::OnPatternEnter, this, kPatternId);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &FindExDialog::OnPageChanged, this, kNotebookId);
    Bind(wxEVT_BUTTON, &FindExDialog::OnPrev, this, kPrevId);
    Bind(wxEVT_BUTTON, &FindExDialog::OnNext, this, kNextId);
    Bind(wxEVT_BUTTON, &FindExDialog::OnAbort, this, kAbortId);
    Bind(wxEVT_BUTTON, &FindExDialog::OnClose, this, kCloseId);
    Bind(wxEVT_BUTTON, &FindExDialog::OnHelp, this, kHelpId);
    Bind(wxEVT_MENU, &FindExDialog::OnHelp, this, kHelpId);
    Bind(wxEVT_CLOSE_WINDOW, &FindExDialog::OnCloseWindow, this);
}

void FindExDialog::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    // As large as its largest page: every text of every page shows whole.
    notebook_ = new wxNotebook(this, kNotebookId);
    // The pages must be added in the order of the Page enum, because GetPage returns the
    // notebook's index and it is compared with those values.
    notebook_->AddPage(CreatePatternPage(notebook_), _("Pattern"));
    notebook_->AddPage(CreateDelayPage(notebook_), _("Delay"));
    notebook_->AddPage(CreateErrorsPage(notebook_), _("Errors"));
    column->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    auto* progress = new wxBoxSizer(wxHORIZONTAL);
    progress->Add(new wxStaticText(this, wxID_ANY, _("Searched [%]")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The range of 100 lets SetProgress pass a percentage on unchanged.
    gauge_ = new wxGauge(this, kGaugeId, 100, wxDefaultPosition, wxSize(100, -1));
    progress->Add(gauge_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    matchText_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    // The text does not resize its control, so room for two six-digit numbers is reserved here.
    matchText_->SetMinSize(wxSize(GetTextExtent("999999 / 999999").x, -1));
    progress->Add(matchText_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(progress, 0, wxEXPAND);
    // Two lines kept free, so a message never resizes the dialog.
    message_ = new wxStaticText(this, kMessageId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE);
    message_->SetMinSize(wxSize(-1, 2 * GetCharHeight() + 4));
    column->Add(message_, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    fromCursor_ = new wxCheckBox(this, kFromCursorId, _("Start searching from cursor position"));
    column->Add(fromCursor_, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The ids given here must stay in step with SetSearching and UpdateControls, which look the
    // buttons up with FindWindow and use the result without a null check.
    const auto addButton = [&](int id, const wxString& label, const wxString& tip) {
        auto* button = new wxButton(this, id, label, wxDefaultPosition, wxSize(80, -1));
        button->SetToolTip(tip);
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    addButton(kStartId, _("&Start"), _("Start search from the beginning"));
    addButton(kPrevId, _("&Prev"), _("Show previous match"));
    addButton(kNextId, _("&Next"), _("Show/search next match"));
    buttons->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    addButton(kAbortId, _("&Abort"), _("Cancel current search"));
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    column->Add(new wxButton(this, kCloseId, _("Close")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(column);
}

wxWindow* FindExDialog::CreatePatternPage(wxNotebook* book)
{
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, _("Searching for a special pattern with\nregular expressions")), 0, wxALL, 5);
    pattern_ = new wxTextCtrl(page, kPatternId, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    column->Add(pattern_, 0, wxEXPAND | wxALL, 5);
    column->Add(new wxStaticText(page, wxID_ANY, PatternExamplesText()), 0, wxALL, 5);
    column->Add(new wxStaticLine(page, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    column->Add(new wxButton(page, kHelpId, _("Help")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    page->SetSizer(column);
    return page;
}

wxWindow* FindExDialog::CreateDelayPage(wxNotebook* book)
{
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, _("Search for a given time delay between\ntwo data events")), 0, wxALL,
                5);
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    grid->AddGrowableCol(1);
    minimum_ = new kvwTextEntry(page, kMinimumId, "1.0");
    minimum_->SetPattern(kDelayPattern);
    maximum_ = new kvwTextEntry(page, kMaximumId, "10.0");
    maximum_->SetPattern(kDelayPattern);
    // wxRB_GROUP starts a group and the next radio button joins it, so OR has to be created right
    // after AND. Only and_ is kept, as OR is simply its opposite.
    and_ = new wxRadioButton(page, kAndId, _("AND"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    and_->SetValue(true);
    auto* orButton = new wxRadioButton(page, kOrId, _("OR"));
    auto* logic = new wxBoxSizer(wxHORIZONTAL);
    logic->Add(and_, 0, wxALL, 5);
    logic->Add(orButton, 0, wxALL, 5);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Time(s) >=")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(minimum_, 1, wxEXPAND | wxALL, 5);
    // Fills the label column of the second row, so that AND and OR stand below the entry fields.
    grid->AddSpacer(1);
    grid->Add(logic, 0);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Time(s) <")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(maximum_, 1, wxEXPAND | wxALL, 5);
    column->Add(grid, 0, wxEXPAND);
    // The position in this list is the order value that GetDelaySettings passes on: 0 any, 1 A to
    // B, 2 B to A.
    const wxString orders[] = {_("Any"), _("A to B"), _("B to A")};
    order_ = new wxRadioBox(page, kOrderId, _("Match order (if both displayed)"), wxDefaultPosition, wxDefaultSize, 3,
                            orders, 1, wxRA_SPECIFY_COLS);
    order_->SetToolTip(_("Match only delay in the given input order"));
    column->Add(order_, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(column);
    return page;
}

wxWindow* FindExDialog::CreateErrorsPage(wxNotebook* book)
{
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, _("Search for one of the following errors.")), 0, wxALL, 5);
    parity_ = new wxCheckBox(page, kParityId, _("Parity error"));
    framing_ = new wxCheckBox(page, kFramingId, _("Framing error"));
    break_ = new wxCheckBox(page, kBreakId, _("Break"));
    gaps_ = new wxCheckBox(page, kGapsId, _("Gaps"));
    for (wxCheckBox* box : {parity_, framing_, break_, gaps_})
        column->Add(box, 0, wxALL, 5);
    page->SetSizer(column);
    return page;
}

int FindExDialog::GetPage() const
{
    return notebook_->GetSelection();
}

void FindExDialog::GetPattern(wxString& text) const
{
    text = pattern_->GetValue();
}

// The order box keeps its selection while it is disabled, so viewMode_ goes along to tell whether
// that selection counts.
void FindExDialog::GetDelaySettings(DelaySettings& settings) const
{
    settings = DelayFromTexts(minimum_->GetValue().utf8_string(), maximum_->GetValue().utf8_string(), and_->GetValue(),
                              order_->GetSelection(), viewMode_);
}

bool FindExDialog::GetErrorFlags(int& flags) const
{
    // Each box sets a bit of its own: framing and gaps together give 1 + 8 = 9. With nothing
    // ticked, flags is set to 0 and the result is false.
    flags = (framing_->GetValue() ? 1 : 0) | (parity_->GetValue() ? 2 : 0) | (break_->GetValue() ? 4 : 0) |
        (gaps_->GetValue() ? 8 : 0);
    return flags != 0;
}

void FindExDialog::MarkPatternError(bool error)
{
    if (error) {
        pattern_->SetBackgroundColour(kPatternErrorColour);
        pattern_->SetForegroundColour(*wxBLACK);
        // The page is turned first, since a field on a hidden page cannot take the focus.
        // Selecting the whole text lets the user type over the faulty pattern.
        notebook_->SetSelection(kPatternPage);
        pattern_->SetFocus();
        pattern_->SelectAll();
    } else {
        pattern_->SetBackgroundColour(*wxWHITE);
        pattern_->SetForegroundColour(*wxBLACK);
        pattern_->SelectNone();
    }
    pattern_->Refresh();
}

// The message belongs to the page of the last search, not to the one shown now. If a search began
// on the errors page and the user has turned to the delay page, the text is stored and appears
// once the errors page is shown again.
void FindExDialog::SetMessage(const wxString& text)
{
    messageText_ = text;
    messagePage_ = searchPage_;
    ShowMessage();
}

void FindExDialog::ShowMessage()
{
    // A pattern's error on the errors page would read as one of that search.
    message_->SetLabel(GetPage() == messagePage_ ? messageText_ : wxString());
    // Wrap puts line breaks into the label itself, so each call starts again from the unbroken
    // messageText_. The minimum of 100 keeps the width usable before the control has been laid
    // out.
    message_->Wrap(std::max(message_->GetSize().x, 100));
}

void FindExDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    // The notebook has already switched when this event comes, so GetPage returns the new page.
    ShowMessage();
    event.Skip();
}

// Returns the label, including line breaks that Wrap has added.
wxString FindExDialog::GetMessage() const
{
    return message_->GetLabel();
}

bool FindExDialog::IsFromCursor() const
{
    return fromCursor_->GetValue();
}

// While a search runs only Abort is left enabled among the buttons; afterwards UpdateControls
// works the states out again from the match list. OnClose and OnCloseWindow check the flag
// themselves, as a close request can also come from outside the buttons.
void FindExDialog::SetSearching(bool searching)
{
    searching_ = searching;
    if (!searching) {
        UpdateControls();
        return;
    }
    for (int id : {kStartId, kPrevId, kNextId, kCloseId})
        FindWindow(id)->Disable();
    FindWindow(kAbortId)->Enable();
}

void FindExDialog::SetProgress(int percent)
{
    if (percent >= 0 && percent <= 100)
        gauge_->SetValue(percent);
}

// A change of the view's mode must be passed on here while the dialog exists, because
// GetDelaySettings uses the stored mode.
void FindExDialog::SetViewMode(int mode)
{
    viewMode_ = mode;
    order_->Enable(mode == 2);
}

void FindExDialog::FocusEntry()
{
    switch (GetPage()) {
        case kPatternPage: pattern_->SetFocus(); break;
        case kDelayPage: minimum_->SetFocus(); break;
        default: parity_->SetFocus(); break;
    }
}

// The newest match becomes the current one: after the third, current_ is 2 and the text reads "3 /
// 3". An earlier position reached with Prev is given up.
void FindExDialog::AddMatch(const LogEvent& event)
{
    matches_.push_back(event);
    current_ = matches_.size() - 1;
    UpdateControls();
}

// Returns false and leaves event untouched when there is no match. Otherwise current_ is a valid
// index, which AddMatch, OnStart, OnPrev and OnNext maintain.
bool FindExDialog::GetCurrentMatch(LogEvent& event) const
{
    if (matches_.empty())
        return false;
    event = matches_[current_];
    return true;
}

// Differs from GetCurrentMatch after Prev: with three matches and current_ at 0, this one still
// returns the third.
bool FindExDialog::GetLastMatch(LogEvent& event) const
{
    if (matches_.empty())
        return false;
    event = matches_.back();
    return true;
}

// Sets the buttons for the idle state without looking at searching_. Next is enabled even on the
// last match, because there it asks for a further search instead of a step.
void FindExDialog::UpdateControls()
{
    FindWindow(kStartId)->Enable();
    FindWindow(kPrevId)->Enable(!matches_.empty() && current_ > 0);
    FindWindow(kNextId)->Enable(!matches_.empty());
    FindWindow(kAbortId)->Disable();
    FindWindow(kCloseId)->Enable();
    UpdateMatchText();
    notebook_->SetFocus();
}

void FindExDialog::UpdateMatchText()
{
    matchText_->SetLabel(matches_.empty() ? wxString() : wxString::Format("%zu / %zu", current_ + 1, matches_.size()));
}

// Goes straight to the parent's handler, as a dialog by default stops command events from
// travelling further up. ProcessEvent is synchronous and the parent may call back into the dialog
// meanwhile, so callers must finish their own changes first.
void FindExDialog::Send(int command, const wxString& text)
{
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(this);
    event.SetString(text);
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void FindExDialog::OnPatternEnter(wxCommandEvent& event)
{
    // Enter runs Start, as in other search dialogs; never while a search runs.
    if (FindWindow(kStartId)->IsEnabled())
        OnStart(event);
}

void FindExDialog::OnStart(wxCommandEvent&)
{
    // Recorded before Send, so a message set during the command is already tied to this page.
    searchPage_ = GetPage();
    // List and position are reset together, so that current_ never points past the end of a
    // shorter list.
    matches_.clear();
    current_ = 0;
    UpdateMatchText();
    gauge_->SetValue(0);
    Send(kFindFromStart);
}

void FindExDialog::OnPrev(wxCommandEvent&)
{
    // current_ is unsigned: without this check a step back from 0 would wrap round to a huge
    // index.
    if (matches_.empty() || current_ == 0)
        return;
    --current_;
    UpdateControls();
    Send(kStepPrevious);
}

void FindExDialog::OnNext(wxCommandEvent&)
{
    // Steps through known matches first: with three matches, current_ goes from 0 to 1 to 2. At 2
    // the test 2 + 1 < 3 fails, and the parent is asked to search on; the list is kept, so a new
    // match is appended as the fourth.
    if (!matches_.empty() && current_ + 1 < matches_.size()) {
        ++current_;
        UpdateControls();
        Send(kStepNext);
        return;
    }
    searchPage_ = GetPage();
    Send(kFindNext);
}

void FindExDialog::OnAbort(wxCommandEvent&)
{
    // Only asks for the abort; the buttons change when SetSearching(false) is called.
    Send(kFindAbort);
}

void FindExDialog::OnClose(wxCommandEvent&)
{
    if (!searching_)
        CloseAndNotify();
}

void FindExDialog::CloseAndNotify()
{
    // The dialog is hidden, not destroyed, so its input and matches are still there when it is
    // shown again.
    Hide();
    Send(kClosed);
}

void FindExDialog::OnHelp(wxCommandEvent&)
{
    Send(kHelpCommand, "\"Data View - Regex Syntax\"");
}

void FindExDialog::OnCloseWindow(wxCloseEvent& event)
{
    // The veto tells whoever asked for the close that the window stays: it is only hidden, or
    // remains open while a search runs.
    if (event.CanVeto())
        event.Veto();
    if (!searching_)
        CloseAndNotify();
}

} // namespace qvx::app::dataview
