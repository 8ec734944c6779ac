#include "server/gui/MyFrame.h"

#include "device/Analyzer.h"
#include "device/BugTrace.h"
#include "device/FtdiPort.h"
#include "device/WorkerThread.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/UserDataFolders.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/InfoPublication.h"
#include "server/core/ManualLaunch.h"
#include "server/core/MenuRules.h"
#include "server/core/ProtocolScanner.h"
#include "server/core/RecordFileOpen.h"
#include "server/core/RecordStore.h"
#include "server/core/SharedRecord.h"
#include "server/core/SyncRelay.h"
#include "server/dialogs/BookmarksDialog.h"
#include "server/dialogs/wxVetoDialog.h"
#include "server/gui/MyFrameLinks.h"
#include "server/gui/ServerDropTarget.h"
#include "server/gui/ServerMenus.h"
#include "server/gui/StatusPanel.h"
#include "server/settings/DesktopFolder.h"
#include "server/settings/gui/SettingsEvents.h"

#include <chrono>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <iostream>
#include <thread>
#include <unistd.h>

namespace qvx::server {

namespace {

constexpr long kFrameStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX;

// Models whose time stamps count microseconds whatever the option says.
bool IsMicrosecondModel(const std::string& description)
{
    return description == "QVX-RS232" || description == "QVX-RS485" || description == "QVX-B";
}

} // namespace

std::string UserDataFolder()
{
    return common::MakeUserDataFolder("VORNIKA", "Lintavo", wxString::FromUTF8(common::GetVersionText(true)))
        .utf8_string();
}

MyFrame::MyFrame(const StartupOptions& options, const device::DeviceDescriptor& device, device::FtdiPort* port,
                 std::unique_ptr<device::Analyzer> analyzer, const std::string& fileParameter)
    : options_(options), device_(device), port_(port), fileParameter_(fileParameter), analyzer_(std::move(analyzer)),
      fifo_(static_cast<std::size_t>(options.fifoSize)), timer_(std::make_unique<PumpTicker>([this] {
          // Fires every idle period and runs the pump synchronously; only the
          // timer runs it, never the windows' update-UI events.
          if (built_ && !IsBeingDeleted())
              RunPump();
      }))
{
}

bool MyFrame::Build(std::string& error)
{
    SharedRecordSetup setup;
    setup.pid = static_cast<long>(getpid());
    setup.programFolder = options_.programFolder;
    setup.workFolder = options_.workFolder;
    setup.dataFolder = UserDataFolder();
    setup.serialNumber = device_.serialNumber;
    setup.tempFolder = options_.tempFolder;
    setup.tempFolderChosen = options_.tempFolderChosen;
    setup.maxUsedMemory = options_.maxUsedMemory;
    setup.recordAtOnce = options_.autostart;
    try {
        shared_ = std::make_unique<SharedRecord>(setup);
    } catch (const StartupError& e) {
        error = e.what();
        return false;
    }

    decoder_.SetTimeScale(options_.highResolution ? 10 : 1000);
    if (port_ && IsMicrosecondModel(device_.description))
        decoder_.SetTimeScale(1000);
    settings_.SetModel(analyzer_->ModelCode());
    analyzer_->EnablePlusFeature(options_.highResolution);

    store_ = std::make_unique<RecordStore>(shared_->Info(), shared_->Events());
    store_->TapeLoop().SetCapacity(shared_->Events().Capacity());
    control_ = std::make_unique<RecordControl>(*analyzer_, settings_, *store_, static_cast<RecordUi&>(*this));
    control_->SetIgnoreUnsavedData(options_.ignoreUnsavedData);
    pump_ = std::make_unique<PumpCore>(fifo_, decoder_, *analyzer_, settings_, *store_, *control_,
                                       static_cast<PumpUi&>(*this));
    pump_->SetSyncRelay(&shared_->Relay());

    // A new globals document gets the manual reader this desktop has; an
    // existing one is the user's and stays as it is.
    const wxString viewer = wxFileExists(wxString::FromUTF8(GlobalsFilePath()))
        ? wxString(common::kDefaultLinuxPdfViewerCommand)
        : wxString::FromUTF8(DetectLinuxPdfViewerCommand());
    common::UserDataFolders(wxString::FromUTF8(setup.dataFolder), common::GetInstalledDataFolder(), viewer);
    common::LogInfo& info = shared_->Info();
    settings_.SetSerialNumber(device_.serialNumber);
    info.SetModelCode(analyzer_->ModelCode());

    // A port that did not open (offline, or an analyzer that fell back to the
    // offline model) is never read.
    connected_ = port_ != nullptr && port_->IsOpen() && analyzer_->Port() == port_;
    CreateWindow();
    built_ = true;
    timer_->Start(1);

    device::BugTrace& trace = device::BugTrace::Global();
    if (options_.debugLevel > 1) {
        trace.SetLevel(options_.debugLevel);
        analyzer_->SetVerbose(true);
        trace.SetFileName(app::DesktopFolder() + "/bugtrace.txt");
        trace.Write("\n" + device_.description + " S/N:" + device_.serialNumber);
        if (!shared_->RecordFolderNote().empty())
            trace.Write("Temporary folder: " + shared_->RecordFolderNote());
    }

    int version = 0, link = 0;
    const bool answered = analyzer_->QueryStatus(version, link);
    // Without an answer (offline) the server is autonomous; the offline flag
    // keeps record control off.
    control_->SetInitialLinkState(StartLinkState(answered, link));
    firmwareVersionText_ = answered ? "v" + std::to_string(version) : _("Not connected").utf8_string();

    if (analyzer_->BusName() == "RS232")
        ResetSwitchMatrix(*analyzer_);
    StartReader();
    SetTitle(_("New Record"));
    control_->SetHeader(
        common::RecordHeader(common::GetVersionText(true), analyzer_->ModelCode(), 115200, 8, 0, 1023, 0));
    UpdatePanelSettings();
    UpdateInfoSettings();
    wxMilliSleep(100);
    ShowRecordDisplay(control_->RecordState(), control_->LinkState());
    control_->SetupTapeLoop();

    BuildRecordFiles();
    ApplyLoadedSettings();
    SendStartupCommands(*analyzer_, settings_);
    // The whole set-up at once, so the analyzer works with the loaded
    // settings before the settings dialog first closes.
    ConfigureAnalyzer(*analyzer_, settings_);
    control_->SetupTapeLoop();
    configureOnLoad_ = true;
    return true;
}

void MyFrame::CreateWindow()
{
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, kFrameStyle, "frame");
    SetIcons(common::CreateAppIconBundle());
    SetMenuBar(BuildMenuBar(options_.debugLevel > 0));
    toolbar_ = new kvwToolbar(this, wxID_ANY);
    panel_ = new wxControlPanel(toolbar_, kStatusPanelWindow, IsOffline() ? wxString() : GetSerialText(false));
    BuildToolbar(toolbar_, panel_);
    if (analyzer_->BusName() == "RS232") {
        AddSwitchButton(toolbar_, DisplayWidth());
        AddSwitchMenuItem(GetMenuBar());
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolbar_, 0, wxEXPAND);
    SetAutoLayout(true);
    SetSizerAndFit(sizer);
    regions_ = new BookmarksDialog(this, wxID_ANY, _("Your regions"));
    // A record or project dropped anywhere on the window opens.
    SetDropTarget(new ServerDropTarget(this));
    // Nothing of ours erases the frame: the theme's background is drawn
    // without an erase event, whose device context asked the theme for the
    // frame's font and colours at every repaint under the status panel.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // GTK menus take no accelerator without a modifier: R, P and S for the
    // record items come through the frame.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, 'R', kCmdStart}, {wxACCEL_NORMAL, 'P', kCmdPause}, {wxACCEL_NORMAL, 'S', kCmdStop}};
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    // No window of the server handles update-UI events: the idle pass after
    // each pump tick need not send one for every window.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    Bind(wxEVT_BUTTON, &MyFrame::OnCommand, this);
    Bind(wxEVT_MENU, &MyFrame::OnCommand, this);
    Bind(wxEVT_CLOSE_WINDOW, &MyFrame::OnClose, this);
    BindCommands();
}

int MyFrame::DisplayWidth() const
{
    // Tests set the width the switch button is judged by.
    wxString forced;
    long width = 0;
    if (wxGetEnv("QVX_TEST_DISPLAY_WIDTH", &forced) && forced.ToLong(&width))
        return static_cast<int>(width);
    return wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(this)))).GetGeometry().width;
}

void MyFrame::StartReader()
{
    if (connected_)
        reader_ = std::make_unique<device::WorkerConnected>(port_, &fifo_);
    else
        reader_ = std::make_unique<device::WorkerDisconnected>(port_, &fifo_);
    reader_->Run();
}

MyFrame::~MyFrame()
{
    if (timer_)
        timer_->Stop();
    if (!built_)
        return;
    const std::string keptRecordFile = files_ ? files_->KeptRecordFile() : std::string();
    const std::uint32_t count = shared_->Events().Count();
    TeardownRecordFiles();
    analyzer_->SendStop();
    analyzer_->SendShutdownMode();
    FlushCommandLog();
    if (reader_)
        reader_->Delete();
    reader_.reset();
    shared_->ReleaseSharedObjects();
    pump_.reset();
    control_.reset();
    store_.reset();
    device::Analyzer::DestroyAndDelete(analyzer_.release());
    // A kept record must not go with the shared record either.
    if (keptRecordFile.empty())
        shared_->RemoveRecordFile();
    else
        shared_->KeepRecordFileAs(keptRecordFile, count);
}

void MyFrame::SetTitle(const wxString& name)
{
    fileTitle_.clear();
    wxFrame::SetTitle(wxString::FromUTF8(
        WindowTitle(device_.description, device_.serialNumber, name.utf8_string(), _("New project").utf8_string())));
    PublishProjectName();
}

void MyFrame::SetFileTitle(const std::string& fileName)
{
    fileTitle_ = fileName;
    wxFrame::SetTitle(wxString::FromUTF8(
        WindowTitle(device_.description, device_.serialNumber, fileName, _("New project").utf8_string())));
    PublishProjectName();
}

void MyFrame::PublishProjectName()
{
    if (!files_)
        return;
    common::LogInfo& info = shared_->Info();
    info.SetProjectName(wxString::FromUTF8(fileTitle_.empty() ? files_->ProjectName() : fileTitle_));
    info.IncrementSettingsCounter();
}

PumpRun MyFrame::RunPump()
{
    if (!pumpEnabled_)
        return {};
    const auto began = std::chrono::steady_clock::now();
    pace_.SetPeriods(settings_.GuiIdleTime(), settings_.GuiDisplayRefreshTime());
    const PumpRun run = pump_->Run(pace_.Periods());
    pumpRuns_ += run.ran;
    // Quick while a recording runs or the analyzer sends; a stopped, quiet
    // server ticks once a refresh period and costs next to nothing.
    const int interval = pace_.AfterRun(control_->RecordState() == kRecording, run.taken > 0);
    // The timer runs on at its pace: restarting it after every run cost more
    // than a run on a slow line. A new interval restarts it, and so does a run
    // that took a period or more, so that the next period counts from its end
    // and the window's own events get their turn in between.
    const bool longRun = std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(interval);
    if (run.ran && (!timer_->IsRunning() || timer_->GetInterval() != interval || longRun))
        timer_->Start(interval);
    if (run.recordFull)
        ReportFullRecord();
    if (store_->InPlaceFileShrank()) {
        const auto& events = shared_->Events();
        lastFullMessage_ = ShrunkRecordText(events.ItemFileName().utf8_string(), events.Count());
        std::cerr << "qvx_serv: " << lastFullMessage_ << '\n';
        CallAfter([this] {
            wxMessageBox(wxString::FromUTF8(lastFullMessage_), _("Record file"), wxOK | wxICON_WARNING, this);
        });
    }
    return run;
}

void MyFrame::WakePump()
{
    pace_.Wake();
    if (timer_ && timer_->IsRunning() && timer_->GetInterval() != pace_.Interval())
        timer_->Start(pace_.Interval());
}

void MyFrame::ReportFullRecord()
{
    const auto& events = shared_->Events();
    lastFullMessage_ =
        RecordFullMessage(shared_->RecordFile(), events.IsDiskFull(), events.Capacity(), events.HasShrunk());
    // Shown after the run: no modal loop inside the pump.
    CallAfter([this] {
        wxMessageBox(wxString::FromUTF8(lastFullMessage_), _("Record file full"), wxOK | wxICON_WARNING, this);
    });
}

void MyFrame::RecordCommand(int command)
{
    // Offline there is nothing to record from.
    if (IsOffline())
        return;
    if (command == kCommandStart && files_ && files_->SaveRunning()) {
        files_->ShowMessage("The record is being saved. Please try again when the save has ended.");
        return;
    }
    control_->OnRecordControl(command);
    WakePump();
}

void MyFrame::OnCommand(wxCommandEvent& event)
{
    OnMenuCommand(event);
}

void MyFrame::ShowMeterValue(int value)
{
    panel_->SetMeasuredBitRate(value);
    if (value != 0)
        SendToScanner(kScanBitRate, value);
}

void MyFrame::ShowCpuValue(int value)
{
    SendToScanner(kScanStatusWord, value);
}

void MyFrame::RefreshStatus(const PumpStatus& status)
{
    panel_->SetCounts(status.dataA, status.dataB, status.lineStates);
    panel_->SetGapsFifo(static_cast<int>(status.gaps), 0);
    panel_->SetRecordLength(static_cast<int>(status.recordSeconds));
    panel_->SetFillLevel(status.fillLevel);
}

void MyFrame::ShowRecordState(int recordState, int linkState)
{
    SetTitle(_("New Record"));
    ShowRecordDisplay(recordState, linkState);
    panel_->SetRecordState(recordState);
}

void MyFrame::ShowLinkState(int recordState, int linkState)
{
    // The display steps only: the record state stays as it is.
    ShowRecordDisplay(recordState, linkState);
    if (wxWindow* dialog = wxWindow::FindWindowById(app::settings::SettingsDialogWindowId)) {
        wxCommandEvent notify(app::settings::wxEVT_SETTINGS_NOTIFY, app::settings::SettingsNotifyLinkState);
        notify.SetInt(linkState);
        dialog->GetEventHandler()->ProcessEvent(notify);
    }
}

void MyFrame::ShowRecordDisplay(int recordState, int linkState)
{
    UpdateRecordButtons(toolbar_, recordState, linkState, IsOffline());
    if (files_ && files_->SaveRunning())
        EnableRecordButtons(toolbar_, false);
    UpdateRecordMenu(GetMenuBar(), recordState, linkState, IsOffline());
    panel_->SetLinkState(linkState);
}

void MyFrame::ResetRecordButtons()
{
    UpdateRecordButtons(toolbar_, kStopped, control_->LinkState(), IsOffline());
}

void MyFrame::EnableViewLaunch(bool on)
{
    // Off at the start of a tape loop, which closes the views next: they
    // come back at its end.
    if (!on && views_)
        views_->ServerClosesViews();
    EnableViewButtons(toolbar_, on);
    EnableViewItems(GetMenuBar(), on);
}

int MyFrame::AskSaveUnsavedData()
{
    return server::AskSaveUnsavedData(this);
}

bool MyFrame::NormalizeProgress(int percent)
{
    if (!normalizeProgress_)
        normalizeProgress_ = std::make_unique<wxProgressDialog>(
            _("Normalize record"), _("put the logged data in the right order..."), 50, this,
            wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_REMAINING_TIME | wxPD_APP_MODAL);
    return normalizeProgress_->Update(percent);
}

void MyFrame::EndNormalizeProgress()
{
    normalizeProgress_.reset();
}

} // namespace qvx::server
