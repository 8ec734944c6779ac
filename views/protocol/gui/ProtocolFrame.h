#pragma once

#include "viewer/frame/core/ScriptFiles.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "views/protocol/core/SplitSource.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "viewer/frame/gui/KeptLook.h"
#include "views/protocol/gui/ProtocolViewSettings.h"
#include "views/protocol/view/FeedBudget.h"
#include "views/protocol/view/RepaintPacer.h"
#include "views/protocol/view/TelegramIndex.h"
#include "views/protocol/view/TelegramStatus.h"

#include <memory>
#include <optional>
#include <utility>

class wxButton;
class wxComboBox;
class wxPanel;

namespace qvx::app {
class AppLogWindow;
class QvxToolbar;
class ViewScripts;
class wxProgressStatusBar;
class wxQvxToolbarEvent;
} // namespace qvx::app

namespace qvx::protocol {

class SharedArrayEventSource;
class TelegramSplitter;
class wxProtocolSelector;
class wxTelegramWindow;

// The main window of qvx_protocol: the tool bar with the filter, the telegram
// window, the template row and the status bar.
//
// The frame feeds the record's new events to the template's engines from the
// update cycle, for a bounded time per cycle (a longer backlog asks for the next
// cycle at once), keeps an index of the telegrams by input and first event for
// the lookups of goto and sync, reloads the template when its file changes (a
// changed split function splits the record again, any other change redraws),
// and answers the framework's hooks.
class ProtocolFrame : public qvx::app::KeptLook<qvx::app::QvxFrame> {
public:
    static constexpr std::uint32_t kToolbarFlags = 0x8217;
    static const char* const kDefaultTemplate;

    ProtocolFrame(qvx::app::ViewStartup* startup, const wxString& title, const wxPoint& pos, const wxSize& size,
                  long style = wxDEFAULT_FRAME_STYLE | wxWANTS_CHARS);
    ~ProtocolFrame() override;

    // The framework's hooks.
    void OnTick(bool) override;
    void OnInfoChanged() override;
    void OnNewEvents() override;
    void OnDisplayRefresh() override;
    void UpdateTitle() override;
    void OnSyncSelection(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second) override;
    void OnGotoTime(const std::int64_t& ns) override;
    void SaveArguments(qvx::app::ArgumentMap& map) override;
    void LoadArguments(qvx::app::ArgumentMap& map) override;

    // Templates (ProtocolFrameTemplates.cpp). A name is a file of the view's
    // template folder without extension, never a path.
    bool LoadTemplate(const wxString& name);
    // Tells the user why the template LoadTemplate could not read is not shown.
    void ReportUnreadTemplate(const wxString& name);
    bool LoadTemplateText(const std::string& text);
    bool ImportTemplate(const wxString& path);
    wxString GetSelectedTemplate() const;
    wxString BuildTemplatePath(const wxString& name) const;
    void ShowScriptError(const std::string& text);
    const wxString& GetScriptErrorText() const { return scriptError_; }
    void SetFilterChoices(const std::string& filters);
    void SetFilter(const std::string& filter);

    // Splitting.
    void ResetSplitting();
    // The list position of the telegram holding the event (of its input).
    std::optional<std::size_t> FindTelegram(const qvx::common::LogEvent& e);
    // Selects the telegram at or after the time; false when there is none.
    bool GotoTelegramAt(std::uint64_t ns);
    void GotoTelegramNumber(std::int64_t number);
    void CopySelectionToRegion();

    void ApplySettings();
    void ChangeSyncMode(int mode);
    void ChangeViewMask(int mask);

    int SyncMode() const { return syncMode_; }
    int ViewMask() const { return viewMask_; }
    wxTelegramWindow* Telegrams() const { return telegrams_; }
    TelegramSplitter& Splitter() { return *splitter_; }
    ProtocolViewSettings& Settings() { return settings_; }
    wxProtocolSelector* Selector() const { return selector_; }
    wxButton* ErrorButton() const { return errorButton_; }
    wxComboBox* FilterBox() const { return filterBox_; }
    qvx::app::QvxToolbar* Toolbar() const { return toolbar_; }
    qvx::app::wxProgressStatusBar* ProgressBar() const { return statusBar_; }
    bool IsExporting() const { return export_.IsRunning(); }
    void SetFeedBudget(const FeedBudget& budget) { budget_ = budget; }

private:
    void BuildWindow();
    void BindCommands();
    void SetupLuaOutput();
    void UpdateLuaSettingsPath();
    void CheckTemplateFile();
    // Shows what the feeding changed when the pacer lets it: the window follows the
    // end or draws its changed rows, the status field follows the list.
    void ShowNewTelegrams();
    void ShowTelegramStatus(std::size_t row);
    void FollowTelegramStatus();
    void FontRule();
    void StartExport();

    void OnTemplateChosen(wxCommandEvent& event);
    void OnDropCommand(wxCommandEvent& event);
    void OnEditTemplate(wxCommandEvent& event);
    void OnTemplateSetup(wxCommandEvent& event);
    void OnShowScriptError(wxCommandEvent& event);
    void OnFilterChosen(wxCommandEvent& event);
    void OnTelegramSelected(wxCommandEvent& event);
    void OnTelegramError(wxCommandEvent& event);
    void OnCopyToRegion(wxCommandEvent& event);
    void OnGoto(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnExportReport(wxThreadEvent& event);
    void OnAbortExport(wxCommandEvent& event);
    void OnConfigure(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnNewWindow(wxCommandEvent& event);
    void OnSyncModeEvent(qvx::app::wxQvxToolbarEvent& event);
    void OnViewEvent(qvx::app::wxQvxToolbarEvent& event);
    void OnSettingsModified(wxCommandEvent& event);
    void OnLuaDialog(wxCommandEvent& event);
    void OnUpdateExport(wxUpdateUIEvent& event);

    qvx::app::QvxToolbar* toolbar_ = nullptr;
    qvx::app::wxProgressStatusBar* statusBar_ = nullptr;
    wxTelegramWindow* telegrams_ = nullptr;
    wxPanel* panel_ = nullptr;
    wxProtocolSelector* selector_ = nullptr;
    wxComboBox* filterBox_ = nullptr;
    wxButton* errorButton_ = nullptr;

    std::unique_ptr<SharedArrayEventSource> events_;
    std::unique_ptr<TelegramSplitter> splitter_;
    TemplateRenderer renderer_;
    TelegramIndex index_;
    TelegramStatus status_; // the status bar's telegram field
    FeedBudget budget_;
    int viewMask_ = 0;
    int syncMode_ = 0;
    ProtocolViewSettings settings_;

    std::unique_ptr<qvx::app::ViewScripts> scripts_;
    qvx::app::AppLogWindow* luaLog_ = nullptr;
    std::string templateText_;
    wxString loadedTemplate_;
    std::string templateReadError_; // why the last template file could not be read
    qvx::app::ScriptFileWatch templateWatch_;
    SplitWatch splitWatch_;
    bool loading_ = false;
    wxString scriptError_;
    std::optional<std::string> shownError_;
    int ticks_ = 0;
    std::size_t lastSeenCount_ = 0;
    bool backlog_ = false; // the last cycle left events to split
    // New events repaint at most once a tick of the ticker (a little under its period,
    // so that each tick may show what came).
    RepaintPacer pacer_{std::chrono::milliseconds(kTickerInterval - 10)};
    // The status field that follows the end changes at most a few times a second:
    // each text set paints the status bar at once.
    static constexpr std::chrono::milliseconds kStatusInterval{250};
    RepaintPacer statusPacer_{kStatusInterval};
    bool following_ = false; // the window follows the end: an unchanged telegram is not published again
    std::pair<std::uint32_t, std::uint32_t> published_{0, 0};
    TelegramExport export_;
};

} // namespace qvx::protocol
