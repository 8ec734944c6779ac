#pragma once

#include "device/DeviceDescriptor.h"
#include "device/Fifo.h"
#include "device/RawEventDecoder.h"
#include "server/core/ProgramLaunch.h"
#include "server/core/PumpCore.h"
#include "server/core/PumpPace.h"
#include "server/core/RecordControl.h"
#include "server/core/StartupOptions.h"
#include "server/gui/PumpTicker.h"
#include "server/settings/AnalyzerSettings.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>

class wxProgressDialog;
class kvwToolbar;

namespace qvx::device {
class Analyzer;
class FtdiPort;
class WorkerThread;
} // namespace qvx::device

namespace qvx::app {
class SettingsDocument;
}

namespace qvx::server {

class FileDialogFactory;
class RecordStore;
class wxControlPanel;
class BookmarksDialog;
class ConsoleDialog;
class wxBookmarkEvent;
class wxConsoleEvent;

// The user's data folder of the server: the configuration folder, then
// "VORNIKA", "Lintavo" and the short version.
std::string UserDataFolder();
class SharedRecord;

// The server's main window: owns the analyzer, the fifo between the reader
// thread and the pump, the shared record, record control and the pump, and
// shows the record buttons and the status figures.
//
// Built in two steps: the constructor takes what the start-up chose, Build
// makes the shared record (a failure there is reported, and what was made is
// removed again) and then the window. Closing it takes the one teardown path:
// the analyzer is stopped, the reader thread ends, the shared names and the
// record file go.
class MyFrame : public wxFrame, private PumpUi, private RecordUi {
public:
    MyFrame(const StartupOptions& options, const device::DeviceDescriptor& device, device::FtdiPort* port,
            std::unique_ptr<device::Analyzer> analyzer, const std::string& fileParameter);
    ~MyFrame() override;

    // False with the message when the start-up cannot go on (the window was
    // not created; delete the object).
    bool Build(std::string& error);

    // The record title: "New Record" and the analyzer.
    void SetTitle(const wxString& name) override;
    // The title of an opened or saved file: its name (without folder and
    // extension) is also what the views' titles name.
    void SetFileTitle(const std::string& fileName);

    // One pump run, as the pump timer makes them.
    PumpRun RunPump();
    // Runs that did something so far.
    std::uint64_t PumpRuns() const { return pumpRuns_; }
    // The pump's pace: quick while a recording runs or data comes, slow otherwise.
    const PumpPace& Pace() const { return pace_; }
    // A command went to the analyzer: the pump takes its answer at the quick pace.
    void WakePump();
    // A record command: Stop 6003, Pause 6004, Start 6005.
    void RecordCommand(int command);

    RecordControl& Control() { return *control_; }
    RecordStore& Store() { return *store_; }
    SharedRecord& Shared() { return *shared_; }
    kvwToolbar* Toolbar() const { return toolbar_; }
    wxControlPanel* Panel() const { return panel_; }
    BookmarksDialog* Regions() const { return regions_; }
    ConsoleDialog* Console() const { return console_; }
    app::AnalyzerSettings& EditSettings() { return settings_; }
    // No analyzer on a USB port: nothing to record from or to configure.
    bool IsOffline() const { return !connected_; }
    const app::AnalyzerSettings& Settings() const { return settings_; }
    device::Analyzer& GetAnalyzer() { return *analyzer_; }
    // Whether the reader thread reads the port (false: offline).
    bool IsConnected() const { return connected_; }
    // The message shown after a run that found the record file full.
    const std::string& LastFullMessage() const { return lastFullMessage_; }

    // Record files and projects (MyFrameRecordFiles.cpp): the file commands,
    // a dropped file, the file dialogs (tests put answers in their place).
    void OnFileCommand(int command);
    void OpenDroppedFile(const wxString& path);
    void SetFileDialogs(std::unique_ptr<FileDialogFactory> dialogs);
    bool HasUnsavedData();
    // The control server, the views and the script editor (MyFrameViews.cpp).
    void OnViewCommand(int command);
    int ControlPort() const;
    void ShowErrorReport();
    // Publication of the settings to the status panel and the views.
    void UpdatePanelSettings();
    void UpdateInfoSettings();
    // After a project was loaded: the panel, the record information (and the
    // header of an empty record) and then the analyzer, in that order.
    void ApplyLoadedSettings();
    // The name of the open file into the record information, for the views'
    // titles and their per-project files: the record opened last (or saved
    // without a project), else the project's path without extension (empty:
    // none).
    void PublishProjectName();
    // A view's new region (control message 31); refills the regions dialog.
    void AddRegion(std::int64_t start, std::int64_t end, bool visible);
    // The regions dialog from the record information (after a record load too).
    void RefillRegions();
    void ShowRegions();
    // The manual at a named destination (the callers' quotes are taken off);
    // a manual that is not installed is said in a box.
    void ShowManual(const wxString& destination);
    // The data folder whose "manual" folder holds the manuals (empty: the
    // installed data folder; tests put their own).
    void SetManualDataFolder(const std::string& folder) { manualDataFolder_ = folder; }
    // The serial number as stored, or with the model's barcode digits.
    wxString GetSerialText(bool barcode) const;
    void ScanProtocol();
    // The globals document the manual reader's command is read from.
    std::string GlobalsFilePath() const;
    // Whether the manual reader started last still runs.
    bool ManualReaderOpen() const { return manualReader_.Running(); }

private:
    class FileLink;
    class ViewLink;

    // After the window stands: control server, project and start-up file.
    void BuildRecordFiles();
    // Before the shared record goes: a save still running ends first.
    void TeardownRecordFiles();

    // Menu and tool commands (MyFrameCommands.cpp).
    void BindCommands();
    void OnMenuCommand(wxCommandEvent& event);
    void OnAnalyzerRequest(wxCommandEvent& event);
    void OnSettingsEvent(wxCommandEvent& event);
    void OnRegionsEvent(wxBookmarkEvent& event);
    void OnConsoleCommand(wxConsoleEvent& event);
    void OnSettingsDialog();
    void OnRestoreFactorySettings();
    void OnConsole();
    void OnConsoleClosed();
    void ShowAbout();
    void ShowSerialNumber();
    void OpenDataFolder();
    void SendToScanner(int kind, int value);
    void ShowRecordDisplay(int recordState, int linkState);

    void CreateWindow();
    int DisplayWidth() const;
    void StartReader();
    void OnCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void ReportFullRecord();

    // PumpUi
    void ShowMeterValue(int value) override;
    void ShowCpuValue(int value) override;
    void RefreshStatus(const PumpStatus& status) override;
    // RecordUi
    void ShowRecordState(int recordState, int linkState) override;
    void ShowLinkState(int recordState, int linkState) override;
    void ResetRecordButtons() override;
    void EnableViewLaunch(bool on) override;
    void ReopenViews() override;
    int AskSaveUnsavedData() override;
    std::string AskRecordSavePath(const std::string& title) override;
    bool SaveRecord(const std::string& path, int followUp) override;
    bool NormalizeProgress(int percent) override;
    void EndNormalizeProgress() override;

    StartupOptions options_;
    device::DeviceDescriptor device_;
    device::FtdiPort* port_;
    std::string fileParameter_;
    app::AnalyzerSettings settings_;
    std::unique_ptr<device::Analyzer> analyzer_;
    zrb::Fifo fifo_;
    device::RawEventDecoder decoder_;
    std::unique_ptr<PumpTicker> timer_;
    PumpPace pace_{1, 100};
    std::unique_ptr<SharedRecord> shared_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<RecordControl> control_;
    std::unique_ptr<PumpCore> pump_;
    std::unique_ptr<device::WorkerThread> reader_;
    kvwToolbar* toolbar_ = nullptr;
    wxControlPanel* panel_ = nullptr;
    BookmarksDialog* regions_ = nullptr;
    ConsoleDialog* console_ = nullptr;
    std::unique_ptr<wxProgressDialog> normalizeProgress_;
    SingleRun manualReader_;
    std::string manualDataFolder_;
    std::string firmwareVersionText_;
    std::string lastFullMessage_;
    std::string fileTitle_; // the opened or saved record's name; empty for a new record
    bool connected_ = false;
    bool built_ = false;
    std::uint64_t pumpRuns_ = 0;
    // Off until the start-up set-up was sent: a project loaded later
    // configures the analyzer itself.
    bool configureOnLoad_ = false;
    // Off while a record is loaded or the views are waited for: update events
    // of nested loops must not run the pump then.
    bool pumpEnabled_ = true;
    std::unique_ptr<app::SettingsDocument> project_;
    std::unique_ptr<ViewLink> views_;
    std::unique_ptr<FileLink> files_;
};

} // namespace qvx::server
