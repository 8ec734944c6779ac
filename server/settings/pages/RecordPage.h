#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>

class wxChoice;
class wxChoicebook;
class wxRadioButton;
class wxStaticBoxSizer;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

// "Record": continuous or tape-loop recording and the loop's limit, the
// analyzer's role on the synchronisation link, the link termination of the
// PLUS models, the flash button and the start date and time of the current
// record. Stores on Close and again when the dialog is destroyed, so its
// edits survive Escape.
class RecordPage : public wxPanel {
public:
    enum {
        IdModeBook = 10000,
        IdSlave = 10001,
        IdMaster = 10002,
        IdEndDevice = 10003,
        IdMiddleDevice = 10004,
        IdFlash = 10005,
        IdText = 10006,
        IdAdaptNow = 10007,
        IdLoopBySeconds = 10008,
        IdLoopSeconds = 10009,
        IdLoopByEvents = 10010,
        IdLoopEvents = 10011,
    };

    RecordPage(wxWindow* book, AnalyzerSettings* settings, int linkState, std::uint32_t recordStartTime);
    ~RecordPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Runs the start date/time dialog and stores the offset it gives; what
    // "Adapt now" does.
    void AdaptStartTime();

private:
    wxWindow* CreateLoopPanel(wxWindow* parent);
    void FillControls();
    void StoreValues();
    void OnMasterModeSelected(wxCommandEvent& event);
    void OnFlash(wxCommandEvent& event);
    void OnFlashTimer(wxTimerEvent& event);
    void OnAdaptNow(wxCommandEvent& event);

    AnalyzerSettings* settings_;
    int linkState_;
    std::uint32_t recordStartTime_;
    wxTimer flashTimer_;
    wxChoicebook* mode_ = nullptr;
    wxRadioButton* bySeconds_ = nullptr;
    wxChoice* seconds_ = nullptr;
    wxRadioButton* byEvents_ = nullptr;
    wxChoice* events_ = nullptr;
    wxRadioButton* slave_ = nullptr;
    wxRadioButton* master_ = nullptr;
    wxRadioButton* endDevice_ = nullptr;
    wxRadioButton* middleDevice_ = nullptr;
};

} // namespace qvx::app::settings
