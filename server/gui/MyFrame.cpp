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
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/RecordStore.h"
#include "server/core/SharedRecord.h"
#include "server/core/SyncRelay.h"
#include "server/dialogs/wxVetoDialog.h"
#include "server/gui/MyFrameLinks.h"
#include "server/gui/ServerToolbar.h"
#include "server/settings/DesktopFolder.h"
#include "server/settings/SignalNamePublisher.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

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

// Fires every idle period and runs the pump synchronously, as an update-UI
// event of the window.
class MyFrame::PumpTimer : public wxTimer {
public:
    explicit PumpTimer(MyFrame& frame) : frame_(frame) {}
    void Notify() override
    {
        wxUpdateUIEvent event(wxID_ANY);
        event.SetEventObject(&frame_);
        frame_.GetEventHandler()->ProcessEvent(event);
    }

private:
    MyFrame& frame_;
};

MyFrame::MyFrame(const StartupOptions& options, const device::DeviceDescriptor& device, device::FtdiPort* port,
                 std::unique_ptr<device::Analyzer> analyzer, const std::string& fileParameter)
    : options_(options), device_(device), port_(port), fileParameter_(fileParameter), analyzer_(std::move(analyzer)),
      fifo_(static_cast<std::size_t>(options.fifoSize)), timer_(std::make_unique<PumpTimer>(*this))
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
    setup.maxUsedMemory = options_.maxUsedMemory;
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

    common::UserDataFolders(wxString::FromUTF8(setup.dataFolder), common::GetInstalledDataFolder())
        .SetupUserDataFolders();
    common::LogInfo& info = shared_->Info();
    settings_.SetSerialNumber(device_.serialNumber);
    info.SetModelCode(analyzer_->ModelCode());

    CreateWindow();
    built_ = true;
    timer_->Start(1);

    device::BugTrace& trace = device::BugTrace::Global();
    if (options_.debugLevel > 1) {
        trace.SetLevel(options_.debugLevel);
        analyzer_->SetVerbose(true);
        trace.SetFileName(app::DesktopFolder() + "/bugtrace.txt");
        trace.Write("\n" + device_.description + " S/N:" + device_.serialNumber);
    }

    int version = 0, link = 0;
    if (analyzer_->QueryStatus(version, link)) {
        if (link == kLinkSlave) {
            control_->SetInitialLinkState(kLinkSlave);
            control_->SetRecordState(control_->RecordState());
        }
        firmwareVersionText_ = "v" + std::to_string(version);
    } else {
        firmwareVersionText_ = _("Not connected").utf8_string();
        control_->SetInitialLinkState(kLinkSlave);
    }

    if (analyzer_->BusName() == "RS232")
        ResetSwitchMatrix(*analyzer_);
    StartReader();
    SetTitle(_("New Record"));
    control_->SetHeader(
        common::RecordHeader(common::GetVersionText(true), analyzer_->ModelCode(), 115200, 8, 0, 1023, 0));
    app::PublishSignalNames(settings_, info);
    wxMilliSleep(100);
    toolbar_->UpdateRecordButtons(control_->RecordState(), control_->LinkState());
    control_->SetupTapeLoop();

    BuildRecordFiles();
    SendStartupCommands(*analyzer_, settings_);
    // The whole set-up at once, so the analyzer works with the loaded
    // settings before the settings dialog first closes.
    ConfigureAnalyzer(*analyzer_, settings_);
    return true;
}

void MyFrame::CreateWindow()
{
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, kFrameStyle, "frame");
    SetIcons(common::CreateAppIconBundle());
    BuildMenuBar();
    toolbar_ = new ServerToolbar(this, wxString::FromUTF8(device_.serialNumber));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolbar_, 0, wxEXPAND);
    SetAutoLayout(true);
    SetSizerAndFit(sizer);

    Bind(wxEVT_UPDATE_UI, &MyFrame::OnUpdateUi, this);
    Bind(wxEVT_BUTTON, &MyFrame::OnCommand, this);
    Bind(wxEVT_MENU, &MyFrame::OnCommand, this);
    Bind(wxEVT_CLOSE_WINDOW, &MyFrame::OnClose, this);
}

void MyFrame::BuildMenuBar()
{
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(wxID_EXIT, _("E&xit\tCtrl+Q"));
    bar->Append(file, _("&File"));
    file->Insert(0, kNewRecordId, _("&New record"));
    file->Insert(1, kOpenRecordId, _("&Open record...\tCtrl+O"));
    file->Insert(2, kSaveRecordId, _("&Save record as...\tCtrl+S"));
    file->Insert(3, kOpenProjectId, _("Open &project..."));
    file->Insert(4, kSaveProjectId, _("Save project &as..."));
    file->Insert(5, kNewProjectId, _("New pro&ject"));
    file->Insert(6, kExamplesId, _("&Examples..."));
    file->Insert(7, kSaveDefaultId, _("Save as &default project"));
    file->InsertSeparator(8);
    auto* view = new wxMenu;
    view->Append(kLinestateViewId, _("&Line state view"));
    view->Append(kDataViewId, _("&Data view"));
    view->Append(kEventViewId, _("&Event view"));
    view->Append(kProtocolViewId, _("&Protocol view"));
    view->Append(kSignalViewId, _("&Signal view"));
    view->Append(kSwitchViewId, _("S&witch"));
    view->Append(kScriptEditorId, _("Script &editor"));
    view->AppendSeparator();
    view->Append(kCloseViewsId, _("&Close all views"));
    view->Append(kReopenViewsId, _("&Reopen closed views"));
    auto* help = new wxMenu;
    help->Append(kErrorReportId, _("&Report an error..."));
    auto* record = new wxMenu;
    record->Append(kCommandStart, _("&Start\tF5"));
    record->Append(kCommandPause, _("&Pause\tF6"));
    record->Append(kCommandStop, _("S&top\tF7"));
    bar->Append(record, _("&Record"));
    bar->Append(view, _("&View"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

void MyFrame::StartReader()
{
    // A port that did not open (offline, or an analyzer that fell back to the
    // offline model) is never read.
    connected_ = port_ != nullptr && port_->IsOpen() && analyzer_->Port() == port_;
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
    const bool keepRecordFile = files_ && files_->KeepRecordFile();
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
    if (!keepRecordFile)
        shared_->RemoveRecordFile();
}

void MyFrame::SetTitle(const wxString& name)
{
    wxFrame::SetTitle(name + " - qvx_serv " + wxString::FromUTF8(device_.description + " S/N:" + device_.serialNumber));
}

PumpRun MyFrame::RunPump()
{
    if (!pumpEnabled_)
        return {};
    // No run starts while this one works; the next period counts from its end.
    const bool wasRunning = timer_->IsRunning();
    timer_->Stop();
    const PumpRun run = pump_->Run();
    if (wasRunning || run.ran)
        timer_->Start(std::max(1, settings_.GuiIdleTime()));
    if (run.recordFull)
        ReportFullRecord();
    return run;
}

void MyFrame::OnUpdateUi(wxUpdateUIEvent&)
{
    if (built_ && !IsBeingDeleted())
        RunPump();
}

void MyFrame::ReportFullRecord()
{
    const auto& events = shared_->Events();
    lastFullMessage_ = RecordFullMessage(shared_->RecordFile(), events.IsDiskFull(), events.Capacity());
    // Shown after the run: no modal loop inside the pump.
    CallAfter([this] {
        wxMessageBox(wxString::FromUTF8(lastFullMessage_), _("Record file full"), wxOK | wxICON_WARNING, this);
    });
}

void MyFrame::RecordCommand(int command)
{
    if (command == kCommandStart && files_ && files_->SaveRunning()) {
        files_->ShowMessage("The record is being saved. Please try again when the save has ended.");
        return;
    }
    control_->OnRecordControl(command);
}

void MyFrame::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
        case kCommandStart:
        case kCommandPause:
        case kCommandStop: RecordCommand(event.GetId()); break;
        case wxID_EXIT: Close(false); break;
        case kOpenDroppedId: OpenDroppedFile(event.GetString()); break;
        case kErrorReportId: ShowErrorReport(); break;
        default:
            if (event.GetId() >= kLinestateViewId && event.GetId() <= kReopenViewsId)
                OnViewCommand(event.GetId());
            else if (event.GetId() >= kNewRecordId && event.GetId() <= kRecentMenuId + 16)
                OnFileCommand(event.GetId());
            else
                event.Skip();
            break;
    }
}

void MyFrame::ShowMeterValue(int value)
{
    toolbar_->SetMeasuredBitRate(value);
}

void MyFrame::ShowCpuValue(int)
{
    // Only the protocol scanner takes CPU items.
}

void MyFrame::RefreshStatus(const PumpStatus& status)
{
    toolbar_->SetCounts(status.dataA, status.dataB, status.dataA + status.dataB + status.lineStates);
    toolbar_->SetGapsFifo(status.gaps, 0);
    toolbar_->SetRecordLength(status.recordSeconds);
    toolbar_->SetFillLevel(status.fillLevel);
}

void MyFrame::ShowRecordState(int recordState, int linkState)
{
    SetTitle(_("New Record"));
    toolbar_->UpdateRecordButtons(recordState, linkState);
    toolbar_->SetLinkState(linkState);
    toolbar_->SetRecordState(recordState);
}

void MyFrame::ShowLinkState(int recordState, int linkState)
{
    toolbar_->UpdateRecordButtons(recordState, linkState);
    toolbar_->SetLinkState(linkState);
}

void MyFrame::ResetRecordButtons()
{
    toolbar_->UpdateRecordButtons(kStopped, control_->LinkState());
}

void MyFrame::EnableViewLaunch(bool on)
{
    toolbar_->EnableViewLaunch(on);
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
