#pragma once

#include "viewer/frame/gui/QvxFrame.h"
#include "views/event/report/EvReportCtrl.h"
#include "views/event/core/RepaintPacer.h"
#include "views/event/report/EvReportItemProvider.h"

#include <wx/listbase.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

namespace qvx::app {
class QvxToolbar;
class wxQvxToolbarEvent;
class wxFinderEvent;
} // namespace qvx::app

namespace qvx::app::eventview {

class FindExDialog;
class GotoDialog;
class QvxFinder;
class wxGotoEvent;

// Command ids of the event view's menu and tools.
enum EventViewIds : int {
    kSaveSelection = 5004,
    kExportCsv = 6004,
    kQuit = 5006,
    kFind = 5035,
    kSelectAll = 6002,
    kUnselectAll = 6003,
    kCopyToRegion = 6001,
    kExpandColumns = 6006,
    kNewWindow = 5002,
    kShowRegions = 6000,
    kPreviousEqual = 5107,
    kNextEqual = 5106,
    kGotoMarker = 6007,
    kGotoDialog = 5125,
    kAbout = 5014,
    kContents = 5015,
    // The menu item of tool 5002: GTK gives a menu item with the stock id 5002
    // ("new") that stock's Ctrl+N, which this command does not have.
    kNewWindowItem = 6010,
};

// The main window of qvx_log: the standard tool bar over the event list (one
// row per event of the server's record, nothing copied out of it) and a
// status bar with the cursor's time and the selection or the marker offset.
// It follows the record as its sync mode says (0 lock, 1 auto: the newest
// row stays in view, 2 sync: other views' positions and the server's goto
// times), publishes the cursor the user moves, jumps by number and time,
// measures from a time marker and saves a selection as a record file.
class AppFrame : public qvx::app::QvxFrame {
public:
    static constexpr std::uint32_t kToolbarFlags = 0x8393;
    // Selections larger than this save under a progress dialog with Abort.
    static constexpr std::uint32_t kProgressFrom = 100000;

    AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style = wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN);
    ~AppFrame() override;

    // The framework's hooks.
    void OnSyncSelection(const LogEvent& first, const LogEvent& second) override;
    void OnGotoTime(const std::int64_t& ns) override;
    void OnInfoChanged() override;
    void OnNewEvents() override;
    void UpdateTitle() override;
    void OnDisplayRefresh() override;
    void OnSignalNamesChanged() override;
    void SaveArguments(qvx::app::ArgumentMap& map) override;
    void LoadArguments(qvx::app::ArgumentMap& map) override;
    virtual void ClearStatus();

    bool GetEvent(int index, LogEvent& out) const;
    LogEvent GetCursorEvent() const;
    void ToggleTimeMarker(int row);
    void ShowCursorTime(const LogEvent& event);
    void ShowSelection(int first, int last);
    void ShowMarkerOffset(const LogEvent& marker, const LogEvent& cursor);
    // The status bar for the row under the cursor: its time and the selection, or
    // the time marker's time and the offset from it.
    void ShowCursorStatus(const LogEvent& cursor);
    // Moves the cursor to row (a goto, a found match, another view's cursor) and
    // shows its status, as a move by the user does.
    void GoToRowAndShow(int row);
    void SetSyncMode(int mode);
    void EnableTool(int id, bool enable);
    // New events reach the list at most once a ticker period.
    const RepaintPacer& NewRowsPacer() const { return newRowsPacer_; }

    int SyncMode() const { return syncMode_; }
    int ViewMode() const { return viewMode_; }
    EvReportCtrl* Report() const { return report_; }
    EvReportItemProvider* Rows() const { return rows_.get(); }
    wxStatusBar* Status() const { return statusBar_; }
    GotoDialog* Goto() const { return gotoDialog_; }
    FindExDialog* Finder() const { return findDialog_; }
    bool IsSearching() const { return finder_ != nullptr; }
    // The text of the last rule that parsed (the "--findRule=" option).
    const std::string& FindRule() const { return findRule_; }
    qvx::app::QvxToolbar* Toolbar() const { return toolbar_; }

    // Save selection: the name (through the replaceable prompt), one
    // overwrite question, the safe save with its progress, every error told.
    void SaveSelection();
    // Export selection as CSV: the columns and the file in the CSV dialog
    // (remembered for the next export of this run), then the rows under a
    // progress dialog with Abort from kProgressFrom rows; every error told.
    void ExportSelection();
    const std::vector<std::string>& ExportColumns() const { return exportColumns_; }
    const wxString& CsvFileName() const { return csvFileName_; }

private:
    void BuildMenus();
    // The theme's font and text colour, kept as the frame's own.
    void KeepThemeAttributes();
    void OnThemeChanged(wxSysColourChangedEvent& event);
    // The list takes the record's count and shows its new rows.
    void ShowRecordGrowth();
    void OnNewRowsDue(wxTimerEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnCopyToRegion(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnUnselectAll(wxCommandEvent& event);
    void OnShowRegionDialog(wxCommandEvent& event);
    void OnExpandColumns(wxCommandEvent& event);
    void OnShowInNewWindow(wxCommandEvent& event);
    void OnSaveSelection(wxCommandEvent& event);
    void OnExportSelection(wxCommandEvent& event);
    void OnGotoTimeMarker(wxCommandEvent& event);
    void OnOpenGotoDialog(wxCommandEvent& event);
    void OnGoto(wxGotoEvent& event);
    void OnGotoRelative(wxGotoEvent& event);
    void OnGotoClosed(wxGotoEvent& event);
    void OnSetTimeMarker(wxCommandEvent& event);
    void OnClearTimeMarker(wxCommandEvent& event);
    void OnCursorMoved(wxListEvent& event);
    void OnSyncModeChosen(qvx::app::wxQvxToolbarEvent& event);
    void OnPreviousEqualEvent(wxCommandEvent& event);
    void OnNextEqualEvent(wxCommandEvent& event);
    void OnOpenFind(wxCommandEvent& event);
    void OnFindCommand(wxCommandEvent& event);
    void OnFinderProgress(qvx::app::wxFinderEvent& event);
    void OnFinderFound(qvx::app::wxFinderEvent& event);
    void OnFinderFinished(qvx::app::wxFinderEvent& event);
    // Start and Next: parse the rule, then run a finder (error mark on a bad rule).
    void StartSearch(bool next);
    // Takes a finder event of the running search: false for one of a search given up.
    bool TakeFinderEvent(const qvx::app::wxFinderEvent& event);
    // Stops and joins the running search; its queued events are then ignored.
    void StopSearch();
    void ShowMatch(const LogEvent& match);

    EvReportCtrl* report_ = nullptr;
    std::unique_ptr<EvReportItemProvider> rows_;
    wxStatusBar* statusBar_ = nullptr;
    GotoDialog* gotoDialog_ = nullptr;
    FindExDialog* findDialog_ = nullptr;
    std::unique_ptr<QvxFinder> finder_;
    long searchNumber_ = 0; // of the running search, carried by its events
    bool searchAborted_ = false; // the user stopped the running search
    int viewMode_ = 0;
    int syncMode_ = 0;
    std::string findRule_;
    std::vector<std::string> exportColumns_;
    wxString csvFileName_;
    qvx::app::QvxToolbar* toolbar_ = nullptr;
    bool startIndexApplied_ = false;
    RepaintPacer newRowsPacer_;
    wxTimer newRowsTimer_; // ends a held repaint
};

} // namespace qvx::app::eventview
