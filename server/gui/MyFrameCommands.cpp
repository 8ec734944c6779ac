// The main window's menu and tool commands, the dialogs they open and the
// publication of settings and regions.
#include "server/gui/MyFrame.h"

#include "device/Analyzer.h"
#include "device/BugTrace.h"
#include "device/WorkerThread.h"
#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/ProgramStart.h"
#include "libqvxcommon/files/UserDataFolders.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/InfoPublication.h"
#include "server/core/ManualLaunch.h"
#include "server/core/MenuRules.h"
#include "server/core/RegionTable.h"
#include "server/core/SharedRecord.h"
#include "server/dialogs/AboutDialog.h"
#include "server/dialogs/BookmarksDialog.h"
#include "server/dialogs/ConsoleDialog.h"
#include "server/dialogs/ScanDialog.h"
#include "server/dialogs/SerialNumberDialog.h"
#include "server/gui/MyFrameLinks.h"
#include "server/gui/ServerMenus.h"
#include "server/gui/StatusPanel.h"
#include "server/settings/SignalNamePublisher.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/SettingsDialog.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <unistd.h>

namespace qvx::server {

namespace {

// The maker's download page for the analyzer software.
constexpr const char* kDownloadPage = "https://www.vornika.example/lintavo/downloads";

// Runs one scanner dialog from the transmission's current parameters; true
// when "Use scan" took its result into the settings.
template <class Dialog, class Parameters>
bool RunScanner(wxWindow* parent, const wxString& title, int transmission, app::AnalyzerSettings& settings)
{
    Parameters current;
    // The settings fill a local copy of the parameters, so nothing the dialog does can reach the
    // stored set before the last line of this function.
    settings.TransmissionParameters(transmission, &current);
    // The dialog gets the id kScannerWindow because SendToScanner looks it up by that id to pass
    // values on while ShowModal is running.
    Dialog dialog(parent, kScannerWindow, title, current);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The result starts as a copy of the current parameters, so whatever GetResult leaves alone
    // keeps its value. When GetResult returns false, the && skips SetParameters and the settings
    // stay as they were.
    Parameters result = current;
    return dialog.GetResult(transmission, result) && settings.SetParameters(transmission, &result);
}

} // namespace

void MyFrame::BindCommands()
{
    // This event type runs in both directions: bound here it brings requests for the analyzer,
    // while SendToScanner processes the same type on the scanner window's own handler.
    Bind(wxEVT_SCAN_EVENT, &MyFrame::OnAnalyzerRequest, this);
    Bind(app::settings::wxEVT_SETTINGS_NOTIFY, &MyFrame::OnSettingsEvent, this);
    Bind(wxEVT_BOOKMARK, &MyFrame::OnRegionsEvent, this);
    Bind(wxEVT_CONSOLE, &MyFrame::OnConsoleCommand, this);
}

void MyFrame::OnMenuCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The sixteen ids after kCmdRecentMenu are list entries; the id of the menu itself goes on to
    // the switch. OnFileCommand tests the same span against kRecentMenuId, so both constants must
    // have one value.
    if (id > kCmdRecentMenu && id <= kCmdRecentMenu + 16) {
        OnFileCommand(id);
        return;
    }
    switch (id) {
        case kCmdStart:
        case kCmdPause:
        case kCmdStop:
            // The plain-letter keys come through the frame's accelerators, so
            // they obey the menu's enable rule here.
            if (GetMenuBar()->IsEnabled(id))
                RecordCommand(id);
            break;
        case kCmdQuit: Close(false); break;
        case kCmdAbout: ShowAbout(); break;
        case kCmdHelp:
            // An event without text asks for a fixed destination whose quotes are part of the
            // string. ShowManual passes either text through CleanManualDestination.
            ShowManual(event.GetString().empty() ? wxString("\"Control Program\"") : event.GetString());
            break;
        case kCmdConsole: OnConsole(); break;
        case kCmdConsoleClosed: OnConsoleClosed(); break;
        case kCmdScan: ScanProtocol(); break;
        case kCmdRegions: ShowRegions(); break;
        case kCmdCheckUpdates: wxLaunchDefaultBrowser(kDownloadPage); break;
        case kCmdDataFolder: OpenDataFolder(); break;
        case kCmdSettings: OnSettingsDialog(); break;
        case kCmdRestoreFactory: OnRestoreFactorySettings(); break;
        case kCmdSerialNumber: ShowSerialNumber(); break;
        case kCmdFlashOn:
        case kCmdFlashOff:
            // Both flash commands share this call, and the id decides between on and off.
            if (analyzer_->SendFlash(id == kCmdFlashOn))
                FlushCommandLog();
            break;
        case kCmdMasterMode:
            // Master mode has a single id, so the wanted state travels in the event's integer:
            // zero is off, anything else is on.
            if (analyzer_->SendMasterMode(event.GetInt() != 0))
                FlushCommandLog();
            break;
        case kCmdLinestate:
        case kCmdDataMonitor:
        case kCmdEventMonitor:
        case kCmdProtocolView:
        case kCmdSignalView:
        case kCmdSwitch:
        case kCmdScriptEditor:
        case kCmdCloseViews:
        case kCmdReopenViews: OnViewCommand(id); break;
        // The path comes in the event's string. OpenDroppedFile ignores it unless recording is
        // stopped.
        case kCmdOpen: OpenDroppedFile(event.GetString()); break;
        case kCmdErrorReport: ShowErrorReport(); break;
        case kCmdNewRecord:
        case kCmdNewProject:
        case kCmdOpenRecord:
        case kCmdOpenProject:
        case kCmdExamples:
        case kCmdSaveRecord:
        case kCmdSaveProject:
        // OnFileCommand compares the id with the constants of FrameCommandId, so the kCmd values
        // listed here must have the same numbers as those.
        case kCmdSaveDefault: OnFileCommand(id); break;
        // Skip lets wxWidgets go on looking for another handler for an id that is not handled
        // here.
        default: event.Skip(); break;
    }
}

// --- publication -----------------------------------------------------------

void MyFrame::UpdatePanelSettings()
{
    // Copies from settings_ to the panel only; this method sends nothing to the analyzer and does
    // not touch the shared information.
    panel_->SetSignals(settings_.GetSignalNames(), settings_.SignalsEnabled());
    panel_->SetConnectionText(wxString::FromUTF8(settings_.GetConnectionSummary()));
    panel_->SetNominalBitRate(NominalBitRate(settings_));
}

void MyFrame::UpdateInfoSettings()
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function that fills the shared information.
    server::UpdateInfoSettings(settings_, shared_->Info());
    control_->RefreshHeader();
}

// FileLink calls this after it has read a record header or a project into settings_. The panel and
// the shared information follow in each case, the analyzer only under the condition below.
void MyFrame::ApplyLoadedSettings()
{
    UpdatePanelSettings();
    UpdateInfoSettings();
    // At start-up the whole set-up follows once the window is built; a
    // recording keeps its line, and without an analyzer nothing goes out.
    if (configureOnLoad_ && connected_ && control_->RecordState() == kStopped) {
        ConfigureAnalyzer(*analyzer_, settings_);
        // The tape loop is set up after the analyzer has its configuration, the order that the
        // settings dialog and the factory reset keep too.
        control_->SetupTapeLoop();
    }
}

// The event id says what changed. New signal names go to the panel and the shared information; a
// new start time goes to the shared information alone.
void MyFrame::OnSettingsEvent(wxCommandEvent& event)
{
    common::LogInfo& info = shared_->Info();
    switch (event.GetId()) {
        case app::settings::SettingsNotifySignals:
            UpdatePanelSettings();
            app::PublishSignalNames(settings_, info);
            PublishWiring(settings_, info);
            break;
        case app::settings::SettingsNotifyStartTime:
            // The offset is stored before the counter goes up. The other way round, a reader could
            // notice the new count and still pick up the old offset.
            info.SetStartTimeOffset(static_cast<std::int32_t>(event.GetExtraLong()));
            info.IncrementSettingsCounter();
            break;
        default: break; // the link state goes the other way
    }
}

void MyFrame::OnSettingsDialog()
{
    app::settings::SettingsDialogContext context;
    context.recordState = control_->RecordState();
    context.linkState = control_->LinkState();
    context.recordStartTime = shared_->Info().GetRecordStartTime();
    context.showTuning = options_.debugLevel > 0;
    // recordState above is a snapshot from before the dialog opens. This callback reads the state
    // afresh, since a recording can start or stop while the dialog is up.
    context.recordStateSource = [this] { return control_->RecordState(); };
    // Every page has stored when this returns, so what follows sees the edits.
    const int result = app::settings::RunSettingsDialog(this, settings_, context);
    // The user left the dialog to scan. The analyzer gets the edited line first, then the scanner
    // runs; ScanProtocol queues kCmdSettings at its end, so the settings dialog opens again after
    // this method has returned.
    if (result == kCmdScan) {
        ConfigureAnalyzer(*analyzer_, settings_);
        ScanProtocol();
    }
    // Worked out even when there is no reader, because the trace line below writes it too.
    const std::uint32_t readSize = ReadAheadBytes(settings_.UsbReadAheadSize());
    if (reader_)
        reader_->SetReadAhead(static_cast<int>(readSize));
    if (options_.debugLevel > 1)
        device::BugTrace::Global().Write("USB Read Request Count: " + std::to_string(readSize));
    // A recording in progress or paused is not set up anew here; the edits still reach the panel
    // and the shared information below.
    if (control_->RecordState() == kStopped) {
        ConfigureAnalyzer(*analyzer_, settings_);
        control_->SetupTapeLoop();
    }
    // Runs for a cancelled dialog as well, since the pages store on their own and the result code
    // does not say whether something was edited.
    UpdatePanelSettings();
    UpdateInfoSettings();
}

void MyFrame::OnRestoreFactorySettings()
{
    // No is the default button, so pressing Enter by accident keeps the settings.
    const int answer = wxMessageBox(_("If you reset the analyzer to the factory settings all\nyour settings made in "
                                      "the control program are lost!\nDo you really want to continue?"),
                                    _("Restore factory settings"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this);
    if (answer != wxYES)
        return;
    // The reset comes before the updates because they copy from settings_; called earlier, they
    // would show and publish the old values.
    settings_.Reset();
    UpdatePanelSettings();
    UpdateInfoSettings();
    // The analyzer works with what the panel and the views now show.
    ConfigureAnalyzer(*analyzer_, settings_);
    control_->SetupTapeLoop();
}

// --- protocol scan ---------------------------------------------------------

void MyFrame::ScanProtocol()
{
    // Three transmissions have a scanner. With another one no dialog opens and changed stays
    // false, but the analyzer is still configured and the settings dialog still queued.
    const int transmission = settings_.Transmission();
    bool changed = false;
    switch (transmission) {
        case common::TransmissionUart:
            changed = RunScanner<ScanDialogAsync, common::UartParameters>(this, _("Asynchronous Protocol Scanner"),
                                                                          transmission, settings_);
            break;
        case common::TransmissionSsi:
            changed = RunScanner<ScanDialogSSI, common::SsiParameters>(this, _("Synchronous SSI Protocol Scanner"),
                                                                       transmission, settings_);
            break;
        case common::TransmissionManchester:
            changed = RunScanner<ScanDialogManchester, common::ManchesterParameters>(
                this, _("Manchester Protocol Scanner"), transmission, settings_);
            break;
        default: break;
    }
    // RunScanner has already stored the result in settings_; what is left is to publish it and to
    // show it in the panel.
    if (changed) {
        PublishTransmission(settings_, shared_->Info());
        UpdatePanelSettings();
    }
    // Also after a cancelled scan: the meter requests changed the analyzer.
    ConfigureAnalyzer(*analyzer_, settings_);
    // Queued rather than called, because OnSettingsDialog may be the caller and has to finish
    // before its dialog opens again. QueueEvent takes ownership of the event, hence the new.
    GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdSettings));
}

void MyFrame::SendToScanner(int kind, int value)
{
    // The scanner is a dialog: FindWindow does not look into top-level children.
    wxWindow* scanner = wxWindow::FindWindowById(kScannerWindow);
    // Without an open scanner the value is dropped; nothing is kept for a later one.
    if (scanner == nullptr)
        return;
    wxCommandEvent event(wxEVT_SCAN_EVENT, kind);
    event.SetInt(value);
    // ProcessEvent runs the handler before it returns, so an event on the stack is enough.
    scanner->GetEventHandler()->ProcessEvent(event);
}

void MyFrame::OnAnalyzerRequest(wxCommandEvent& event)
{
    // Start and restart take the same pair of inputs, derived from the current meter source, so
    // the meter stays on them when the rate changes.
    const MeterInputs inputs = ScanMeterInputs(settings_.MeterSource());
    bool sent = false;
    switch (event.GetId()) {
        case kScanStartMeter: sent = analyzer_->SendMeterStart(inputs.a, inputs.b); break;
        case kScanMeasureAtRate:
            sent = analyzer_->SendBitrate(static_cast<std::uint32_t>(event.GetInt()));
            // The new rate goes out before the restart. The call stands to the left of || on
            // purpose: with sent in front, a successful SendBitrate would end the expression and
            // the meter would not be restarted.
            sent = analyzer_->SendMeterRestart(inputs.a, inputs.b) || sent;
            break;
        case kScanStopMeter: sent = analyzer_->SendCommandText("0800h"); break;
        default: break;
    }
    // True when at least one command went out; an unknown id leaves it false, and neither the log
    // nor the pump is touched.
    if (sent) {
        FlushCommandLog();
        WakePump();
    }
}

// --- manual and serial number ----------------------------------------------

std::string MyFrame::GlobalsFilePath() const
{
    // ShowManual reads the user's choice of PDF viewer from this document.
    return common::UserDataFolders::GlobalsFileOf(wxString::FromUTF8(UserDataFolder())).utf8_string();
}

void MyFrame::ShowManual(const wxString& destination)
{
    device::BugTrace& trace = device::BugTrace::Global();
    // The text ends up in a program's arguments, so it has to pass this check before anything else
    // is done with it.
    const ManualDestination dest = CleanManualDestination(destination.utf8_string());
    if (!dest.ok) {
        trace.Write("SHOW PDF refused: destination");
        return;
    }
    const std::string file =
        common::NormalizePath(
            wxString::FromUTF8(ManualFilePath(manualDataFolder_.empty() ? common::GetInstalledDataFolder().utf8_string()
                                                                        : manualDataFolder_,
                                              shared_->Info().ModelCode(), options_.germanTexts ? 2 : 1)))
            .utf8_string();
    // The manuals do not ship with the programs: say which file is missing
    // and where it goes rather than start a reader on nothing.
    if (!wxFileExists(wxString::FromUTF8(file))) {
        trace.Write("SHOW PDF refused: no manual " + file);
        wxString text = _("The manual is not installed. This file is missing:\n%FILE%\nPut the analyzer's manual "
                          "(a PDF file from the maker) there under this name to read it here.");
        // The path is put in after the translation, so the text looked up in the catalogue is the
        // same for each file.
        text.Replace("%FILE%", wxString::FromUTF8(file));
        wxMessageBox(text, _("Manual not installed"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // One reader at a time, however many views ask.
    if (manualReader_.Running()) {
        trace.Write("SHOW PDF refused: the reader is still open");
        return;
    }
    const std::string command = ReadLinuxPdfViewerCommand(GlobalsFilePath());
    // The first word is the program and the rest are its arguments. An empty list must end the
    // method here, because argv[0] is read below.
    const std::vector<std::string> argv = BuildManualCommand(command, file, dest.text);
    if (argv.empty())
        return;
    std::string traced;
    // The traced command is built a second time with {DEST} in place of the real destination. The
    // words are joined with single blanks, and the empty start text keeps a blank from leading the
    // line.
    for (const std::string& word : BuildManualCommand(command, file, "{DEST}"))
        traced += (traced.empty() ? "" : " ") + word;
    trace.Write("SHOW PDF: " + traced);
    // The reader is the user's own choice in their globals document; its
    // outcome is the reader's to report.
    const common::ProgramStartResult started =
        common::StartExternalProgram(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
    // The process id is what lets the Running test above refuse a second reader. A failed start
    // leaves manualReader_ as it was.
    if (started.started)
        manualReader_.Started(started.pid);
}

wxString MyFrame::GetSerialText(bool barcode) const
{
    const std::string& serial = device_.serialNumber;
    // The barcode form depends on the model code as well as on the serial number; the plain form
    // is the device's own text.
    return wxString::FromUTF8(barcode ? BarcodeSerial(serial, analyzer_->ModelCode()) : serial);
}

void MyFrame::ShowSerialNumber()
{
    SerialNumberDialog dialog(this, wxID_ANY, _("Serial number"), GetSerialText(true));
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here. Close has
        // to follow a successful Open, or other programs stay locked out of the clipboard.
        wxTheClipboard->SetData(new wxTextDataObject(GetSerialText(true)));
        wxTheClipboard->Close();
    }
}

// --- about, console, data folder -----------------------------------------

void MyFrame::ShowAbout()
{
    AboutDialog dialog(this, wxID_ANY, _("About QVX Application"));
    // This is a reference into the dialog, not a copy, so FillInformation is called after the last
    // field has been set.
    AboutInformation& about = dialog.Information();
    about.board = wxString::FromUTF8(firmwareVersionText_);
    about.cacheFile = wxString::FromUTF8(shared_->RecordFile());
    about.fifoSize = static_cast<std::uint32_t>(options_.fifoSize);
    about.firmware = wxString::FromUTF8(analyzer_->Description());
    about.installationFolder = wxString::FromUTF8(options_.programFolder);
    about.osVersion = wxGetOsDescription();
    about.port = IsOffline() ? _("Not connected") : wxString("USB");
    about.processId = static_cast<std::int32_t>(getpid());
    about.product = wxString::FromUTF8(device_.description);
    // The capacity is counted in events, each taken as 24 bytes: room for 1,000,000 events gives
    // 24,000,000. The cast comes before the product, so it is computed in 64 bits.
    about.maxRecordSize = static_cast<std::int64_t>(shared_->Events().Capacity()) * 24;
    about.serialNumber = GetSerialText(false);
    about.socketPort = shared_->Info().SocketPort();
    about.version = AboutVersionText(common::GetVersionText(false));
    about.workingDirectory = wxString::FromUTF8(options_.workFolder);
    dialog.FillInformation();
    dialog.CentreOnScreen();
    dialog.ShowModal();
}

void MyFrame::OnConsole()
{
    // console_ is set for as long as the console exists, so a second command does not open another
    // one.
    if (console_ != nullptr)
        return;
    console_ = new ConsoleDialog(this, wxID_ANY);
    console_->Show();
}

void MyFrame::OnConsoleClosed()
{
    if (console_ == nullptr)
        return;
    console_->Hide();
    // Destroy leaves the deletion to wxWidgets, which waits until the window's pending events are
    // handled. Clearing the pointer afterwards lets OnConsole create a new window.
    console_->Destroy();
    console_ = nullptr;
}

void MyFrame::OnConsoleCommand(wxConsoleEvent& event)
{
    if (analyzer_->SendCommandText(event.GetText().utf8_string()))
        FlushCommandLog();
}

void MyFrame::OpenDataFolder()
{
    // The folder is shown; what is chosen there is not used.
    wxFileDialog dialog(this, _("Application Data Files"), wxString::FromUTF8(UserDataFolder()), wxEmptyString, "*.*",
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.ShowModal();
}

// --- regions -------------------------------------------------------------

void MyFrame::ShowRegions()
{
    regions_->Show(true);
    // Show changes nothing for a window that is already visible, so Raise is what brings it in
    // front of the others.
    regions_->Raise();
}

void MyFrame::RefillRegions()
{
    const common::LogInfo& info = shared_->Info();
    regions_->Clear();
    // Rebuilds the whole list from the shared table. With slots 0 and 2 defined and slot 1 free,
    // the rows get the numbers 1 and 3.
    for (int slot = 0; slot < common::LogInfo::RegionCount; ++slot) {
        const common::Region& region = info.Region(slot);
        if (!region.IsDefined()) {
            regions_->NextRegionNumber(); // numbers stay slot + 1
            continue;
        }
        RegionBookmarkEntry entry;
        entry.visible = region.IsVisible();
        entry.start = region.Start();
        entry.end = region.End();
        entry.name = wxString::FromUTF8(std::string(region.Name()));
        // The colour follows the slot and not the row, so a region keeps it when one before it is
        // undefined.
        entry.colour = common::GetRegionColour(static_cast<std::uint32_t>(slot));
        regions_->AddRegion(entry);
    }
    regions_->ExpandAll(true);
}

void MyFrame::AddRegion(std::int64_t start, std::int64_t end, bool visible)
{
    // The region goes into the shared table first; the window is then filled from there and not
    // from the arguments.
    server::AddRegion(shared_->Info(), start, end, visible);
    RefillRegions();
}

void MyFrame::OnRegionsEvent(wxBookmarkEvent& event)
{
    // The shared table is changed first, and the window is read back only after a refusal; an
    // accepted edit leaves its rows alone.
    const RegionActionResult result =
        ApplyRegionAction(shared_->Info(), event.region, event.action, event.value, event.text.utf8_string());
    // Edited regions make the record unsaved.
    if (result.applied && files_)
        files_->Saves().SetRegionsChanged(true);
    if (result.refusal.empty())
        return;
    // The row shows the refused text: show the stored names again.
    RefillRegions();
    // The refusal text serves as the key for its translation. The box belongs to the regions
    // window, where the edit was made.
    wxMessageBox(wxGetTranslation(wxString::FromUTF8(result.refusal)), _("Your regions"), wxOK | wxICON_INFORMATION,
                 regions_);
}

} // namespace qvx::server
