#pragma once

// The main window's parts for record files and projects (FileLink,
// MyFrameRecordFiles.cpp) and for the control server, the views and the script
// editor (ViewLink, MyFrameViews.cpp). Private to the window's sources.

#include "device/ReadPace.h"
#include "libqvxcommon/gui/RecentFileMenu.h"
#include "server/core/CloseQuestions.h"
#include "server/core/ControlServer.h"
#include "server/core/OpenViewList.h"
#include "server/core/ProgramLaunch.h"
#include "server/core/RecordActions.h"
#include "server/core/SaveControl.h"
#include "server/core/ViewMessages.h"
#include "server/core/ViewProcessCheck.h"
#include "server/dialogs/FileDialog.h"
#include "server/gui/MyFrame.h"
#include "server/gui/PumpTicker.h"
#include "server/settings/SettingsDocument.h"

#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qvx::server {

class qvxProgressDialog;

// Command identifiers of the file and view commands.
enum FrameCommandId {
    kOpenDroppedId = 5000,
    kLinestateViewId = 6010,
    kDataViewId = 6011,
    kEventViewId = 6012,
    kProtocolViewId = 6013,
    kSignalViewId = 6015,
    kSwitchViewId = 6016,
    kScriptEditorId = 6017,
    kCloseViewsId = 6018,
    kReopenViewsId = 6019,
    kNewRecordId = 6026,
    kNewProjectId = 6027,
    kOpenRecordId = 6028,
    kOpenProjectId = 6029,
    kExamplesId = 6030,
    kSaveRecordId = 6032,
    kSaveProjectId = 6033,
    kSaveDefaultId = 6034,
    kErrorReportId = 6052,
    kRecentMenuId = 6064, // entries 6065..6080
};
inline constexpr int kRecentFileCount = 16;

class MyFrame::FileLink : public SaveUi, public RecordActionsUi {
public:
    explicit FileLink(MyFrame& frame);
    ~FileLink() override;

    RecordActions& Actions() { return actions_; }
    SaveControl& Saves() { return saves_; }
    void SetDialogs(std::unique_ptr<FileDialogFactory> dialogs) { dialogs_ = std::move(dialogs); }
    // The "Recent Records/Projects" entries, newest first.
    std::vector<std::string> RecentFiles() const;
    void AddRecentFile(const std::string& path);
    // The path of a recent-file entry's command identifier, or empty.
    std::string RecentFileOf(int command) const;
    // Where the record file goes at the end instead of being removed (empty:
    // it is removed).
    const std::string& KeptRecordFile() const { return keptRecordFile_; }

    bool StartSave(const SaveRequest& request);
    // The synchronous save of an autostart close; false when it failed.
    bool SaveNow(const std::string& name);
    bool OpenRecordFile(const std::string& path, bool atStartup);
    void OpenAtStartup(const std::string& fileParameter);
    void OnClose(wxCloseEvent& event);
    bool SaveSession(bool showMessage);
    // A close that cannot ask (a stop signal, or -a): the unsaved record goes
    // to its autosave name, or its record file is kept; the next start says
    // where.
    void KeepUnsavedRecord(bool tellNextStart);
    // What an earlier session kept and said nothing of yet, shown once.
    void ShowKeptRecords();
    void SaveSessionSettings();
    std::string DefaultProjectPath() const;

    // SaveUi
    void PostToGui(std::function<void()> call) override;
    void SaveBegins() override;
    bool SaveProgress(int percent) override;
    void SaveEnds() override;
    void SaveCompleted(const SaveRequest& request, const SaveOutcome& outcome) override;
    void SaveFailed(const SaveRequest& request, const SaveOutcome& outcome) override;

    // RecordActionsUi
    bool HasUnsavedData() override;
    int AskSaveUnsavedData() override;
    std::string AskPath(FileKind kind, const std::string& title) override;
    bool SaveRecord(const std::string& path, int followUp, const std::string& followUpText) override;
    ProjectSave SaveProjectAs(int followUp, const std::string& followUpText) override;
    bool SaveRunning() override;
    bool FileExists(const std::string& path) override;
    bool OpenRecord(const std::string& path) override;
    bool LoadProject(const std::string& path, bool addToRecentFiles) override;
    void NewRecord() override;
    void NewSession() override;
    void StartRecord() override;
    void CloseFrame() override;
    bool AskRemoveRecentFile(const std::string& path) override;
    void RemoveRecentFile(const std::string& path) override;
    void ShowMessage(const std::string& text) override;
    std::string ProjectName() override;
    void StopRecordForSave() override;

private:
    void EndSaveProgress();
    void ApplyHeader(const common::RecordHeader& header, const std::string& path);
    void RestartForRecordType(const std::string& modelName, const std::string& path);
    std::string ExamplesFolder() const;

    MyFrame& frame_;
    SaveControl saves_;
    RecordActions actions_;
    std::unique_ptr<FileDialogFactory> dialogs_;
    // The save's progress window (destroyed, not deleted: a top-level window).
    qvxProgressDialog* progress_ = nullptr;
    app::SettingsDocument defaults_{nullptr};
    common::RecentFileMenu recent_;
    std::string projectName_;
    std::string savedNowTo_;
    std::string savedNowError_;
    std::string keptRecordFile_;
    bool closing_ = false;
};

class MyFrame::ViewLink : public ViewMessageUi, public app::ViewLauncher {
public:
    static constexpr int kQuickPollMs = 20;
    static constexpr int kIdlePollMs = 160;
    // Quiet polls at the quick pace before the pause grows (half a second).
    static constexpr int kQuickQuietPolls = 25;

    explicit ViewLink(MyFrame& frame);
    ~ViewLink() override;

    // Listens for the views; publishes the port (0 when none could be opened).
    void StartSocketServer(int option);
    int Port() const { return server_.Port(); }
    // Closes the views and waits (5 s at most) until they went, and as long
    // as one asks its user (the script editor with unsaved text); an editor
    // the user kept stays the server's editor.
    void CloseViews();
    // The menu's close of all views (command 5): waits only for the editor's
    // answer when it asks.
    void CloseViewsForMenu();
    // Asks every view for its state and waits (5 s at most) for the answers.
    bool CollectViewStates();
    // The views that run now are closed by the server next: their entries stay.
    void ServerClosesViews();
    // Starts the listed views (and the script editor) that do not run.
    void ReopenViews();
    void OpenScriptEditorAt(const std::string& path) { OpenScriptEditor(path); }

    // ViewMessageUi
    bool ConfirmViewDefaults() override;
    void SendAnalyzerCommand(const std::string& text) override;
    void ShowManual(const std::string& destination) override;
    void ShowRegions() override;
    void AddRegion(std::int64_t start, std::int64_t end) override;
    void OpenScriptEditor(const std::string& path) override;
    // app::ViewLauncher
    bool StartView(const app::LaunchRequest& request) override;
    void QueueView(const app::LaunchRequest& request) override;

private:
    void OnTick();
    // The number of things the poll found (ControlServer::Poll).
    int Poll();
    // The next tick after `pause` ms (a poll that found something: the quick pace).
    void PaceTimer(int pause);
    // Polls the views until done() or 5 s passed (the time runs anew while a
    // view asks its user); false on the timeout.
    template <class Done>
    bool WaitForViews(Done done);

    MyFrame& frame_;
    ControlServer server_;
    std::unique_ptr<OpenViewList> openViews_;
    std::unique_ptr<ViewMessages> messages_;
    // The views started here, so the last report of one that has just ended still counts.
    ViewProcesses processes_;
    EditorChannel editor_;
    CloseQuestions questions_{[](long pid) { return ProgramAlive(static_cast<pid_t>(pid)); }};
    ViewQueue queue_;
    // Every 20 ms while views talk or start; a quiet link is looked at less
    // often, down to every 160 ms, so a server with no view busy costs
    // next to nothing.
    device::ReadPace pace_{kQuickPollMs, kIdlePollMs, kQuickQuietPolls};
    PumpTicker timer_{[this] { OnTick(); }};
    std::chrono::steady_clock::time_point lastLaunch_{};
    bool inTick_ = false;
};

} // namespace qvx::server
