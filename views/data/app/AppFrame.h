#pragma once

#include "libqvxcommon/gui/EventColourTable.h"
#include "viewer/frame/core/ScriptFiles.h"
#include "viewer/frame/gui/KeptLook.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "views/data/app/DumpSettings.h"
#include "views/data/core/CsvRowFormat.h"
#include "views/data/core/DataFinder.h"
#include "views/data/core/DumpCells.h"
#include "views/data/core/DumpPage.h"
#include "views/data/core/RefillPace.h"
#include "views/data/core/Selection.h"
#include "views/data/core/WorkerThread.h"
#include "views/data/script/ScriptMarks.h"

#include <wx/scrolbar.h>

#include <array>
#include <memory>
#include <optional>

class wxButton;

namespace qvx::app {
class AppLogWindow;
class QvxToolbar;
class ViewScripts;
class wxFinderEvent;
class wxProgressStatusBar;
class wxQvxToolbarEvent;
class wxScriptSelector;
} // namespace qvx::app

namespace qvx::app::dataview {

class FindExDialog;
class GotoDialog;
class InspectDialog;
class ScriptRunner;
class WatchWindow;
class wxDump;
class wxDumpEvent;
class wxGotoEvent;

// The main window of qvx_dump: the tool bar, the dump with its two scroll
// bars, the script row and the status bar.
//
// The frame decides which part of the record the dump shows (a DumpPage: the
// view's bytes from the view address offset on), fills the dump's cells from
// it on every change (new events, a scroll, a resize, new settings), follows
// the growing record in auto mode, and answers the framework's hooks. A line
// or page move, a selection change and the like only request a redraw: the
// refill happens once in the next tick.
//
// Auto mode keeps the newest byte on the bottom row; any move away from the
// end (a goto, Ctrl+Home, Page Up, a line up, the scroll bar) switches to
// lock mode, a move towards it stays in auto mode.
// The frame keeps the toolkit's look of itself once it is on the screen
// (KeptLook): every paint asks for the frame's font and colours.
class AppFrame : public KeptLook<QvxFrame> {
public:
    static constexpr std::uint32_t kToolbarFlags = 49943;
    static constexpr int kSyncLock = 0;
    static constexpr int kSyncAuto = 1;
    static constexpr int kSyncFollow = 2;

    AppFrame(ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style = wxDEFAULT_FRAME_STYLE);
    ~AppFrame() override;

    // The framework's hooks.
    void OnTick(bool) override;
    void OnInfoChanged() override;
    void OnNewEvents() override;
    void OnDisplayRefresh() override;
    void OnViewSettingsChanged() override;
    void UpdateTitle() override;
    void OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second) override;
    void OnGotoTime(const std::int64_t& ns) override;
    void SaveArguments(ArgumentMap& map) override;
    void LoadArguments(ArgumentMap& map) override;

    // Brings a byte of the view (or the byte a gap marker stands for) to the
    // middle of the screen with the cursor on it.
    virtual void GotoEvent(const qvx::common::LogEvent& event);

    // Refills the dump from the offset (auto mode: from where the newest byte
    // is on the bottom row).
    void RefreshDump();
    void RequestRedraw() { redrawRequested_ = true; }
    bool RedrawRequested() const { return redrawRequested_; }
    // How often new events refill the dump.
    RefillPace& GetRefillPace() { return refillPace_; }
    void ApplySettings();
    void SetSyncMode(int mode);
    void SetView(int view);
    // The tool bar's modes: auto shows the newest byte on the bottom row at once.
    void ChangeSyncMode(int mode);
    void ChangeView(int view);

    // The event of the cursor cell (a no-event for an empty cell) and the
    // address of that cell.
    qvx::common::LogEvent GetCursorEvent() const;
    std::uint32_t GetCursorAddress() const;
    std::uint32_t GetViewCount() const { return page_->ViewCount(); }
    std::uint64_t GetSelectedCount() const { return SelectedCount(selection_, view_); }

    // The clipboard copy of the selection; false when nothing was copied.
    bool CopySelectionToClipboard();
    bool IsCopying() const { return copying_; }
    // The save or export job that runs (one at a time), or null.
    WorkerThread* Job() const { return worker_.get(); }
    // The search that runs (one at a time, beside a job).
    bool IsSearching() const { return finder_ != nullptr; }
    FindExDialog* GetFindDialog() const { return findDialog_; }

    int SyncMode() const { return syncMode_; }
    int View() const { return view_; }
    std::uint32_t Offset() const { return page_->Offset(); }
    wxDump* Dump() const { return dump_; }
    DumpSettings& Settings() { return settings_; }
    Selection& GetSelection() { return selection_; }
    DumpPage& Page() { return *page_; }
    const DumpContent& Content() const { return content_; }
    QvxToolbar* Toolbar() const { return toolbar_; }
    wxProgressStatusBar* ProgressBar() const { return statusBar_; }
    GotoDialog* GetGotoDialog() const { return gotoDialog_; }
    InspectDialog* Inspector() const { return inspector_; }
    wxScrollBar* VerticalBar() const { return verticalBar_; }

    // The user script (AppFrameScripts.cpp). Scripts are named without folder and
    // extension; the loaded one's name is kept here, apart from the selector.
    static const char* const kDefaultScript;
    // Reads and loads a script of the script folder; false when it cannot be read
    // (the previous script stays). True also for a script with errors.
    bool LoadScript(const wxString& name);
    void CompileScript(const std::string& text);
    // Runs the loaded script over the cursor, the selection and the shown bytes.
    void RunScript();
    // "" hides the status button; an error shows it with its line.
    void SetScriptStatus(const std::string& text);
    const wxString& GetScriptErrorText() const { return scriptError_; }
    void SetScriptErrorText(const wxString& text) { scriptError_ = text; }
    wxString GetSelectedScript() const;
    const wxString& GetLoadedScript() const { return loadedScript_; }
    // A dropped file: copied into the script folder (asking before an overwrite)
    // and loaded.
    bool ImportScript(const wxString& path);
    void OpenWatchWindow();
    void CloseWatchWindow();
    void ShowLuaDebugOutput();
    WatchWindow* GetWatchWindow() const { return watchWindow_; }
    AppLogWindow* GetLuaLog() const { return luaLog_; }
    ScriptRunner& Runner() { return *runner_; }
    wxScriptSelector* ScriptSelector() const { return scriptSelector_; }
    wxButton* ScriptStatusButton() const { return scriptStatus_; }

private:
    // Sync mode: the published selection becomes this view's, its first byte the cursor.
    void FollowPublication(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second);
    void SetupScripts();
    void TearDownScripts();
    void CheckScriptFile();
    void ApplyScriptColours();
    // What the dump shows now, for the script's marks.
    ScriptMarks::Place MarkPlace() const;
    // Clears the dump's highlights when the marks were set for other bytes; true then.
    bool DropStaleMarks();
    void OnScriptChosen(wxCommandEvent& event);
    void OnDropCommand(wxCommandEvent& event);
    void OnNewEditScript(wxCommandEvent& event);
    void OnShowScriptError(wxCommandEvent& event);
    void OnOpenWatchWindow(wxCommandEvent& event);
    void OnCloseWatchWindow(wxCommandEvent& event);
    void OnLuaDebugOutput(wxCommandEvent& event);

    void BuildWindow();
    void FillDump();
    void ShowContent();
    void ShowCell(int row, int column);
    // New events refill the dump when the pace allows (else a later cycle does).
    void RefillWhenDue();
    void UpdateStatus();
    void UpdateInspector(const qvx::common::LogEvent& event);
    void UpdateScrollBars();
    void UpdateThumb();
    std::uint32_t ScrollUnitRows() const;
    void UpdateCommandStates();
    void SetupColumns();
    // After a move of the offset: leaving auto mode when it went back.
    void MovedBack(bool back);
    void LeaveAutoMode();
    void EnableTool(int id, bool enable);

    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void GotoFirstByte();
    void GotoLastByte();
    void CentreCursorOn(std::uint32_t address);

    void OnDumpCursor(wxDumpEvent& event);
    void OnDumpContext(wxDumpEvent& event);
    void OnDumpResized(wxDumpEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnSettingsChanged(wxCommandEvent& event);
    void OnSyncModeEvent(wxQvxToolbarEvent& event);
    void OnViewEvent(wxQvxToolbarEvent& event);
    void OnSelectionMenu(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnUnselectAll(wxCommandEvent& event);
    void OnCopyToRegion(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnNewWindow(wxCommandEvent& event);
    void OnOpenGotoDialog(wxCommandEvent& event);
    void OnGotoAbsolute(wxGotoEvent& event);
    void OnGotoRelative(wxGotoEvent& event);
    void OnCloseGotoDialog(wxGotoEvent& event);
    void OnOpenInspector(wxCommandEvent& event);
    void OnCloseInspector(wxCommandEvent& event);
    void OnShowRegionDialog(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnProgressStop(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    // The save and export jobs (AppFrameJobs.cpp).
    void OnSaveSelection(wxCommandEvent& event);
    void StartJob(std::unique_ptr<WorkerThread> job);
    WorkerThread::Post JobPoster();
    void OnJobMessage(wxThreadEvent& event);
    void EndJob();
    // Stops and joins what runs on other threads (before the frame goes).
    void StopJobs();
    // The CSV export (AppFrameExport.cpp).
    CsvRowFormat MakeCsvRowFormat() const;
    void OnExportCsv(wxCommandEvent& event);
    // The search (AppFrameSearch.cpp).
    void CreateFindDialog();
    QvxFinder::Post FinderPoster();
    void OnOpenFindDialog(wxCommandEvent& event);
    void OnFindDialogClosed(wxCommandEvent& event);
    void OnFindFromStart(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnFindStep(wxCommandEvent& event);
    void OnFindAbort(wxCommandEvent& event);
    // A previous search is stopped and joined before a new one replaces it.
    void StartFinder(const qvx::common::LogEvent& start);
    void StopFinder();
    bool IsCurrentFinder(const wxFinderEvent& event) const;
    void OnFinderProgress(wxFinderEvent& event);
    void OnFinderFound(wxFinderEvent& event);
    void OnFinderFinished(wxFinderEvent& event);
    // The event's place in the view, 0..100.
    int PositionPercent(const qvx::common::LogEvent& event) const;

    wxDump* dump_ = nullptr;
    DumpSettings settings_;
    int view_ = 2;
    int syncMode_ = kSyncAuto;
    wxScrollBar* verticalBar_ = nullptr;
    wxScrollBar* horizontalBar_ = nullptr;
    GotoDialog* gotoDialog_ = nullptr;
    InspectDialog* inspector_ = nullptr;
    QvxToolbar* toolbar_ = nullptr;
    wxProgressStatusBar* statusBar_ = nullptr;
    wxScriptSelector* scriptSelector_ = nullptr;
    Selection selection_;
    std::unique_ptr<qvx::common::RegionShader> regionShader_;
    std::unique_ptr<DumpPage> page_;
    DumpContent content_;
    DumpContent shown_; // what the dump's cells hold
    unsigned shownLayout_ = ~0u; // the dump's layout they were handed in
    RefillPace refillPace_;
    RefillPace statusPace_{RefillPace::kStatusPeriod};
    bool following_ = false; // a refill for new events runs
    // The scroll bars' last settings and the thumb they left.
    std::array<int, 7> shownBars_{};
    bool redrawRequested_ = false;
    bool firstInfoChange_ = true;
    bool copying_ = false;
    bool closeAfterCopy_ = false;
    bool forceCloseAfterCopy_ = false;

    std::unique_ptr<ViewScripts> scripts_;
    std::unique_ptr<ScriptRunner> runner_;
    ScriptFileWatch scriptWatch_;
    wxString loadedScript_;
    wxString scriptError_;
    std::string shownStatus_;
    int scriptTicks_ = 0;
    ScriptMarks marks_;
    WatchWindow* watchWindow_ = nullptr;
    AppLogWindow* luaLog_ = nullptr;
    wxButton* scriptStatus_ = nullptr;
    wxButton* openOutput_ = nullptr;
    std::unique_ptr<WorkerThread> worker_;
    int nextJob_ = 1;
    wxString jobError_;
    std::vector<wxString> csvColumns_;
    FindExDialog* findDialog_ = nullptr;
    bool findAborted_ = false; // the user stopped the running search
    bool luaLogPlaced_ = false; // the Lua debug output was put beside the view once
    std::unique_ptr<QvxFinder> finder_;
    int nextSearch_ = 1;
};

} // namespace qvx::app::dataview
