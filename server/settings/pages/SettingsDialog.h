#pragma once

#include "server/settings/SettingsPageRules.h"

#include <wx/dialog.h>

#include <cstdint>
#include <functional>

class wxToolbook;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

// The server's editor of the main window's live AnalyzerSettings: one page
// per subject in a tool book, the pages of the analyzer model, Help and
// Close. Its pages edit the record in place; while a recording runs or is
// paused, or while the analyzer is a slave, only the last page (General) can
// be used. Close (wxID_OK) stores every page; Escape and the title-bar box end
// it with wxID_CANCEL; "Autodetect Parameters" ends it with
// CommandProtocolScan.
class SettingsDialog : public wxDialog {
public:
    enum { IdHelp = 5009, IdClose = wxID_OK, CommandShowManual = 5015 };

    // `recordState` and `linkState` as the main window keeps them;
    // `recordStartTime` is the current record's start (seconds since 1970).
    SettingsDialog(wxWindow* parent, wxWindowID id, AnalyzerSettings* settings, int recordState, int linkState,
                   std::uint32_t recordStartTime, bool showTuning);

    // Where the dialog reads the record state when the link state changes
    // while it is open (a slave's recording can start meanwhile); without
    // one, the state it was built with.
    void SetRecordStateSource(std::function<int()> source);

    // Close is refused while a page holds a value it cannot store.
    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Every page but the last.
    void EnablePages(bool enable);

    wxToolbook* Book() const { return book_; }
    // The page of a kind; null when the model has none.
    wxWindow* Page(SettingsPageKind kind) const;

private:
    void OnHelp(wxCommandEvent& event);
    void OnSettingsNotify(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    AnalyzerSettings* settings_;
    int recordState_;
    std::function<int()> recordStateSource_;
    std::vector<SettingsPageEntry> entries_;
    wxToolbook* book_ = nullptr;
};

// What the main window's Settings command hands the dialog.
struct SettingsDialogContext {
    int recordState = 1;
    int linkState = 0;
    std::uint32_t recordStartTime = 0;
    bool showTuning = false;
    std::function<int()> recordStateSource; // optional
};

// Runs the dialog modally on `settings` with window id SettingsDialogWindowId,
// centred on the screen, and returns its result once the dialog and its pages
// are gone: every page has stored what it stores, also the pages that store
// when they are destroyed, so the caller configures and publishes the edited
// record.
int RunSettingsDialog(wxWindow* parent, AnalyzerSettings& settings, const SettingsDialogContext& context);

} // namespace qvx::app::settings
