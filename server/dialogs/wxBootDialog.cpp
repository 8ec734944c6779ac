/*
 * Lets the user choose a device and, when needed, runs the firmware transfer inside the dialog's
 * own idle events. Fill shows a BootChoices list in the selector, a pick comes back as a choice
 * event to OnChoice, and that either ends the dialog or starts a transfer. OnIdle then advances
 * the transfer step by step until TransferDone or TransferFailed takes over. The finder is shared
 * with the caller, who reads the selected device from it afterwards, so it must outlive the
 * dialog.
 */
#include "server/dialogs/wxBootDialog.h"

#include "device/AnalyzerFinder.h"
#include "libqvxcommon/core/Version.h"
#include "server/dialogs/wxPortSelector.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace qvx::server {

namespace {

constexpr int kSelectorId = 10001;

wxString FailureMessage(device::DownloadFailure why)
{
    wxString text = wxString::FromUTF8(device::DownloadFailureText(why));
    if (why == device::DownloadFailure::PlaceholderRefused)
        text += _(".\nThe maker's firmware image is missing: start with -f and its file\n"
                  "(the option exists with QVX_DEBUG_LEVEL above 0), or work offline.");
    else if (why == device::DownloadFailure::NotAnAnalyzer)
        text += _(".\nChoose an analyzer or an offline model.");
    else
        text += _(".\nTry again, or choose an offline model.");
    return text;
}

} // namespace

wxBitmap CreateBootPicture()
{
    wxBitmap picture(400, 288);
    wxMemoryDC dc(picture);
    dc.GradientFillLinear(wxRect(0, 0, 400, 288), wxColour(24, 56, 96), wxColour(72, 128, 184), wxSOUTH);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(40, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawText("QVX", 128, 80);
    wxString version = wxString::FromUTF8(common::GetVersionText(true));
    // Cuts the version at its first dash: "1.2-3" is drawn as "1.2", and a text without a dash
    // stays whole.
    version = version.BeforeFirst('-');
    dc.SetTextForeground(*wxLIGHT_GREY);
    dc.SetFont(wxFont(44, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawText(version, 128, 160);
    // The bitmap must be released from the memory DC before it is handed out for use elsewhere.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

wxBootDialog::wxBootDialog(device::AnalyzerFinder* finder, bool reload)
    : wxDialog(nullptr, wxID_ANY, _("Welcome")), finder_(finder), reload_(reload)
{
    selector_ = new wxPortSelector(this, kSelectorId);
    search_ = new wxButton(this, wxID_REFRESH, _("Search"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 10));
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(selector_, 1, wxEXPAND | wxRIGHT, 4);
    row->Add(search_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 4);
    column->Add(new wxStaticBitmap(this, wxID_ANY, CreateBootPicture()), 0, wxALIGN_CENTER);
    column->Add(gauge_, 1, wxEXPAND | wxALL, 4);
    column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    SetSizerAndFit(column);

    Fill(BootChoices::ForSearch(finder_->Devices()));
    Bind(wxEVT_BUTTON, &wxBootDialog::OnSearch, this, wxID_REFRESH);
    Bind(wxEVT_IDLE, &wxBootDialog::OnIdle, this);
    Bind(wxEVT_CHOICE, &wxBootDialog::OnChoice, this, kSelectorId);
    // Escape closes the dialog as its close box does (a dialog without a
    // cancel button does not end on Escape by itself).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& key) {
        if (key.GetKeyCode() == WXK_ESCAPE && !transferring_)
            EndModal(wxID_CANCEL);
        else
            key.Skip();
    });

    // The start-up shows the dialog with one analyzer only when its firmware
    // must be loaded: the transfer starts without a click.
    if (finder_->DeviceCount() == 1) {
        // SetSelection sends no choice event, so the device is selected and the transfer started
        // by hand. Entry 0 is the heading, hence entry 1 goes with finder index 0.
        selector_->SetSelection(1);
        finder_->SelectDevice(0);
        SetTransferring(true);
    }
}

wxString wxBootDialog::StatusText() const
{
    return status_->GetLabel();
}

// Replaces the choices and the shown entries together, because OnChoice looks up the picked index
// in choices_. Entry 0 is selected before it is disabled: the selector refuses to select a
// disabled entry, but keeps one that is disabled later. The heading is thus shown but cannot be
// picked.
void wxBootDialog::Fill(const BootChoices& choices)
{
    choices_ = choices;
    selector_->SetItems(choices.items);
    selector_->SetSelection(0);
    selector_->SetItemEnabled(0, false);
    Layout();
}

// Locks the selector and the search button during a transfer, so the finder's device cannot change
// between steps. Afterwards the search button comes back unless searchDisabled_ is set.
void wxBootDialog::SetTransferring(bool on)
{
    transferring_ = on;
    selector_->Enable(!on);
    search_->Enable(!on && !searchDisabled_);
}

void wxBootDialog::OnSearch(wxCommandEvent&)
{
    finder_->Search("");
    status_->SetLabel(wxEmptyString);
    Fill(BootChoices::ForSearch(finder_->Devices()));
    selector_->Refresh();
}

// One call does one step: 0 means more to come, a negative result is a failure and a positive one
// the end.
void wxBootDialog::OnIdle(wxIdleEvent& event)
{
    if (!transferring_)
        return;
    int percent = 0;
    const int result = finder_->DownloadFirmwareStep(percent);
    gauge_->SetValue(std::clamp(percent, 0, 100));
    if (result == 0) {
        // Without this request the next idle event would come only after some other event, and the
        // transfer would stall while the user does nothing.
        event.RequestMore();
        return;
    }
    // Unlocks before the result is handled, so that a further idle event does not step a finished
    // transfer.
    SetTransferring(false);
    wxMilliSleep(100);
    if (result < 0)
        TransferFailed();
    else
        TransferDone();
}

void wxBootDialog::TransferFailed()
{
    // The reason is read before RestartDownload resets the transfer for a retry.
    status_->SetLabel(FailureMessage(finder_->LastDownloadFailure()));
    finder_->RestartDownload();
    gauge_->SetValue(0);
    // Refilling also puts the selection back on the heading. The selector ignores a pick of the
    // entry it already shows, so otherwise the same analyzer could not be picked again at once.
    Fill(BootChoices::AfterFailedTransfer(finder_->Devices()));
    Fit();
}

// A completed transfer is not enough: the dialog ends with wxID_EXIT only if the analyzer then
// reports its firmware.
void wxBootDialog::TransferDone()
{
    if (finder_->CheckFirmwareState()) {
        finder_->SetHighSpeedMode();
        EndModal(wxID_EXIT);
        return;
    }
    // Only offline remains.
    searchDisabled_ = true;
    // SetTransferring(false) has just enabled the button again, so it is disabled here directly;
    // the flag keeps it off after later calls.
    search_->Disable();
    status_->SetLabel(_("The analyzer reports no firmware after the transfer."));
    Fill(BootChoices::AfterUnloadedFirmware());
    Fit();
}

void wxBootDialog::OnChoice(wxCommandEvent& event)
{
    const std::size_t item = static_cast<std::size_t>(std::max(0, event.GetInt()));
    switch (choices_.KindOf(item)) {
        case BootChoices::Kind::Heading: return;
        case BootChoices::Kind::Analyzer:
            // Selected first, since the checks below and the transfer work on the finder's
            // selected device.
            finder_->SelectDevice(choices_.AnalyzerIndex(item));
            status_->SetLabel(wxEmptyString);
            // A device that is no analyzer gets no firmware query: the
            // transfer refuses it and says so.
            if (reload_ || !device::IsAnalyzerDescription(finder_->SelectedDevice().description) ||
                !finder_->CheckFirmwareState()) {
                // Starts the image from its beginning; the steps themselves follow in OnIdle,
                // after this handler has returned.
                finder_->RestartDownload();
                SetTransferring(true);
            } else {
                EndModal(wxID_EXIT);
            }
            return;
        case BootChoices::Kind::Offline:
            finder_->SetSelectedDevice(choices_.OfflineDevice(item));
            EndModal(wxID_EXIT);
            return;
    }
}

} // namespace qvx::server
