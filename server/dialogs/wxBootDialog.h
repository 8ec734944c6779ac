#pragma once

#include "server/core/BootChoices.h"

#include <wx/dialog.h>

class wxGauge;
class wxStaticText;

namespace qvx::device {
class AnalyzerFinder;
}

namespace qvx::server {

class wxPortSelector;

// The start-up dialog "Welcome": the user picks the analyzer, or an offline
// model, and the analyzer's firmware is loaded under a gauge when it needs
// it. ShowModal gives wxID_EXIT when a device was chosen (the finder's
// selected device) and wxID_CANCEL when the user closed the dialog.
//
// The transfer runs one block per idle event, so the gauge repaints between
// blocks. A transfer that fails says why below the gauge and leaves the
// analyzers (a retry starts the image from its first byte) and the offline
// models to choose.
class wxBootDialog : public wxDialog {
public:
    wxBootDialog(device::AnalyzerFinder* finder, bool reload);

    wxPortSelector* Selector() const { return selector_; }
    wxGauge* Gauge() const { return gauge_; }
    bool IsTransferring() const { return transferring_; }
    wxString StatusText() const;
    const BootChoices& Choices() const { return choices_; }

private:
    void Fill(const BootChoices& choices);
    void SetTransferring(bool on);
    void OnSearch(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnChoice(wxCommandEvent& event);
    void TransferFailed();
    void TransferDone();

    device::AnalyzerFinder* finder_;
    bool reload_;
    bool transferring_ = false;
    bool searchDisabled_ = false;
    BootChoices choices_;
    wxPortSelector* selector_ = nullptr;
    wxButton* search_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* status_ = nullptr;
};

// The picture of the boot dialog: the program's name and version.
wxBitmap CreateBootPicture();

} // namespace qvx::server
