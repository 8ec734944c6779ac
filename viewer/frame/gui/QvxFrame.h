#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/WindowGeometry.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/core/ControlLink.h"
#include "viewer/frame/core/ServerWatch.h"
#include "viewer/frame/core/UpdateCycle.h"
#include "viewer/frame/core/ViewAttachment.h"
#include "viewer/frame/core/ViewStartup.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

namespace qvx::app {

// Wakes the idle loop every 50 ms, so the frame's update cycle runs even when
// nothing else happens; each notification also tells the cycle that a new
// period began (new events are delivered once a period).
class QvxTicker : public wxTimer {
public:
    explicit QvxTicker(std::function<void()> onNotify = {}) : onNotify_(std::move(onNotify)) {}
    void Notify() override;

private:
    std::function<void()> onNotify_;
};

// A command event that carries one record event and a flag, for the views'
// own controls to report to their frame.
class wxQvxEvent : public wxCommandEvent {
public:
    explicit wxQvxEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new wxQvxEvent(*this); }

    qvx::common::LogEvent event;
    bool flag = false;

    wxDECLARE_DYNAMIC_CLASS(wxQvxEvent);
};
wxDECLARE_EVENT(wxEVT_QVX_EVENT, wxQvxEvent);

// The main window of every viewer. It attaches the process to the server's
// record (the information block, opened only when it exists, and a read-only
// view of the event array), opens the control link, runs the update cycle on
// every idle event (the ticker wakes it every 50 ms) and calls the hooks of
// the concrete view; new events at most once a ticker period (UpdateCycle.h):
//
//   class AppFrame : public QvxFrame {
//       AppFrame(ViewStartup* s, ...) : QvxFrame(nullptr, wxID_ANY, s, title, pos, size, style) {
//           if (!IsAttached()) return;   // the error box was shown; the program ends
//           ... build the window ...
//           SetReady();                  // the cycle runs from now on
//       }
//       void OnSyncSelection(const LogEvent&, const LogEvent&) override;
//   };
//
// After the event loop starts, the frame applies the start-up arguments
// (LoadArguments) and reports itself to the server (control message 1). A
// close by the user sends message 2, a close by the server or the system
// message 1; both carry the view's arguments (SaveArguments).
//
// When the server process ends without closing its views (killed, crashed),
// the frame says so once in its status bar and in a box and keeps what the
// view shows; nothing new comes after that.
//
// The frame never creates or removes a shared object. A server command to
// close that arrives while a modal dialog is open ends the dialog first; the
// frame closes once the dialog's loop has returned.
class QvxFrame : public wxFrame, public CycleHooks {
public:
    static constexpr int kTickerInterval = 50;
    // The tool bars' update-UI events go out in the period after a command
    // came through the frame, else once in this many periods (200 ms).
    static constexpr int kToolStatePeriods = 4;
    static constexpr int kHelpCommand = 5015;
    static constexpr int kCloseCommand = 5006;
    static constexpr int kStoreDefaultsCommand = 5105;
    static constexpr int kNewWindowCommand = 5002;

    QvxFrame(wxWindow* parent, wxWindowID id, ViewStartup* startup, const wxString& title,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_FRAME_STYLE);
    ~QvxFrame() override;

    bool IsAttached() const { return attached_; }
    bool IsReady() const { return ready_; }
    void SetReady() { ready_ = true; }

    void SetHelpTopic(const wxString& topic) { helpTopic_ = topic; }
    const wxString& GetHelpTopic() const { return helpTopic_; }
    // The serial number, a blank and the text; with the project's file name
    // (without folder and extension) after " - " when asked and there is one.
    void SetTitleText(const wxString& text, bool withProject);
    wxString GetSerialNumber() const;
    // The server's program folder as the block names it.
    wxString GetProgramFolder() const;
    wxString GetTemplatesFolder() const;
    wxString GetLuaModulePath() const;
    int GetTickerInterval() const { return kTickerInterval; }

    // The view's state into the start-up argument map. Its place ("-g": the
    // frame's position and size, title bar and borders included) is that of its last normal
    // window, neither minimised nor maximised; a place off every screen or
    // below the window's minimum size is neither stored nor used.
    void UpdateArgumentMap();
    virtual void SaveArguments(ArgumentMap& map);
    virtual void LoadArguments(ArgumentMap& map);

    // Control link. Senders return the bytes written (0: not sent), the
    // boolean ones whether anything was written.
    bool ConnectToServer();
    std::size_t SendToServer(std::int32_t code, const wxString& arguments);
    bool ShowHelp(const wxString& topic);
    bool ShowRegionDialog();
    bool SendRegion(std::int64_t startNs, std::int64_t endNs);
    // Kind 1: control message 1 (the view is open with these arguments), any
    // other kind: 3 (store them as the defaults of this kind of view).
    virtual void ReportState(int kind);
    // Once, when the record file was cut short under the view. The line it
    // puts into the status bar's first field stays there until a new record,
    // whatever the view writes into that field meanwhile.
    void ReportRecordShrank();
    void SetStatusText(const wxString& text, int number = 0) override;
    // A further instance of this view's program, from the folder this one was
    // started from, with the server's id, the view's arguments and `extra`.
    virtual void OpenAsNewWindow(const wxString& extra);
    // The application's name cut at its first ".".
    static wxString GetProgramName();

    // The update cycle (run on idle events once the frame is ready).
    virtual void UpdateCycle();
    // The update-UI events of the frame's tool bars and their tools, which the
    // first cycle of a ticker period sends: the period after a command came
    // through the frame, else every kToolStatePeriods periods (no other
    // window gets any from idle passes; a menu gets its own when it opens).
    void UpdateToolStates();
    virtual void TickerControl(bool run);
    virtual void RequestRefresh();
    // With notifySelf false the frame never receives this publication.
    void PublishSync(const qvx::common::LogEvent& first, const qvx::common::LogEvent& second, bool notifySelf);

    // The server's commands (minimise, restore, close, report); views rarely
    // need more.
    void OnServerCommand(ServerCommand command) override;
    // The close the server's command and a stop signal (SIGTERM, SIGHUP,
    // SIGINT; the ticker looks for one) ask for: open dialogs end first, then
    // the frame closes as the system closes it, reporting its state (message
    // 1), so that the server starts it again with its last settings.
    void RequestClose();
    // The server's close command (and only it). By default RequestClose; a
    // view that asks its user first (the script editor with unsaved text)
    // tells the server with kCloseQuestion while it asks and when it stays.
    virtual void OnServerClose() { RequestClose(); }
    // A close was requested (RequestClose) or the frame is on its way out.
    bool IsClosing() const { return closeRequested_ || destroying_; }
    // Called once when the server has gone; says so in the status bar and a box.
    virtual void OnServerEnded();
    bool HasServerEnded() const { return serverEnded_; }
    static wxString ServerEndedText(long pid);

    // Whether a key is the frame's own: typed into the frame itself while no
    // modal dialog is open. Keys of a dialog reach its parent frame when the
    // dialog lets its events go on (the settings dialogs do): they are the
    // dialog's, never the frame's shortcuts.
    bool IsOwnKey(const wxKeyEvent& key) const;

    // The smallest size a stored place may have: the window's own
    // minimum, and never below the framework's.
    wxSize MinimumPlaceSize() const;
    bool IsUsablePlace(const wxRect& place) const;
    // Where the screens are, each as a rectangle of the desktop.
    static std::vector<qvx::common::GeometryRect> ScreenRects();

    qvx::ipc::SharedType<qvx::common::LogInfo>* Info() const { return attachment_.Info(); }
    qvx::ipc::SharedArray<qvx::common::LogEvent>* Events() const { return attachment_.Events(); }
    ViewStartup* Startup() const { return startup_; }
    const ControlLink& Link() const { return link_; }

protected:
    // A char hook of another window's key never reaches the frame's handlers:
    // the key goes on to that window as if the frame had none.
    bool TryBefore(wxEvent& event) override;

private:
    void OnIdle(wxIdleEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnHelpCommand(wxCommandEvent& event);
    void OnCloseCommand(wxCommandEvent& event);
    void OnStoreDefaults(wxCommandEvent& event);
    void OnStarted(wxCommandEvent& event);
    // Notes where the window stands when it is a normal window.
    void NoteNormalPlace();
    void CloseWhenNoDialogIsOpen();
    // The cut-short line back into the status bar (a view wrote over it
    // through the bar itself), or forgotten once a new record began.
    void KeepShrinkLine();

    ViewStartup* startup_;
    ViewAttachment attachment_;
    std::unique_ptr<qvx::app::UpdateCycle> cycle_;
    ControlLink link_;
    std::unique_ptr<QvxTicker> ticker_;
    std::unique_ptr<ServerWatch> serverWatch_;
    wxString helpTopic_;
    bool attached_ = false;
    bool ready_ = false;
    bool closeRequested_ = false;
    bool destroying_ = false;
    bool shrinkReported_ = false;
    wxString shrinkLine_; // shown until the record-reset counter moves on from shrinkResets_
    std::uint32_t shrinkResets_ = 0;
    bool serverEnded_ = false;
    bool toolStatesDue_ = true;
    bool commandSeen_ = false; // a command event came through the frame
    int quietPeriods_ = 0; // ticker periods without a command since the last tool states
    wxRect normalPlace_; // the last normal window's place; empty until known
};

} // namespace qvx::app
