/*
 * Takes the server from its command line to a running main window and shuts it down again. OnInit
 * sets up signals and tracing, then Start parses options, prepares folders and language, chooses
 * an analyzer (asking in the boot dialog if needed), opens it and builds the frame. A timer polls
 * for stop requests throughout and ends whichever window or dialog is open. The port belongs to
 * the application and is handed to the analyzer and frame as a plain pointer, so it is released
 * only in OnExit.
 */
#include "server/gui/MyApp.h"

#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/BugTrace.h"
#include "device/FtdiPort.h"
#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/files/Catalogue.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/gui/ModalDialogs.h"
#include "libqvxcommon/ipc/StaleSharedObjects.h"
#include "server/core/AnalyzerChoice.h"
#include "server/core/StartupFiles.h"
#include "server/core/StartupOptions.h"
#include "server/dialogs/wxBootDialog.h"
#include "server/gui/MyFrame.h"
#include "server/settings/DesktopFolder.h"
#include "server/settings/SettingsTrace.h"

#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace qvx::server {

namespace {

// Prefers the running executable's real path from /proc, which does not depend on how the program
// was called. If that link cannot be read, argv0 is resolved against the current folder.
std::string ProgramFolderOf(const char* argv0)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path().string();
    return std::filesystem::absolute(argv0 ? argv0 : ".").parent_path().string();
}

// The user is told once, on standard error and in a box.
void ReportError(const std::string& text)
{
    std::fprintf(stderr, "qvx_serv: %s\n", text.c_str());
    wxMessageBox(wxString::FromUTF8(text), _("Error"), wxOK | wxCENTRE | wxICON_ERROR);
}

} // namespace

// Each call replaces the earlier log. False means that the file could not be opened or the text
// not written.
bool WriteDetectionLog(const std::string& text)
{
    std::ofstream out(app::DesktopFolder() + "/AnalyzerScan.txt", std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << text;
    return static_cast<bool>(out);
}

// The status lives in a function's static variable, so it can be set and read without an
// application object.
int& MyApp::ExitStatus()
{
    static int status = 0;
    return status;
}

MyApp::MyApp() = default;

MyApp::~MyApp() = default;

bool MyApp::OnInit()
{
    SetVendorName("VORNIKA");
    SetAppName("Lintavo");
    common::InstallStopSignals(common::StopRule::StopAtFirst);
    device::BugTrace& trace = device::BugTrace::Global();
    // The trace is checked on every line, so switching it on or off later takes effect at once.
    app::SetSettingsTraceSink([&trace](const std::string& line) {
        if (trace.Enabled())
            trace.Write(line);
    });
    // A stop signal closes the boot dialog or the main window; timers also
    // run inside modal loops.
    stopCheck_.Start(common::kStopCheckIntervalMs);
    if (Start())
        return true;
    // When OnInit returns false, wx does not call OnExit, so the timer is stopped here.
    stopCheck_.Stop();
    return false;
}

// False means that the program ends without a main loop; the failing paths set ExitStatus, while a
// cancelled boot dialog leaves it alone.
bool MyApp::Start()
{
    const int debugLevel = ReadDebugLevel(std::getenv("QVX_DEBUG_LEVEL"));
    std::vector<std::string> arguments;
    std::vector<const char*> pointers;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i].utf8_string());
    // The pointers are taken in a second loop, once arguments is complete: a growing vector moves
    // its strings, and c_str() of a short string would then dangle.
    for (const std::string& a : arguments)
        pointers.push_back(a.c_str());
    ParsedCommandLine parsed = ParseCommandLine(argc, pointers.data(), debugLevel);
    if (!parsed.run) {
        // A message with exit code 0 is ordinary output and goes to stdout; an error goes to
        // stderr.
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        ExitStatus() = parsed.exitCode;
        return false;
    }
    StartupOptions& options = parsed.options;
    LaunchOptions& launch = parsed.launch;
    options.programFolder = ProgramFolderOf(arguments.empty() ? nullptr : arguments[0].c_str());
    if (options.workFolder.empty())
        options.workFolder = wxGetCwd().utf8_string();
    options.debugLevel = debugLevel;
    options.debugMenu = debugLevel > 0;
    // Loaded before the first translated text is built, such as the firmware error below or the
    // boot dialog's labels.
    options.germanTexts = ChooseLanguage(options.language);
    const TempFolderChoice temp = ChooseTempFolder(launch.tempFolderOption);
    options.tempFolder = temp.folder;
    options.tempFolderChosen = temp.chosen;
    CleanTempFolder(options.tempFolder, options.tempFolderChosen);
    // What killed servers, viewers and recorders of ours left in shared memory.
    ipc::RemoveStaleSharedObjects();

    std::vector<std::uint8_t> firmware;
    if (!launch.firmwareFile.empty()) {
        // A firmware image is a few hundred kilobytes; the bound keeps a
        // device name or a huge file from filling the memory.
        const common::WholeFile file = common::ReadWholeFile(launch.firmwareFile, 16u << 20);
        // This ends the start instead of going on without the image the user asked for.
        if (!file.ok) {
            ReportError(_("Cannot use that file (it doesn't exist or\ncannot be opened/read!").utf8_string());
            ExitStatus() = 1;
            return false;
        }
        firmware.assign(file.bytes.begin(), file.bytes.end());
    }
    // The finder gets a pointer into firmware, which is declared earlier and therefore outlives
    // it. An empty image is passed as a null pointer.
    device::AnalyzerFinder finder(firmware.empty() ? nullptr : firmware.data(), firmware.size(), launch.transferDelay,
                                  true);
    const std::string offline = GuessOfflineModel(finder, launch.fileParameter, launch.offlineModel);
    finder.SetLogging(launch.verbose);

    if (ChooseAnalyzer(finder, offline, launch.serialNumber, launch.forceFirmware) == AnalyzerChoiceOutcome::AskUser) {
        wxBootDialog boot(&finder, launch.forceFirmware);
        // Set only while the dialog exists, so that OnStopCheck can end it and never meets a
        // dangling pointer.
        boot_ = &boot;
        const int answer = boot.ShowModal();
        boot_ = nullptr;
        // The stop request is tested as well, since it may arrive just as the user has chosen a
        // device.
        if (answer == wxID_CANCEL || common::IsStopRequested()) {
            if (launch.verbose)
                WriteDetectionLog(finder.GetLog() + "\nProgram canceled by user...\n");
            return false;
        }
    }
    // A copy, because the finder is local to this method.
    const device::DeviceDescriptor chosen = finder.SelectedDevice();
    if (launch.verbose)
        WriteDetectionLog(finder.GetLog() + "\nRun program with analyzer " + chosen.serialNumber + "\n");

    port_ = std::make_unique<device::FtdiPort>();
    std::unique_ptr<device::Analyzer> analyzer = finder.CreateAnalyzer(port_.get());
    analyzer->SetDescription(finder.FirmwareVersion());
    const bool wantedAnalyzer = chosen.serialNumber != kOfflineSerialNumber;
    // Failing to open the port is no reason to quit: the user is told and the frame is still
    // built.
    if (wantedAnalyzer && !port_->IsOpen())
        ReportError(wxString::Format(_("The analyzer %s cannot be opened: the server works offline."),
                                     wxString::FromUTF8(chosen.LogText()))
                        .utf8_string());

    auto* frame = new MyFrame(options, chosen, port_.get(), std::move(analyzer), launch.fileParameter);
    std::string error;
    if (!frame->Build(error)) {
        // The frame is not yet shown and no main loop runs, so it is deleted directly instead of
        // through Destroy.
        delete frame;
        ReportError(error);
        ExitStatus() = 1;
        return false;
    }
    frame->Show();
    SetTopWindow(frame);
    // Deferred until the main loop handles events, so recording does not start inside OnInit.
    if (options.autostart)
        frame->CallAfter([frame] { frame->RecordCommand(kCommandStart); });
    return true;
}

bool MyApp::ChooseLanguage(int language)
{
    // German as for every program of the tool chain: asked for, or the system's.
    const bool german = common::UseGermanTexts(language, common::SystemLanguageIsGerman());
    // The catalogue is found as every program of the tool chain finds it: in
    // the installed data or in the build tree. No system locale is needed.
    if (german && !common::LoadProgramTexts(true))
        std::cerr << "qvx_serv: the German catalogue was not found: the texts stay English\n";
    return german;
}

// Called from within wx's catch block, so the bare throw raises the current exception again, and
// its type can be told apart here. Returning true keeps the main loop running.
bool MyApp::OnExceptionInMainLoop()
{
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::cerr << "qvx_serv: unexpected error: " << what << '\n';
    if (auto* frame = dynamic_cast<MyFrame*>(GetTopWindow()))
        frame->ShowErrorReport();
    return true;
}

// Works from the innermost window outwards: the boot dialog, then open modal dialogs, then the
// main window. As long as dialogs are open the timer goes on, and a later tick tries again.
void MyApp::OnStopCheck()
{
    if (!common::IsStopRequested())
        return;
    if (boot_ && boot_->IsModal()) {
        stopCheck_.Stop();
        // The cancel makes Start return false, which ends the program through OnInit.
        boot_->EndModal(wxID_CANCEL);
        return;
    }
    // The close runs from the main loop only: a window destroyed under a
    // dialog's loop (or a progress window's yield) is used after it is gone.
    // Open dialogs are ended first; a later tick closes.
    common::ModalDialogs& dialogs = common::ModalDialogs::Instance();
    if (dialogs.OpenCount() > 0) {
        dialogs.EndAll();
        return;
    }
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr || loop != GetMainLoop() || loop->IsYielding())
        return;
    stopCheck_.Stop();
    // A forced close, which the window's close handler cannot veto.
    if (wxWindow* top = GetTopWindow())
        top->Close(true);
    else
        ExitMainLoop();
}

// wx calls this after the windows are destroyed, so no frame still uses the port.
int MyApp::OnExit()
{
    stopCheck_.Stop();
    if (port_) {
        if (port_->IsOpen()) {
            // The write and the one-second wait come before the reset, while the port is still
            // open.
            port_->WriteString("06w");
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        port_.reset();
    }
    // wx ignores this value; the program's status is kept in ExitStatus.
    return 0;
}

} // namespace qvx::server
