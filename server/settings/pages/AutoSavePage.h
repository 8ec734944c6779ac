#pragma once

#include <wx/panel.h>

class wxDirPickerCtrl;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

// "Autosave": when a stopped record is saved by itself, the folder and the
// file prefix, with a preview of the name. Filled when built, stored when
// the dialog is destroyed, so every edit survives however the dialog closes.
class AutoSavePage : public wxPanel {
public:
    enum {
        IdAfterSynchronous = 10000,
        IdAfterEachStop = 10001,
        IdNever = 10002,
        IdFolder = 10004,
        IdPrefix = 10005,
        IdPreview = 10006,
    };

    AutoSavePage(wxWindow* book, AnalyzerSettings* settings);
    ~AutoSavePage() override;

private:
    void FillControls();
    void StoreValues();
    void OnModeSelected(wxCommandEvent& event);
    void OnPrefixChanged(wxCommandEvent& event);

    AnalyzerSettings* settings_;
    int mode_ = 0;
    wxRadioButton* modes_[3] = {};
    wxDirPickerCtrl* folder_ = nullptr;
    wxTextCtrl* prefix_ = nullptr;
    wxStaticText* preview_ = nullptr;
};

} // namespace qvx::app::settings
