/*
 * Lays out the record buttons beside the status texts and keeps both current. The setters for
 * states and record length store their value and rebuild the whole line from the stored ones, so
 * they may come in any order; counts and gaps go straight to the control. The buttons are
 * separate: SetRecordState and SetLinkState change only the text, so a caller must also pass the
 * states to UpdateRecordButtons.
 */
#include "server/gui/ServerToolbar.h"

#include "server/core/RecordControl.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qvx::server {

namespace {

wxString RecordStateName(int state)
{
    switch (state) {
        case kStopped: return _("Stopped");
        case kPaused: return _("Paused");
        case kRecording: return _("Recording");
        default: return "?";
    }
}

wxString LinkStateName(int link)
{
    switch (link) {
        case kLinkMaster: return _("master");
        case kLinkSlave: return _("slave");
        // Any other link value is shown as autonomous too.
        default: return _("autonomous");
    }
}

} // namespace

RecordButtonRule RecordButtonsFor(int recordState, int linkState)
{
    // The link is tested first, so a slave gets all three off whatever the record state, even
    // while recording.
    if (linkState == kLinkSlave)
        return {};
    switch (recordState) {
        case kRecording: return {false, true, true};
        case kPaused: return {true, true, true};
        // Stopped, and any unknown state, allows only a start.
        default: return {true, false, false};
    }
}

ServerToolbar::ServerToolbar(wxWindow* parent, const wxString& serialNumber) : wxPanel(parent, wxID_ANY)
{
    start_ = new wxButton(this, kCommandStart, _("Start"));
    pause_ = new wxButton(this, kCommandPause, _("Pause"));
    stop_ = new wxButton(this, kCommandStop, _("Stop"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {start_, pause_, stop_})
        buttons->Add(button, 0, wxALL, 3);

    // The status panel: 400 x 48, the serial number at its head.
    auto* panel = new wxPanel(this, 6009, wxDefaultPosition, wxSize(400, -1));
    auto* figures = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticText(panel, wxID_ANY, serialNumber), 0, wxRIGHT, 12);
    state_ = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    head->Add(state_, 1);
    figures->Add(head, 0, wxEXPAND | wxLEFT | wxTOP, 3);
    counts_ = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    figures->Add(counts_, 0, wxEXPAND | wxLEFT, 3);
    length_ = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    figures->Add(length_, 0, wxEXPAND | wxLEFT, 3);
    panel->SetSizer(figures);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(panel, 1, wxEXPAND | wxALL, 3);
    SetSizerAndFit(row);

    // The setters write into the labels, so they can run only once all of these exist.
    SetCounts(0, 0, 0);
    SetGapsFifo(0, 0);
    ShowLength();
    ShowState();
    UpdateRecordButtons(kStopped, kLinkAutonomous);
}

void ServerToolbar::UpdateRecordButtons(int recordState, int linkState)
{
    const RecordButtonRule rule = RecordButtonsFor(recordState, linkState);
    start_->Enable(rule.start);
    pause_->Enable(rule.pause);
    stop_->Enable(rule.stop);
    // Only the label changes: the button still sends kCommandPause when it reads "Continue", so
    // the handler must tell the two apart by the record state.
    pause_->SetLabel(recordState == kPaused ? _("Continue") : _("Pause"));
}

void ServerToolbar::EnableViewLaunch(bool on)
{
    viewsEnabled_ = on;
}

void ServerToolbar::SetLinkState(int linkState)
{
    linkState_ = linkState;
    ShowState();
}

void ServerToolbar::SetRecordState(int recordState)
{
    recordState_ = recordState;
    ShowState();
}

void ServerToolbar::ShowState()
{
    state_->SetLabel(RecordStateName(recordState_) + ", " + LinkStateName(linkState_));
}

void ServerToolbar::SetCounts(std::int32_t dataA, std::int32_t dataB, std::int32_t events)
{
    counts_->SetLabel(wxString::Format(_("A: %d  B: %d  events: %d"), dataA, dataB, events));
}

void ServerToolbar::SetGapsFifo(std::int64_t gaps, std::uint32_t fifo)
{
    // Gaps and fifo appear only as the tip of the counts line. The cast makes the argument fit
    // %lld where int64_t is a plain long.
    counts_->SetToolTip(wxString::Format(_("gaps: %lld, fifo: %u"), static_cast<long long>(gaps), fifo));
}

void ServerToolbar::SetRecordLength(std::uint64_t seconds)
{
    recordSeconds_ = seconds;
    ShowLength();
}

void ServerToolbar::SetFillLevel(double level)
{
    // A fraction, not a percentage: 0.253 is shown as 25.3 %.
    fillLevel_ = level;
    ShowLength();
}

void ServerToolbar::SetMeasuredBitRate(int bitRate)
{
    bitRate_ = bitRate;
    ShowLength();
}

void ServerToolbar::ShowLength()
{
    wxString text = wxString::Format(_("%llu s, %.1f %% of the record file"),
                                     static_cast<unsigned long long>(recordSeconds_), fillLevel_ * 100.0);
    // Zero stands for no measured rate and leaves that part out. With 90 s, a level of 0.253 and
    // 9600 the line reads "90 s, 25.3 % of the record file, 9600 bit/s".
    if (bitRate_ != 0)
        text += wxString::Format(_(", %d bit/s"), bitRate_);
    length_->SetLabel(text);
}

wxString ServerToolbar::CountsText() const
{
    // The text is in the program's language, so a comparison must allow for the translation.
    return counts_->GetLabel();
}

wxString ServerToolbar::StateText() const
{
    return state_->GetLabel();
}

} // namespace qvx::server
