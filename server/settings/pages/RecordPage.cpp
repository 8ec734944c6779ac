/*
 * Builds the page for the recording settings, keeps it in step with AnalyzerSettings and sends
 * commands to the main window. The constructor fills the controls, the dialog's transfers fill and
 * store them again, and the destructor stores once more. Choosing the synchronisation role,
 * flashing the analyzer and adapting the start time reach the main window at once, without waiting
 * for a store. The start time is adapted through an offset to the record's own start, which stays
 * unchanged here.
 */
#include "server/settings/pages/RecordPage.h"

#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/PageLayout.h"
#include "server/settings/pages/RecordDateTime.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/choicebk.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app::settings {

namespace {

// The time from the flash command until the timer sends CommandFlashOff.
constexpr int kFlashMilliseconds = 1000;

// Selects the entry that reads `value`; none when the list has no such entry.
void SelectNumber(wxChoice* choice, int value)
{
    // FindString gives wxNOT_FOUND for a number that is not listed, and SetSelection then clears
    // the choice: 45 loop seconds leave nothing selected.
    choice->SetSelection(choice->FindString(wxString::Format("%d", value), true));
}

// The selected entry as a number, or nothing.
std::optional<int> SelectedNumber(const wxChoice* choice)
{
    long value = 0;
    if (choice->GetSelection() == wxNOT_FOUND || !choice->GetStringSelection().ToLong(&value))
        return std::nullopt;
    return static_cast<int>(value);
}

// The texts must be plain numbers without unit or separator, because SelectNumber and
// SelectedNumber convert them in both directions.
wxChoice* MakeNumberChoice(wxWindow* parent, int id, std::initializer_list<const char*> items)
{
    wxArrayString texts;
    for (const char* item : items)
        texts.Add(item);
    return new wxChoice(parent, id, wxDefaultPosition, wxSize(100, -1), texts);
}

} // namespace

RecordPage::RecordPage(wxWindow* book, AnalyzerSettings* settings, int linkState, std::uint32_t recordStartTime)
    : wxPanel(book, wxID_ANY), settings_(settings), linkState_(linkState), recordStartTime_(recordStartTime),
      flashTimer_(this)
{
    auto* page = new wxBoxSizer(wxVERTICAL);

    auto* modeBox = MakeBox(this, _("Record mode"));
    mode_ = new wxChoicebook(modeBox->GetStaticBox(), IdModeBook);
    auto* continuous = new wxPanel(mode_);
    auto* continuousSizer = new wxBoxSizer(wxVERTICAL);
    continuousSizer->Add(
        new wxStaticText(continuous, IdText,
                         _("The analyzer will save all events from the beginning until you stop the recording.")),
        0, wxALL, 8);
    continuous->SetSizer(continuousSizer);
    // Page 0 is continuous recording and page 1 the tape loop; FillControls and StoreValues rely
    // on this order.
    mode_->AddPage(continuous, _("Continue recording"), true);
    mode_->AddPage(CreateLoopPanel(mode_), _("Tape loop recording"), false);
    modeBox->Add(mode_, 0, wxEXPAND | wxALL, 4);
    page->Add(modeBox, 0, wxEXPAND | wxALL, 8);

    auto* syncBox = MakeBox(this, _("Synchronized recording"));
    // wxRB_GROUP opens a new group, so slave and master exclude each other without touching the
    // link termination buttons, which open their own.
    slave_ = new wxRadioButton(syncBox->GetStaticBox(), IdSlave, _("Analyser is autonom/slave"), wxDefaultPosition,
                               wxDefaultSize, wxRB_GROUP);
    slave_->SetValue(true);
    master_ = new wxRadioButton(syncBox->GetStaticBox(), IdMaster, _("Analyser is master"));
    syncBox->Add(slave_, 0, wxALL, 4);
    syncBox->Add(master_, 0, wxALL, 4);
    page->Add(syncBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* linkBox = MakeBox(this, _("QVX Link Termination"));
    endDevice_ = new wxRadioButton(linkBox->GetStaticBox(), IdEndDevice, _("Analyzer is end device (default)"),
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    endDevice_->SetValue(true);
    middleDevice_ = new wxRadioButton(linkBox->GetStaticBox(), IdMiddleDevice, _("Analyzer is middle device"));
    linkBox->Add(endDevice_, 0, wxALL, 4);
    linkBox->Add(middleDevice_, 0, wxALL, 4);
    page->Add(linkBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    page->Add(new wxButton(this, IdFlash, _("Flash connected analyzer")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* startBox = MakeBox(this, _("Record start date/time"), wxHORIZONTAL);
    startBox->Add(
        new wxStaticText(startBox->GetStaticBox(), IdText, _("Adapt the start date and time of the current record")), 1,
        wxALIGN_CENTER_VERTICAL | wxALL, 4);
    startBox->Add(new wxButton(startBox->GetStaticBox(), IdAdaptNow, _("Adapt now")), 0, wxALL, 4);
    page->Add(startBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    SetSizer(page);
    // Only the PLUS models have a link to terminate.
    if (!IsPlusModel(settings_->Model()))
        page->Show(linkBox, false);
    // Fitted after the link box may have been hidden, so that a hidden box takes no room.
    page->Fit(this);

    // The identifier range covers just the two synchronisation buttons; the loop and link
    // termination buttons send no command.
    Bind(wxEVT_RADIOBUTTON, &RecordPage::OnMasterModeSelected, this, IdSlave, IdMaster);
    Bind(wxEVT_BUTTON, &RecordPage::OnFlash, this, IdFlash);
    Bind(wxEVT_BUTTON, &RecordPage::OnAdaptNow, this, IdAdaptNow);
    // The page owns the timer, so the timer's event arrives here and is matched by its identifier.
    Bind(wxEVT_TIMER, &RecordPage::OnFlashTimer, this, flashTimer_.GetId());

    FillControls();
}

wxWindow* RecordPage::CreateLoopPanel(wxWindow* parent)
{
    auto* panel = new wxPanel(parent);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(panel, IdText,
                                 _("Like a tape loop, the record contains only the given last seconds or events.")),
                0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    bySeconds_ = new wxRadioButton(panel, IdLoopBySeconds, _("Loop defined as max time in seconds"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    seconds_ = MakeNumberChoice(panel, IdLoopSeconds, {"10", "30", "60", "300", "600"});
    byEvents_ = new wxRadioButton(panel, IdLoopByEvents, _("Loop defined as max. recorded events"));
    byEvents_->SetValue(true);
    events_ =
        MakeNumberChoice(panel, IdLoopEvents,
                         {"1000", "2000", "5000", "10000", "20000", "50000", "100000", "200000", "500000", "1000000"});
    grid->Add(bySeconds_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(seconds_);
    grid->Add(byEvents_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(events_);
    column->Add(grid, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    panel->SetSizer(column);
    return panel;
}

RecordPage::~RecordPage()
{
    // The flash ends with the dialog, whether or not the timer ran.
    PostMenuCommandToMainWindow(CommandFlashOff);
    // Must stay in this body: the controls it reads are destroyed with the base class, and the
    // record has to be alive as well.
    StoreValues();
    // A flash may still be pending, and its event must not reach a page that is going away.
    flashTimer_.Stop();
}

bool RecordPage::TransferDataToWindow()
{
    FillControls();
    return true;
}

bool RecordPage::TransferDataFromWindow()
{
    StoreValues();
    return true;
}

void RecordPage::FillControls()
{
    // The book opens on page 0, and a record without loop mode leaves it there. ChangeSelection,
    // unlike SetSelection, sends no page-change events.
    if (settings_->LoopMode())
        mode_->ChangeSelection(1);
    SelectNumber(seconds_, settings_->LoopMaxSeconds());
    SelectNumber(events_, settings_->LoopMaxEvents());
    // Any value other than 0 means that the loop is limited by events; StoreValues writes 1 or 0.
    if (settings_->LoopTimeOrEvents() != 0)
        byEvents_->SetValue(true);
    else
        bySeconds_->SetValue(true);
    // Slave and end device are preset by the constructor, so just the opposite cases are set here.
    // Setting a radio button in code sends no event, so filling the page does not send
    // CommandMasterMode.
    if (settings_->MasterMode())
        master_->SetValue(true);
    if (!settings_->EndDevice())
        middleDevice_->SetValue(true);
}

void RecordPage::StoreValues()
{
    settings_->SetLoopMode(mode_->GetSelection() == 1);
    // Without a selection the record keeps its number, so a limit that is not in the list, such as
    // 45 seconds, survives opening and closing the dialog.
    if (const auto seconds = SelectedNumber(seconds_))
        settings_->SetLoopMaxSeconds(*seconds);
    if (const auto events = SelectedNumber(events_))
        settings_->SetLoopMaxEvents(*events);
    const int byEvents = byEvents_->GetValue() ? 1 : 0;
    wxLogTrace("settings", "Loopmode: %i", byEvents);
    settings_->SetLoopTimeOrEvents(byEvents);
    settings_->SetMasterMode(master_->GetValue());
    // On models where the link box is hidden, the button still holds what FillControls gave it, so
    // the record gets its own state back.
    settings_->SetEndDevice(!middleDevice_->GetValue());
}

void RecordPage::OnMasterModeSelected(wxCommandEvent& event)
{
    // The main window hears of the role at once, 1 for master and 0 for slave; the record gets it
    // in StoreValues.
    PostMenuCommandToMainWindow(CommandMasterMode, event.GetId() == IdMaster ? 1 : 0);
}

void RecordPage::OnFlash(wxCommandEvent&)
{
    PostMenuCommandToMainWindow(CommandFlashOn);
    // Pressing again while the timer runs restarts it, so the flash ends 1000 ms after the last
    // press.
    flashTimer_.StartOnce(kFlashMilliseconds);
}

void RecordPage::OnFlashTimer(wxTimerEvent&)
{
    PostMenuCommandToMainWindow(CommandFlashOff);
}

void RecordPage::OnAdaptNow(wxCommandEvent&)
{
    AdaptStartTime();
}

void RecordPage::AdaptStartTime()
{
    const wxDateTime origin(static_cast<time_t>(recordStartTime_));
    RecordDateTime dialog(this, wxID_ANY, origin);
    dialog.CentreOnScreen();
    // The dialog opens on the adapted time, while its revert button goes back to origin. The sum
    // is taken in 64 bits so that a negative offset cannot wrap the unsigned start: 1000000 with
    // an offset of -3600 shows 996400.
    const std::int64_t shown = static_cast<std::int64_t>(recordStartTime_) + settings_->StartTimeOffset();
    dialog.SetDateTime(wxDateTime(static_cast<time_t>(shown)));
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Measured from the record's own start, not from the time shown, so that repeated changes do
    // not add up.
    const auto offset = StartTimeOffsetFor(recordStartTime_, SecondsSince1970(dialog.GetDateTime()));
    if (!offset) {
        // No date, or one the record start time cannot hold: the offset would be nonsense.
        wxMessageBox(_("Choose a date and time from 1 January 1970 to 7 February 2106."),
                     _("Adapt the record start date/time"), wxOK | wxICON_ERROR, this);
        return;
    }
    // Stored before the main window is told, so that a handler reading the record finds the new
    // offset.
    settings_->SetStartTimeOffset(*offset);
    PostStartTimeOffsetToMainWindow(*offset);
}

} // namespace qvx::app::settings
