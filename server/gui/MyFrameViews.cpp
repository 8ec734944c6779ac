// The main window's control server, the views' messages and commands, view
// launching and the script editor.
#include "server/gui/MyFrame.h"
#include "server/gui/MyFrameLinks.h"

#include "device/Analyzer.h"
#include "device/BugTrace.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/StopSignals.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/SharedRecord.h"
#include "server/core/ViewProcessCheck.h"
#include "server/dialogs/ErrorDialog.h"
#include "server/dialogs/qvxProgressDialog.h"
#include "server/settings/DesktopFolder.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace qvx::server {

namespace {

// Commands of the views (the command word of the record information).
enum ViewCommandWord { kWordNone = 0, kWordMinimise = 1, kWordRestore = 2, kWordClose = 3, kWordReport = 4 };
constexpr int kCloseForTapeLoop = 5;
constexpr auto kViewWait = std::chrono::seconds(5);
constexpr auto kLaunchGap = std::chrono::milliseconds(50);

void Trace(const std::string& line)
{
    device::BugTrace& trace = device::BugTrace::Global();
    if (trace.Enabled())
        trace.Write(line);
}

const char* ViewProgramOf(int command)
{
    switch (command) {
        case kLinestateViewId: return "qvx_check";
        case kDataViewId: return "qvx_dump";
        case kEventViewId: return "qvx_log";
        case kProtocolViewId: return "qvx_protocol";
        case kSignalViewId: return "qvx_signal";
        case kSwitchViewId: return "qvx_switch";
        default: return nullptr;
    }
}

} // namespace

MyFrame::ViewLink::ViewLink(MyFrame& frame) : frame_(frame), processes_(getpid())
{
    timer_.Start(kQuickPollMs);
}

MyFrame::ViewLink::~ViewLink()
{
    timer_.Stop();
}

void MyFrame::ViewLink::StartSocketServer(int option)
{
    openViews_ = std::make_unique<OpenViewList>(*frame_.project_, processes_);
    messages_ = std::make_unique<ViewMessages>(*frame_.project_, *this, *openViews_);
    // Only views of ours are kept in the project (and started again later).
    messages_->SetViewCheck(
        [this](long pid, const std::string& program) { return processes_.IsView(static_cast<pid_t>(pid), program); });
    const int port = server_.Start(option);
    frame_.shared_->Info().SetControlToken(server_.Token());
    frame_.shared_->Info().SetSocketPort(port);
    if (port != 0) {
        Trace("Start socket server at port " + std::to_string(port) + "!");
        return;
    }
    frame_.CallAfter([this] {
        wxMessageBox(_("I cannot open a socket port to communicate with the SwitchEditor.\nIf you like to use the "
                       "SwitchOption try to pass another port in the range 1024...65535.\n\nYou can also continue "
                       "without the SwitchOption."),
                     _("SwitchOption will not work!"), wxOK | wxICON_INFORMATION, &frame_);
    });
}

void MyFrame::ViewLink::OnTick()
{
    // A message may open a dialog whose loop runs this timer again: the
    // next messages wait until that one is handled.
    if (inTick_)
        return;
    inTick_ = true;
    const int found = Poll();
    inTick_ = false;
    // Views that start or talk, and file names still on their way to the
    // editor, keep the quick pace.
    const bool busy = found > 0 || !queue_.Empty() || editor_.Pending();
    if (!queue_.Empty() && std::chrono::steady_clock::now() - lastLaunch_ >= kLaunchGap) {
        lastLaunch_ = std::chrono::steady_clock::now();
        const std::string program = queue_.Next().Program();
        const common::ProgramStartResult started = queue_.StartNext();
        if (started.started) {
            processes_.Started(started.pid, program);
            Trace("LAUNCH VIEW:" + std::to_string(started.pid));
        } else {
            std::cerr << "qvx_serv: " << started.error << '\n';
        }
    }
    PaceTimer(pace_.AfterRead(busy ? 1 : 0));
}

void MyFrame::ViewLink::PaceTimer(int pause)
{
    const int interval = std::max(pace_.QuickMs(), pause);
    if (timer_.IsRunning() && timer_.GetInterval() != interval)
        timer_.Start(interval);
}

int MyFrame::ViewLink::Poll()
{
    int found = 0;
    if (messages_)
        found = server_.Poll([this](const std::string& message) {
            questions_.Note(message);
            messages_->Handle(message);
        });
    editor_.Flush();
    return found;
}

template <class Done>
bool MyFrame::ViewLink::WaitForViews(Done done)
{
    // The pump stays out meanwhile (also in the loops of a dialog a message opens).
    const bool pumpWas = frame_.pumpEnabled_;
    frame_.pumpEnabled_ = false;
    auto until = std::chrono::steady_clock::now() + kViewWait;
    bool answered = true;
    while (!done()) {
        // A server told to stop waits no longer than for a view that does not
        // answer: nobody may be at the screen (the record is saved already;
        // the view keeps its question).
        if (questions_.Asking() && !common::IsStopRequested()) {
            // The user answers a view's question: the windows are drawn
            // meanwhile, and no input reaches them.
            until = std::chrono::steady_clock::now() + kViewWait;
            wxSafeYield(nullptr, true);
        } else if (std::chrono::steady_clock::now() >= until) {
            answered = false;
            break;
        }
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    frame_.pumpEnabled_ = pumpWas;
    return answered;
}

void MyFrame::ViewLink::CloseViews()
{
    questions_.StartClose();
    if (server_.ClientCount() > 0) {
        ServerClosesViews();
        frame_.shared_->Info().SetCommand(kWordClose);
        if (!WaitForViews([this] { return server_.ClientCount() <= questions_.Kept(); }))
            std::cerr << "qvx_serv: " << server_.ClientCount() << " view(s) did not close within 5 s\n";
    }
    // An editor that closes (or hangs) is let go; one the user kept stays ours.
    if (!questions_.WasKept(editor_.Pid()))
        editor_.Forget();
}

void MyFrame::ViewLink::CloseViewsForMenu()
{
    questions_.StartClose();
    // Marked before the command goes out: their closes must not take them off
    // the list that "Reopen closed views" starts again.
    ServerClosesViews();
    frame_.shared_->Info().SetCommand(kCloseForTapeLoop);
    if (!editor_.Running())
        return;
    const pid_t editor = editor_.Pid();
    WaitForViews([this, editor] { return !ProgramAlive(editor) || questions_.WasKept(editor); });
}

bool MyFrame::ViewLink::CollectViewStates()
{
    if (!messages_)
        return true;
    const int wanted = messages_->StateReports() + server_.ClientCount();
    bool answered = true;
    if (server_.ClientCount() > 0) {
        frame_.shared_->Info().SetCommand(kWordReport);
        answered = WaitForViews([this, wanted] { return messages_->StateReports() >= wanted; });
        if (!answered)
            std::cerr << "qvx_serv: " << wanted - messages_->StateReports() << " view(s) did not report within 5 s\n";
    }
    // What is saved lists no view that ended by itself.
    openViews_->DropEnded();
    return answered;
}

void MyFrame::ViewLink::ServerClosesViews()
{
    if (openViews_)
        openViews_->ServerClosesViews();
}

void MyFrame::ViewLink::ReopenViews()
{
    if (!openViews_)
        return;
    for (const OpenViewList::Start& start : openViews_->TakeClosed()) {
        if (start.program != "qvx_editor") {
            const std::vector<std::string> argv = frame_.project_->BuildViewCommand(start.program, start.arguments);
            if (!argv.empty())
                QueueView(app::LaunchRequest{argv});
            continue;
        }
        // The editor comes back with the files it had open, through its
        // channel (the server sends it further files).
        if (editor_.Running())
            continue;
        std::string error;
        const app::LaunchRequest request{frame_.project_->BuildEditorCommand({}, start.arguments)};
        if (editor_.Open(request, {}, error) == EditorChannel::Result::Failed)
            std::cerr << "qvx_serv: " << error << '\n';
        else
            PaceTimer(pace_.AfterRead(1));
    }
}

bool MyFrame::ViewLink::ConfirmViewDefaults()
{
    // A server on its way out asks nothing more.
    if (common::IsStopRequested())
        return false;
    // Accepted by itself after its countdown: a view waits for the answer.
    ViewDefaultDialog dialog(&frame_, wxID_ANY, _("Set view settings as default"), true);
    return dialog.ShowModal() == wxID_OK;
}

void MyFrame::ViewLink::SendAnalyzerCommand(const std::string& text)
{
    if (frame_.analyzer_->SendCommandText(text))
        FlushCommandLog();
}

void MyFrame::ViewLink::ShowManual(const std::string& destination)
{
    frame_.ShowManual(wxString::FromUTF8(destination));
}

void MyFrame::ViewLink::ShowRegions()
{
    frame_.ShowRegions();
}

void MyFrame::ViewLink::AddRegion(std::int64_t start, std::int64_t end)
{
    frame_.AddRegion(start, end, true);
    frame_.files_->Saves().SetRegionsChanged(true);
}

void MyFrame::ViewLink::OpenScriptEditor(const std::string& path)
{
    PaceTimer(pace_.AfterRead(1));
    std::string error;
    const app::LaunchRequest request{frame_.project_->BuildEditorCommand(path)};
    switch (editor_.Open(request, path, error)) {
        case EditorChannel::Result::Started: Trace("Editor started!"); break;
        case EditorChannel::Result::Sent: Trace("Editor already open"); break;
        case EditorChannel::Result::Failed: std::cerr << "qvx_serv: " << error << '\n'; break;
    }
}

bool MyFrame::ViewLink::StartView(const app::LaunchRequest& request)
{
    const common::ProgramStartResult started = StartRequest(request);
    if (!started.started) {
        std::cerr << "qvx_serv: " << started.error << '\n';
    } else {
        processes_.Started(started.pid, request.Program());
        PaceTimer(pace_.AfterRead(1)); // it connects soon
    }
    return started.started;
}

void MyFrame::ViewLink::QueueView(const app::LaunchRequest& request)
{
    queue_.Add(request);
    PaceTimer(pace_.AfterRead(1));
}

// --- MyFrame ---------------------------------------------------------------

void MyFrame::BuildRecordFiles()
{
    // The project starts views through the view link; the link's messages
    // write into the project.
    views_ = std::make_unique<ViewLink>(*this);
    project_ = std::make_unique<app::SettingsDocument>(views_.get());
    project_->SetProcessIdText(std::to_string(::getpid()));
    project_->SetLanguageOption(options_.language);
    files_ = std::make_unique<FileLink>(*this);
    views_->StartSocketServer(options_.socketPort);
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        shared_->Info().SetCommand(event.IsIconized() ? kWordMinimise : kWordRestore);
        event.Skip();
    });
    files_->OpenAtStartup(fileParameter_);
    files_->ShowKeptRecords();
}

void MyFrame::TeardownRecordFiles()
{
    files_.reset();
    views_.reset();
}

int MyFrame::ControlPort() const
{
    return views_ ? views_->Port() : 0;
}

void MyFrame::ReopenViews()
{
    shared_->Info().SetCommand(kWordNone);
    views_->ReopenViews();
}

void MyFrame::OnViewCommand(int command)
{
    if (const char* program = ViewProgramOf(command)) {
        project_->LaunchView(program);
        return;
    }
    switch (command) {
        case kScriptEditorId: views_->OpenScriptEditorAt({}); break;
        case kCloseViewsId: views_->CloseViewsForMenu(); break;
        case kReopenViewsId: ReopenViews(); break;
        default: break;
    }
}

void MyFrame::ShowErrorReport()
{
    ErrorDialog dialog(this, wxID_ANY, shared_->Info(), app::DesktopFolder());
    dialog.ShowModal();
}

} // namespace qvx::server
