#pragma once

#include <wx/panel.h>

class wxCheckBox;
class wxSpinCtrl;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

// "General": keeping the session over an exit, the unsaved-data warning and
// synchronisation with other servers. Filled when built, stored when the
// dialog is destroyed, so its edits survive however the dialog closes.
class GeneralPage : public wxPanel {
public:
    enum { IdSaveSettings = 10001, IdUnsavedDataWarning = 10002, IdAllowExternalSync = 10003 };

    GeneralPage(wxWindow* book, AnalyzerSettings* settings);
    ~GeneralPage() override;

private:
    void FillControls();
    void StoreValues();

    AnalyzerSettings* settings_;
    wxCheckBox* saveSettings_ = nullptr;
    wxCheckBox* unsavedDataWarning_ = nullptr;
    wxCheckBox* allowExternalSync_ = nullptr;
};

// "Tuning" (shown with a debug level above 0): the driver's transfer size and
// latency, the reader's read size and the two GUI periods. Fills when built
// and when the dialog starts; stores on Close and when the dialog is destroyed.
class TuningPage : public wxPanel {
public:
    enum {
        IdTransferSize = 10001,
        IdLatency = 10002,
        IdReadAhead = 10003,
        IdIdleTime = 10004,
        IdRefreshTime = 10005,
        IdRestore = 10006,
    };

    TuningPage(wxWindow* book, AnalyzerSettings* settings);
    ~TuningPage() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void FillControls();
    void StoreValues();
    void OnRestoreDefaults(wxCommandEvent& event);

    AnalyzerSettings* settings_;
    wxSpinCtrl* fields_[5] = {};
};

} // namespace qvx::app::settings
