#pragma once

#include <wx/panel.h>

#include <array>

class wxCheckBox;
class wxChoice;
class wxStaticText;
class kvwTextEntry;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

// "Signals": the naming scheme, the individual names of lines 1..8 and which
// of the ten signals are recorded. Every change is stored at once and
// announced to the main window, so the edits survive however the dialog
// closes. While a recording runs the dialog disables only the check boxes:
// names can still be edited, the recorded set cannot.
class SignalsPage : public wxPanel {
public:
    enum {
        IdFirstName = 1, // name fields 1..8
        IdFirstRecord = 9, // "record" check boxes 9..18, bit n of the enabled mask is 9 + n
        IdFirstPinLabel = 101, // row labels 101..108
        IdNaming = 10000,
        IdPin5Label = 10001,
        IdGround = 10002,
        IdSynchronousNote = 10003,
        IdDataALabel = 10004,
        IdDataAText = 10005,
        IdDataBLabel = 10006,
        IdDataBText = 10007,
    };
    // What a name may be: up to seven letters, digits and _ : . '
    static constexpr const char* NamePattern = "^([a-zA-Z0-9_:.']{0,7})$";

    SignalsPage(wxWindow* book, AnalyzerSettings* settings);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Shown again: fills again, since another page may have changed the
    // transmission or the wiring the names follow.
    bool Show(bool show = true) override;
    // Enables or disables the check boxes only; the names stay editable.
    bool Enable(bool enable = true) override;

private:
    void CreateSignalsPageLayout();
    void FillControls();
    // Shows the names of `scheme`; editable only for the individual names.
    void ShowNames(int scheme);
    void StoreValues();
    static void EnableChecks(wxWindow* window, bool enable);
    // Under SSI and Manchester signals 5 and 7 carry the frames: always recorded.
    void ApplySynchronousRule();
    void OnChange(wxCommandEvent& event);
    void OnNamingChoice(wxCommandEvent& event);

    AnalyzerSettings* settings_;
    bool filling_ = false;
    bool handlersBound_ = false;
    bool checksEnabled_ = true;
    wxChoice* naming_ = nullptr;
    std::array<kvwTextEntry*, 8> names_{};
    std::array<wxCheckBox*, 10> records_{};
    wxStaticText* note_ = nullptr;
};

} // namespace qvx::app::settings
