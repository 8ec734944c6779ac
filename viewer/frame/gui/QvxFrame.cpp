#include "viewer/frame/gui/QvxFrame.h"

#include "libqvxcommon/core/StopSignals.h"
#include "libqvxcommon/files/ProgramStart.h"
#include "libqvxcommon/gui/ModalDialogs.h"
#include "libqvxcommon/gui/WindowPlace.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/core/WindowPlacement.h"

#include "libqvxcommon/core/WindowGeometry.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace qvx::app {

using qvx::common::LogEvent;

wxIMPLEMENT_DYNAMIC_CLASS(wxQvxEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_QVX_EVENT, wxQvxEvent);

namespace {

// Posted by the constructor; delivered once the event loop runs, after the
// derived frame and the application's start-up have finished.
wxDEFINE_EVENT(wxEVT_QVX_FRAME_STARTED, wxCommandEvent);

} // namespace

void QvxTicker::Notify()
{
    if (onNotify_)
        onNotify_();
    wxWakeUpIdle();
}

QvxFrame::QvxFrame(wxWindow* parent, wxWindowID id, ViewStartup* startup, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : startup_(startup)
{
    ViewAttachment::Failure failure;
    if (!attachment_.Attach(startup_->serverPid, failure)) {
        std::fprintf(stderr, "%s: %s: %s\n", GetProgramName().utf8_string().c_str(),
                     failure.title.utf8_string().c_str(), failure.message.utf8_string().c_str());
        wxString message = failure.message;
        if (failure.title == "Shared Info Error")
            message << "\n\n"
                    << wxString::Format(_("No server with process id %ld is running for this user."),
                                        static_cast<long>(startup_->serverPid));
        wxMessageBox(message, wxGetTranslation(failure.title), wxOK | wxCENTRE);
        return;
    }
    // From here on, a publication or a command reaches the view; what came
    // before is not delivered.
    cycle_ = std::make_unique<qvx::app::UpdateCycle>(*Info()->Get());
    cycle_->Prime();
    cycle_->SetTickerPaced(true);
    serverWatch_ = std::make_unique<ServerWatch>(static_cast<pid_t>(startup_->serverPid));
    attached_ = true;
    // The toolkit would send an update-UI event to every window on every idle
    // pass, and each climbs to the frame: the tool bars get theirs after a
    // command or a few times a second (UpdateToolStates), the menus theirs
    // when they open.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    // Idle events, too, go only to the windows that ask for them (the frame,
    // whose cycle runs on them). The toolkit's own idle work of a window (a
    // list's deferred layout) is no event and still runs in every window.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);

    wxFrame::Create(parent, id, title, pos, size, style, "frame");
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    // The frame's area is drawn with every repaint of a window in it; its
    // background is the theme's, which the toolkit draws without first
    // making a device context for an erase event that nothing handles.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    ticker_ = std::make_unique<QvxTicker>([this] {
        if (cycle_)
            cycle_->TickerFired();
        // The tool states follow a command in the next period, anything
        // else (a hook's work) within kToolStatePeriods.
        if (commandSeen_ || ++quietPeriods_ >= kToolStatePeriods) {
            toolStatesDue_ = true;
            commandSeen_ = false;
            quietPeriods_ = 0;
        }
        // The application's own check of stop signals ends once the frame is
        // shown: one timer that wakes the idle processing is enough.
        if (qvx::common::IsStopRequested() && !IsClosing())
            RequestClose();
    });
    ticker_->Start(kTickerInterval, wxTIMER_CONTINUOUS);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, kHelpCommand);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    ConnectToServer();

    Bind(wxEVT_IDLE, &QvxFrame::OnIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &QvxFrame::OnCloseWindow, this);
    Bind(wxEVT_MENU, &QvxFrame::OnHelpCommand, this, kHelpCommand);
    Bind(wxEVT_MENU, &QvxFrame::OnCloseCommand, this, kCloseCommand);
    Bind(wxEVT_MENU, &QvxFrame::OnStoreDefaults, this, kStoreDefaultsCommand);
    Bind(wxEVT_QVX_FRAME_STARTED, &QvxFrame::OnStarted, this);
    // The state settles after the event (a window on its way to the task bar
    // or to full size still says it is a normal one).
    const auto notePlace = [this](wxEvent& event) {
        event.Skip();
        CallAfter([this] { NoteNormalPlace(); });
    };
    Bind(wxEVT_SIZE, notePlace);
    Bind(wxEVT_MOVE, notePlace);
    wxQueueEvent(this, new wxCommandEvent(wxEVT_QVX_FRAME_STARTED, 0));
}

QvxFrame::~QvxFrame()
{
    if (ticker_)
        ticker_->Stop();
}

void QvxFrame::SetTitleText(const wxString& text, bool withProject)
{
    wxString title = GetSerialNumber() + " " + text;
    if (withProject && Info() != nullptr) {
        const wxString project = (*Info())->GetProjectPath();
        if (!project.empty())
            title << " - " << wxFileName(project).GetName();
    }
    SetTitle(title);
}

wxString QvxFrame::GetSerialNumber() const
{
    return Info() != nullptr ? (*Info())->GetSerialNumber() : wxString();
}

wxString QvxFrame::GetProgramFolder() const
{
    return Info() != nullptr ? (*Info())->ProgramFolder() : wxString();
}

wxString QvxFrame::GetTemplatesFolder() const
{
    return Info() != nullptr ? TemplatesFolder((*Info())->GetDataFolder()) : wxString();
}

wxString QvxFrame::GetLuaModulePath() const
{
    return Info() != nullptr ? LuaModulePath((*Info())->GetDataFolder()) : wxString();
}

void QvxFrame::UpdateArgumentMap()
{
    SaveArguments(startup_->arguments);
}

wxSize QvxFrame::MinimumPlaceSize() const
{
    const wxSize own = GetMinSize();
    return wxSize(std::max(own.x, kMinimumPlaceWidth), std::max(own.y, kMinimumPlaceHeight));
}

bool QvxFrame::IsUsablePlace(const wxRect& place) const
{
    const wxSize minimum = MinimumPlaceSize();
    return qvx::app::IsUsablePlace({place.x, place.y, place.width, place.height}, minimum.x, minimum.y, ScreenRects());
}

std::vector<qvx::common::GeometryRect> QvxFrame::ScreenRects()
{
    std::vector<qvx::common::GeometryRect> screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect r = wxDisplay(i).GetGeometry();
        screens.push_back({r.x, r.y, r.width, r.height});
    }
    if (screens.empty()) {
        const wxSize size = wxGetDisplaySize();
        screens.push_back({0, 0, size.x, size.y});
    }
    return screens;
}

void QvxFrame::NoteNormalPlace()
{
    if (destroying_ || !IsShown() || IsIconized() || IsMaximized() || IsFullScreen())
        return;
    const wxRect place(qvx::common::FramePlace(*this).GetPosition(), GetSize());
    if (IsUsablePlace(place))
        normalPlace_ = place;
}

void QvxFrame::SaveArguments(ArgumentMap& map)
{
    NoteNormalPlace();
    if (normalPlace_.IsEmpty())
        return; // what the map holds stays (a usable place or none)
    // A frame partly off the left or top edge is written at 0, so the text reads back.
    const qvx::common::WindowGeometry geometry(std::max(0, normalPlace_.x), std::max(0, normalPlace_.y),
                                               normalPlace_.width, normalPlace_.height);
    map.Set("-g", wxString::FromUTF8(geometry.ToText()));
}

void QvxFrame::LoadArguments(ArgumentMap& map)
{
    const wxString text = map.Get("-g");
    if (text.empty())
        return;
    qvx::common::WindowGeometry geometry;
    const wxRect place = geometry.FromArgument(text) ? wxRect(geometry.Position(), geometry.Size()) : wxRect();
    if (place.IsEmpty() || !IsUsablePlace(place)) {
        std::fprintf(stderr, "%s: the window place %s is not used: off the screens or too small\n",
                     GetProgramName().utf8_string().c_str(), text.utf8_string().c_str());
        map.Remove("-g");
        return;
    }
    // The size is the frame's, title bar and borders included. A window the
    // user cannot resize keeps the size it gave itself: given before the
    // window manager has said how large the frame is, the size would be
    // taken for the window's without it.
    const bool resizable = HasFlag(wxRESIZE_BORDER);
    if (resizable)
        SetSize(place, wxSIZE_USE_EXISTING);
    else
        Move(place.GetPosition());
    normalPlace_ = resizable ? place : wxRect(place.GetPosition(), GetSize());
}

bool QvxFrame::ConnectToServer()
{
    if (Info() == nullptr)
        return false;
    return link_.Connect((*Info())->SocketPort(), (*Info())->ControlToken());
}

std::size_t QvxFrame::SendToServer(std::int32_t code, const wxString& arguments)
{
    const std::string text = ViewMessageText(code, static_cast<std::int32_t>(getpid()), GetProgramName(), arguments);
    return text.empty() ? 0 : link_.Send(text);
}

bool QvxFrame::ShowHelp(const wxString& topic)
{
    return SendToServer(kShowHelp, topic.empty() ? helpTopic_ : topic) > 0;
}

bool QvxFrame::ShowRegionDialog()
{
    return SendToServer(kShowRegions, wxString()) > 0;
}

bool QvxFrame::SendRegion(std::int64_t startNs, std::int64_t endNs)
{
    return SendToServer(kAddRegion, RegionArguments(startNs, endNs)) > 0;
}

void QvxFrame::ReportState(int kind)
{
    SaveArguments(startup_->arguments);
    SendToServer(kind == 1 ? kViewOpened : kStoreDefaults, startup_->arguments.ToString());
}

void QvxFrame::OpenAsNewWindow(const wxString& extra)
{
    const auto arguments = NewWindowArguments(startup_->serverPid, startup_->arguments.ToString(), extra);
    const auto started = qvx::common::StartToolChainProgramIn(startup_->programFolder.utf8_string(),
                                                              GetProgramName().utf8_string(), arguments);
    if (!started.started) {
        std::fprintf(stderr, "%s: %s\n", GetProgramName().utf8_string().c_str(), started.error.c_str());
        wxMessageBox(wxString::FromUTF8(started.error), GetTitle(), wxOK | wxICON_ERROR, this);
    }
}

wxString QvxFrame::GetProgramName()
{
    return wxTheApp != nullptr ? ProgramNameFrom(wxTheApp->GetAppName()) : wxString();
}

void QvxFrame::UpdateCycle()
{
    if (!ready_ || !cycle_ || destroying_)
        return;
    // The ticker keeps running while the hooks run: a hook's modal dialog
    // runs a nested loop whose cycles must still see the server's commands.
    const bool nested = cycle_->IsRunning();
    if (!shrinkReported_ && Events()->CheckShrink())
        ReportRecordShrank();
    if (!nested && !serverEnded_ && serverWatch_ && serverWatch_->HasEnded()) {
        serverEnded_ = true;
        OnServerEnded();
    }
    cycle_->Run(*this, Events()->Count());
    KeepShrinkLine();
    if (!nested && toolStatesDue_) {
        toolStatesDue_ = false;
        UpdateToolStates();
    }
    if (!nested && ticker_ && !ticker_->IsRunning())
        ticker_->Start(-1, wxTIMER_CONTINUOUS);
}

void QvxFrame::UpdateToolStates()
{
    for (wxWindow* child : GetChildren())
        if (dynamic_cast<kvwToolbar*>(child) != nullptr || dynamic_cast<wxToolBarBase*>(child) != nullptr)
            child->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void QvxFrame::ReportRecordShrank()
{
    // The record ends with what is left; the view goes on showing it.
    shrinkReported_ = true;
    // The file the events are read from: a record shown where it lies is
    // the user's file, not the server's own.
    const wxString text = wxString::Format(_("The record file %s was cut short: the record ends with its %u events."),
                                           Events()->ItemFileName(), static_cast<unsigned>(Events()->Capacity()));
    std::fprintf(stderr, "%s: %s\n", GetProgramName().utf8_string().c_str(), text.utf8_string().c_str());
    shrinkLine_ = text;
    shrinkResets_ = (*Info())->RecordResetCounter();
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(text, 0);
}

void QvxFrame::SetStatusText(const wxString& text, int number)
{
    if (number == 0 && !shrinkLine_.empty())
        KeepShrinkLine();
    if (number == 0 && !shrinkLine_.empty())
        return;
    wxFrame::SetStatusText(text, number);
}

void QvxFrame::KeepShrinkLine()
{
    if (shrinkLine_.empty() || Info() == nullptr)
        return;
    if ((*Info())->RecordResetCounter() != shrinkResets_) {
        shrinkLine_.clear(); // a new record: the view's own texts again
        return;
    }
    wxStatusBar* bar = GetStatusBar();
    if (bar != nullptr && bar->GetFieldsCount() > 0 && bar->GetStatusText(0) != shrinkLine_)
        bar->SetStatusText(shrinkLine_, 0);
}

void QvxFrame::TickerControl(bool run)
{
    if (!ticker_)
        return;
    if (run && !ticker_->IsRunning())
        ticker_->Start(-1, wxTIMER_CONTINUOUS);
    else if (!run && ticker_->IsRunning())
        ticker_->Stop();
}

void QvxFrame::RequestRefresh()
{
    if (cycle_)
        cycle_->RequestRefresh();
}

void QvxFrame::PublishSync(const LogEvent& first, const LogEvent& second, bool notifySelf)
{
    if (cycle_)
        cycle_->PublishSync(*Info()->Get(), first, second, notifySelf);
}

void QvxFrame::OnServerCommand(ServerCommand command)
{
    switch (command) {
        case ServerCommand::Minimise: Iconize(true); break;
        case ServerCommand::Restore: Iconize(false); break;
        case ServerCommand::ReportState: ReportState(1); break;
        case ServerCommand::Close: OnServerClose(); break;
        case ServerCommand::None: break;
    }
}

void QvxFrame::RequestClose()
{
    closeRequested_ = true;
    common::ModalDialogs::Instance().EndAll();
    CloseWhenNoDialogIsOpen();
    // The next idle event closes when a dialog's loop was still running.
    wxWakeUpIdle();
}

wxString QvxFrame::ServerEndedText(long pid)
{
    return wxString::Format(_("The server (process id %ld) has ended: this view keeps what it shows, "
                              "nothing new is recorded."),
                            pid);
}

void QvxFrame::OnServerEnded()
{
    const wxString text = ServerEndedText(static_cast<long>(startup_->serverPid));
    std::fprintf(stderr, "%s: %s\n", GetProgramName().utf8_string().c_str(), text.utf8_string().c_str());
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(text, 0);
    // Out of the update cycle: the box runs its own loop.
    CallAfter([this, text] {
        if (!destroying_)
            wxMessageBox(text, _("Server ended"), wxOK | wxICON_WARNING | wxCENTRE, this);
    });
}

void QvxFrame::CloseWhenNoDialogIsOpen()
{
    // Inside a dialog's loop the frame stays until the dialog has returned.
    if (closeRequested_ && common::ModalDialogs::Instance().OpenCount() == 0 && !destroying_)
        Close(true);
}

bool QvxFrame::IsOwnKey(const wxKeyEvent& key) const
{
    if (common::ModalDialogs::Instance().OpenCount() != 0)
        return false;
    const auto* source = wxDynamicCast(key.GetEventObject(), wxWindow);
    return source == nullptr || wxGetTopLevelParent(const_cast<wxWindow*>(source)) == this;
}

bool QvxFrame::TryBefore(wxEvent& event)
{
    if (event.IsCommandEvent() && event.GetEventType() != wxEVT_UPDATE_UI)
        commandSeen_ = true;
    if (event.GetEventType() == wxEVT_CHAR_HOOK) {
        auto& key = static_cast<wxKeyEvent&>(event);
        if (!IsOwnKey(key)) {
            key.Skip();
            key.DoAllowNextEvent();
            return true;
        }
    }
    return wxFrame::TryBefore(event);
}

void QvxFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (closeRequested_) {
        CloseWhenNoDialogIsOpen();
        return;
    }
    UpdateCycle();
}

void QvxFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (destroying_)
        return;
    UpdateArgumentMap();
    SendToServer(event.CanVeto() ? kViewClosed : kViewOpened, startup_->arguments.ToString());
    destroying_ = true;
    // A top-level window is deleted on the next idle event, and the last one
    // stays on the screen until then: make sure that event comes.
    Destroy();
    wxWakeUpIdle();
}

void QvxFrame::OnHelpCommand(wxCommandEvent& event)
{
    ShowHelp(event.GetString());
}

void QvxFrame::OnCloseCommand(wxCommandEvent&)
{
    Close(false);
}

void QvxFrame::OnStoreDefaults(wxCommandEvent&)
{
    ReportState(0);
}

void QvxFrame::OnStarted(wxCommandEvent&)
{
    LoadArguments(startup_->arguments);
    ReportState(1);
}

} // namespace qvx::app
