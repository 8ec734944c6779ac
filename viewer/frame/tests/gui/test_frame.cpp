// QvxFrame in this process over the test server: attach, the update cycle
// with real event loops (modal dialogs included), the control link and the
// server's commands.
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/gui/LuaErrorDialog.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/ViewScripts.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cstring>
#include <functional>
#include <unistd.h>

using namespace qvx::app;
using namespace qvx::guitest;
using qvx::common::LogEvent;
using qvx::testing::ReceivedMessage;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;
using qvx::testing::WithCode;

namespace {

// Separates the reports of views in this process from those of a program the tests start, which
// has another pid.
const long kOwnPid = static_cast<long>(getpid());

// A view that records its hooks.
class ProbeFrame : public QvxFrame {
public:
    // A frame that did not attach gets no children, so toolbar stays null and SetReady() is not
    // called. With ready false the test calls SetReady() itself and can look at the time before
    // it.
    ProbeFrame(ViewStartup* startup, bool ready = true)
        : QvxFrame(nullptr, wxID_ANY, startup, "probe", wxPoint(30, 30), wxSize(360, 160))
    {
        if (!IsAttached())
            return;
        auto* column = new wxBoxSizer(wxVERTICAL);
        toolbar = new QvxToolbar(this, wxID_ANY, 0x8013);
        column->Add(toolbar, 0, wxEXPAND);
        column->Add(new wxStaticText(this, wxID_ANY, "a view of the record"), 1, wxALL, 8);
        SetSizer(column);
        SetHelpTopic("\"Probe View\"");
        if (ready)
            SetReady();
    }

    void OnTick(bool) override { ++ticks; }
    // Counts the calls and their nesting: depth goes up on entry and down on exit, so maxDepth
    // above 1 means that the hook was entered while an earlier call was still running, for example
    // from the loop of a dialog opened in duringNewEvents.
    void OnNewEvents() override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++newEvents;
        if (duringNewEvents) {
            // Taken out of the member before it runs, so a nested or later call finds nothing to
            // run. The member is then set to null because a moved-from std::function has no
            // specified content.
            auto run = std::move(duringNewEvents); // once
            duringNewEvents = nullptr;
            run();
        }
        --depth;
    }
    void OnSignalNamesChanged() override { ++settings; }
    void OnSyncSelection(const LogEvent& first, const LogEvent&) override { syncs.push_back(first.Number()); }
    void OnGotoTime(const std::int64_t& ns) override { gotos.push_back(ns); }
    // Notes the request and still passes it to the base class, so the window really changes its
    // state.
    void Iconize(bool iconize = true) override
    {
        iconized.push_back(iconize);
        QvxFrame::Iconize(iconize);
    }

    QvxToolbar* toolbar = nullptr;
    int ticks = 0;
    int newEvents = 0;
    int settings = 0;
    int depth = 0;
    int maxDepth = 0;
    std::vector<std::uint32_t> syncs;
    std::vector<std::int64_t> gotos;
    std::vector<bool> iconized;
    std::function<void()> duringNewEvents;
};

// A probe frame with its own start-up record, shown; destroyed at the end if
// it is still there.
struct View {
    // The frame gets the address of this record, so the record has to live at least as long as the
    // frame.
    ViewStartup startup;
    ProbeFrame* frame;
    // Becomes null when the window is destroyed. That lets Closed() and the destructor notice a
    // view that closed by itself without touching the frame pointer, which dangles by then.
    wxWeakRef<wxWindow> alive;

    explicit View(TestServer& server, bool ready = true, const wxString& geometry = "360x160+30+30")
    {
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        startup.arguments.Set("-g", geometry);
        frame = new ProbeFrame(&startup, ready);
        alive = frame;
        if (frame->IsAttached())
            frame->Show();
    }
    ~View()
    {
        if (alive) {
            // Destroy() on a top-level window only schedules the deletion. Events are processed
            // here so that it can happen while startup still exists.
            frame->Destroy();
            ProcessEvents();
        }
    }
    ProbeFrame* operator->() const { return frame; }
    bool Closed() const { return !alive; }
};

// Only the number is set, because the sync tests compare nothing else.
LogEvent Numbered(std::uint32_t n)
{
    LogEvent e;
    e.SetNumber(n);
    return e;
}

// Polls for up to 20 seconds until this process has sent at least nth messages with the code. nth
// counts from 1, so 2 waits for the second one and copies messages[1]. found is written only on
// success. All views in this process share the pid and are counted together.
bool WaitForMessage(TestServer& server, std::int32_t code, ReceivedMessage* found = nullptr, std::size_t nth = 1)
{
    return WaitUntil(
        [&] {
            const auto messages = server.Messages(WithCode(code, kOwnPid));
            if (messages.size() < nth)
                return false;
            if (found != nullptr)
                *found = messages[nth - 1];
            return true;
        },
        std::chrono::seconds(20));
}

} // namespace

TEST(QvxFrame, ReportsItselfOnceStartedAndRunsNoHookBeforeItIsReady)
{
    TestServer server;
    server.AppendData(0, 'a', 10);
    // Not ready yet: the event appended above has to wait until SetReady() is called below.
    View view(server, false);
    ASSERT_TRUE(view->IsAttached());
    ReceivedMessage opened;
    ASSERT_TRUE(WaitForMessage(server, kViewOpened, &opened));
    EXPECT_EQ(opened.message.GetName(), QvxFrame::GetProgramName().utf8_string());
    EXPECT_NE(opened.message.GetArguments().find(" -g"), std::string::npos) << opened.text;
    SettleWindows();
    EXPECT_EQ(view->ticks, 0) << "idle events came, the cycle waited";
    view->SetReady();
    // The event from before the view was ready arrives afterwards in a single call, and the
    // settings hook has run once as well.
    ASSERT_TRUE(WaitUntil([&] { return view->newEvents == 1 && view->settings == 1; }));
    EXPECT_GT(view->ticks, 0);
    CaptureScreen("qvx-frame-probe");
}

TEST(QvxFrame, AUsersCloseSendsClosedTheServersOrTheSystemsSendsOpened)
{
    // One way of closing a view, with the code of the message the view has to send last.
    struct Case {
        const char* how;
        std::function<void(View&, TestServer&)> close;
        std::int32_t code;
    };
    const Case cases[] = {
        {"tool 5006", [](View& v, TestServer&) { Click(v->toolbar->FindWindow(5006), wxPoint(5, 5)); }, kViewClosed},
        {"Ctrl+Q's command", [](View& v, TestServer&) { SendCommand(v.frame, wxEVT_MENU, 5006); }, kViewClosed},
        {"server command 3", [](View&, TestServer& s) { s.SendCommand(3); }, kViewOpened},
        {"server command 5", [](View&, TestServer& s) { s.SendCommand(5); }, kViewOpened},
        {"forced close", [](View& v, TestServer&) { v->Close(true); }, kViewOpened},
    };
    // Each case gets a new server, so the message counts below start from zero.
    for (const auto& c : cases) {
        TestServer server;
        View view(server);
        ASSERT_TRUE(WaitForMessage(server, kViewOpened)) << c.how;
        c.close(view, server);
        ASSERT_TRUE(WaitUntil([&] { return view.Closed(); })) << c.how;
        ReceivedMessage last;
        // The start-up report already has the code kViewOpened. A close that reports the view as
        // opened therefore shows as the second such message, while kViewClosed is expected as the
        // first of its kind.
        ASSERT_TRUE(WaitForMessage(server, c.code, &last, c.code == kViewOpened ? 2 : 1)) << c.how;
        EXPECT_NE(last.message.GetArguments().find(" -g"), std::string::npos) << c.how << ": " << last.text;
        // Looks at the opposite code. After a server's or forced close there must be no
        // kViewClosed at all; after a user's close there must be one kViewOpened, the start-up
        // report.
        EXPECT_EQ(server.Messages(WithCode(c.code == kViewOpened ? kViewClosed : kViewOpened, kOwnPid)).size(),
                  c.code == kViewOpened ? 0u : 1u)
            << c.how;
    }
}

TEST(QvxFrame, TheServersCommandsReachTheView)
{
    TestServer server;
    View view(server);
    ASSERT_TRUE(WaitForMessage(server, kViewOpened));
    server.SendCommand(1);
    ASSERT_TRUE(WaitUntil([&] { return view->iconized.size() == 1; }));
    server.SendCommand(2);
    ASSERT_TRUE(WaitUntil([&] { return view->iconized.size() == 2; }));
    // Command 1 asked for the minimized state and command 2 took it back, in that order.
    EXPECT_EQ(view->iconized, (std::vector<bool>{true, false}));
    server.SendCommand(4);
    EXPECT_TRUE(WaitForMessage(server, kViewOpened, nullptr, 2)) << "a state report";
    // This command is expected to change nothing: the view stays open and no third Iconize() call
    // is recorded.
    server.SendCommand(9);
    SettleWindows();
    EXPECT_FALSE(view.Closed());
    EXPECT_EQ(view->iconized.size(), 2u);
}

TEST(QvxFrame, HelpRegionsAndDefaultsGoToTheServer)
{
    TestServer server;
    View view(server);
    ASSERT_TRUE(WaitForMessage(server, kViewOpened));
    SendCommand(view.frame, wxEVT_MENU, QvxFrame::kHelpCommand); // F1: the frame's own topic
    // A help command that carries a string asks for that page. The one sent before carries none
    // and falls back to the topic set with SetHelpTopic().
    wxCommandEvent page(wxEVT_MENU, QvxFrame::kHelpCommand);
    page.SetString("\"Data View - Font Settings\"");
    view->GetEventHandler()->ProcessEvent(page);
    EXPECT_TRUE(view->ShowRegionDialog());
    // One negative bound and one too large for 32 bits, to show that both reach the message text
    // unchanged.
    EXPECT_TRUE(view->SendRegion(-5, 9000000000));
    Click(view->toolbar->FindWindow(QvxFrame::kStoreDefaultsCommand), wxPoint(5, 5));
    ReceivedMessage help, pageHelp, regions, region, defaults;
    ASSERT_TRUE(WaitForMessage(server, kShowHelp, &help));
    // Both help requests have the same code, so the page's request is the second of them.
    ASSERT_TRUE(WaitForMessage(server, kShowHelp, &pageHelp, 2));
    ASSERT_TRUE(WaitForMessage(server, kShowRegions, &regions));
    ASSERT_TRUE(WaitForMessage(server, kAddRegion, &region));
    ASSERT_TRUE(WaitForMessage(server, kStoreDefaults, &defaults));
    EXPECT_EQ(help.message.GetArguments(), "\"Probe View\"");
    EXPECT_EQ(pageHelp.message.GetArguments(), "\"Data View - Font Settings\"");
    EXPECT_EQ(regions.message.GetArguments(), "");
    EXPECT_EQ(region.message.GetArguments(), "-5,9000000000");
    EXPECT_NE(defaults.message.GetArguments().find(" -g"), std::string::npos);
}

TEST(QvxFrame, TwoViewsPublishingAtOnceEachReceiveTheOthersPairNeverTheirOwn)
{
    TestServer server;
    View a(server, true, "300x120+20+20");
    View b(server, true, "300x120+20+200");
    // Both views run under this pid, so two reports mean that both have started.
    ASSERT_TRUE(WaitForMessage(server, kViewOpened, nullptr, 2));
    SettleWindows();
    // Both publish before either runs a cycle.
    a->PublishSync(Numbered(10), Numbered(10), false);
    // The second publication replaces the first. A finds 20, which is not its own, and takes it; B
    // finds only its own pair and takes nothing.
    b->PublishSync(Numbered(20), Numbered(20), false);
    ASSERT_TRUE(WaitUntil([&] { return a->syncs.size() == 1; }));
    // The expected pair is in already; this leaves time for a wrong extra one to show up before
    // the lists are compared.
    SettleWindows();
    EXPECT_EQ(a->syncs, (std::vector<std::uint32_t>{20}));
    EXPECT_TRUE(b->syncs.empty()) << "B's own pair, and A's is gone under it";
    // The same with the order reversed: A publishes last, so B receives 11 and A's list stays at
    // the one entry it had.
    b->PublishSync(Numbered(21), Numbered(21), false);
    a->PublishSync(Numbered(11), Numbered(11), false);
    ASSERT_TRUE(WaitUntil([&] { return b->syncs.size() == 1; }));
    SettleWindows();
    EXPECT_EQ(b->syncs, (std::vector<std::uint32_t>{11}));
    EXPECT_EQ(a->syncs.size(), 1u);
    // And the server's goto time reaches both.
    server.PublishGoto(77);
    ASSERT_TRUE(WaitUntil([&] { return a->gotos.size() == 1 && b->gotos.size() == 1; }));
}

TEST(QvxFrame, AHookWithAModalDialogIsNotEnteredAgainFromTheDialogsLoop)
{
    TestServer server;
    View view(server);
    // Ticks without new events show that the cycle runs and has nothing to deliver, so the append
    // below is what starts the hook.
    ASSERT_TRUE(WaitUntil([&] { return view->newEvents == 0 && view->ticks > 0; }));
    bool reportSeenInside = false;
    view->duringNewEvents = [&] {
        wxDialog dialog(view.frame, wxID_ANY, "modal in a hook");
        // While it is open the record grows and the server asks for a report:
        // a cycle of the dialog's loop answers the report, no hook runs again.
        const std::size_t reports = server.Messages(WithCode(kViewOpened, kOwnPid)).size();
        server.AppendData(0, 'b', 20);
        server.AppendData(0, 'c', 30);
        server.SendCommand(4);
        // The timer fires in the dialog's own loop. It ends the dialog as soon as there are more
        // reports than before command 4, which proves that a cycle ran while the hook was still on
        // the stack.
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (server.Messages(WithCode(kViewOpened, kOwnPid)).size() > reports) {
                reportSeenInside = true;
                dialog.EndModal(wxID_OK);
            }
        });
        poll.Start(20);
        dialog.ShowModal();
    };
    server.AppendData(0, 'a', 10);
    ASSERT_TRUE(WaitUntil([&] { return reportSeenInside; }));
    EXPECT_EQ(view->maxDepth, 1) << "OnNewEvents ran inside itself";
    // The first call was for 'a'. The events 'b' and 'c', appended while the dialog was open, need
    // another call once the hook has returned.
    EXPECT_TRUE(WaitUntil([&] { return view->newEvents == 2; })) << "the events that came meanwhile, afterwards";
}

TEST(QvxFrame, TheServersCloseEndsAnOpenModalDialogFirst)
{
    // Both kinds of dialog run a modal loop of their own, which has to end before the frame may go
    // away.
    struct Case {
        const char* kind;
        std::function<int(wxWindow*)> show;
    };
    const Case cases[] = {
        {"dialog",
         [](wxWindow* parent) {
             wxDialog dialog(parent, wxID_ANY, "asks the user");
             dialog.SetSizerAndFit(new wxBoxSizer(wxVERTICAL));
             return dialog.ShowModal();
         }},
        {"message box", [](wxWindow* parent) { return wxMessageBox("A question", "Probe", wxYES_NO, parent); }},
    };
    for (const auto& c : cases) {
        TestServer server;
        View view(server);
        ASSERT_TRUE(WaitForMessage(server, kViewOpened)) << c.kind;
        bool returned = false;
        int answer = 0;
        ProbeFrame* frame = view.frame;
        view->duringNewEvents = [&, frame] {
            // Deferred so that the command is sent from the dialog's loop. Sent directly, it could
            // arrive before the dialog is open.
            wxTheApp->CallAfter([&] { server.SendCommand(3); });
            answer = c.show(frame);
            // The frame must still be here when the dialog returns.
            frame->SetTitle("after the dialog");
            returned = true;
        };
        server.AppendData(0, 'a', 10);
        ASSERT_TRUE(WaitUntil([&] { return view.Closed(); })) << c.kind;
        // The hook ran to its last line, past the SetTitle() call on the frame, although the view
        // is closed by now.
        EXPECT_TRUE(returned) << c.kind;
        EXPECT_NE(answer, wxID_YES) << c.kind;
        EXPECT_TRUE(WaitForMessage(server, kViewOpened, nullptr, 2)) << c.kind << ": reported as still open";
    }
}

TEST(QvxFrame, AControlPortOfZeroIsNoErrorAndAServerThatGoesAwayKillsNothing)
{
    TestServerOptions options;
    // The server offers no control link. The view still attaches and reads the record, but sends
    // such as ShowRegionDialog() return false.
    options.listen = false;
    {
        // In a block of its own so that this view and its server are gone before the second half
        // starts.
        TestServer quiet(options);
        View view(quiet);
        ASSERT_TRUE(view->IsAttached());
        EXPECT_FALSE(view->Link().IsConnected());
        quiet.AppendData(1, 'q', 5);
        EXPECT_TRUE(WaitUntil([&] { return view->newEvents == 1; }));
        EXPECT_FALSE(view->ShowRegionDialog());
    }
    TestServer server;
    View view(server);
    ASSERT_TRUE(WaitForMessage(server, kViewOpened));
    server.CloseControlServer();
    // The first send after the close may still land in the socket; the closed
    // peer's answer fails a later one.
    EXPECT_TRUE(WaitUntil([&] {
        // Each poll sends once more while the link still counts as connected, until a failed send
        // makes the view drop it.
        if (view->Link().IsConnected())
            view->ShowRegionDialog();
        return !view->Link().IsConnected();
    }));
    server.AppendData(1, 'q', 5);
    EXPECT_TRUE(WaitUntil([&] { return view->newEvents == 1; })) << "the view goes on with the record";
}

TEST(QvxFrame, OpenAsNewWindowStartsTheViewsOwnProgramWithItsArguments)
{
    TestServer server;
    // The application name belongs to the whole process, so it is kept here and put back once the
    // new program has been started.
    const wxString ownName = wxTheApp->GetAppName();
    {
        // Under its own name the test program is no program of the tool chain.
        View view(server);
        view->Startup()->programFolder = wxString::FromUTF8(qvx::testsupport::ProgramFolder());
        // Answers the error dialog that OpenAsNewWindow() shows; with nobody to close it, its
        // modal loop would hold up the test.
        ModalDialogAnswerer answers;
        answers.Answer(wxID_OK);
        view->OpenAsNewWindow(" -l2");
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_NE(answers.Seen()[0].message.Find("not a program of the tool chain"), wxNOT_FOUND);
    }
    wxTheApp->SetAppName("qvx_check");
    View view(server);
    ASSERT_TRUE(WaitForMessage(server, kViewOpened, nullptr, 2)); // its start-up arguments are applied
    view->Startup()->programFolder = wxString::FromUTF8(qvx::testsupport::ProgramFolder());
    // Changed after the view has started, so these values do not affect this view. They are what
    // the new program should be given, and -s2 and -m1 are looked for in its report.
    view->Startup()->arguments.Set("-g", "200x300+500+40");
    view->Startup()->arguments.Set("-s", "2");
    view->Startup()->arguments.Set("-m", "1");
    view->OpenAsNewWindow(" -l2");
    wxTheApp->SetAppName(ownName);
    ReceivedMessage opened;
    // Waits for a report from any other pid, which is the new program's. IsValid() is asked first,
    // before the code and the pid are read.
    ASSERT_TRUE(server.WaitForMessage(
        [](const ReceivedMessage& m) {
            return m.message.IsValid() && m.message.GetCode() == kViewOpened && m.message.GetPid() != kOwnPid;
        },
        std::chrono::seconds(30), &opened));
    EXPECT_EQ(opened.message.GetName(), "qvx_check");
    EXPECT_NE(opened.message.GetArguments().find(" -s2"), std::string::npos) << opened.text;
    EXPECT_NE(opened.message.GetArguments().find(" -m1"), std::string::npos) << opened.text;
    const long child = opened.message.GetPid();
    // The window title shows that the extra argument given to OpenAsNewWindow() reached the new
    // program too.
    EXPECT_FALSE(qvx::testing::WaitForWindowOf(static_cast<pid_t>(child), "LED-Tester").empty()) << "German: -l2";
    CaptureScreen("qvx-frame-new-window");
    server.SendCommand(3); // closes every view of this server, the new one too
    // Two reports from the child: one when it started and one when the server closed it.
    EXPECT_TRUE(
        WaitUntil([&] { return server.Messages(WithCode(kViewOpened, child)).size() == 2; }, std::chrono::seconds(20)))
        << "the new instance reported itself closed by the server";
}

TEST(QvxFrame, ScriptViewsAskForTheEditorWithAPathBelowTemplatesAndShowTheirLastError)
{
    TestServer server;
    View view(server);
    ViewScripts scripts(*view.frame, "DataView");
    EXPECT_EQ(scripts.GetScriptFilePath("crc 16"),
              wxString::FromUTF8(server.Folder()) + "/Templates/DataView/crc 16.qvxtml");
    EXPECT_EQ(view->GetLuaModulePath(), wxString::FromUTF8(server.Folder()) + "/Templates/Modules/?.qvxtml");
    EXPECT_TRUE(scripts.OpenScriptInEditor("crc 16"));
    ReceivedMessage edit;
    ASSERT_TRUE(WaitForMessage(server, kEditScript, &edit));
    // The editor request names the script relative to the Templates folder, while
    // GetScriptFilePath() above gives the full path.
    EXPECT_EQ(edit.message.GetArguments(), "DataView/crc 16.qvxtml");

    wxString error = "line 3: unexpected symbol";
    ModalDialogAnswerer answers;
    // The answers are used in the order they are added, one for each dialog.
    answers.Answer(wxID_OK); // closed without ticking the box
    answers.Answer([](wxDialog* d) {
        wxStaticCast(d, LuaErrorDialog)->CheckBox()->SetValue(true);
        return wxID_OK;
    });
    // The text is passed by reference. With the box unticked it stays as it is; after the second
    // call, where the box is ticked, it is empty.
    scripts.ShowScriptError(error);
    EXPECT_EQ(error, "line 3: unexpected symbol") << "kept for the next time";
    scripts.ShowScriptError(error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_EQ(answers.Seen()[0].title, "Script Error");
}

TEST(QvxFrame, ASendFromAHookRunsNoEventLoop)
{
    TestServer server;
    View view(server);
    ASSERT_TRUE(WaitForMessage(server, kViewOpened));
    bool handledDuringSend = false;
    bool sent = false;
    bool queued = false;
    view->duringNewEvents = [&] {
        // A marker that is set only when queued events are dispatched. Reading it directly after
        // the send shows whether the send ran an event loop.
        wxTheApp->CallAfter([&] { queued = true; });
        sent = view->ShowHelp("\"Probe View\"");
        handledDuringSend = queued;
    };
    server.AppendData(0, 'a', 10);
    // A loop of its own, as the program's main loop runs the cycle (the
    // harness's waits run inside a yield, where nothing yields again).
    wxGUIEventLoop loop;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Once only: a tick that came after the loop ended would exit a loop
        // that no longer runs.
        if (view->newEvents == 1 && loop.IsRunning()) {
            watch.Stop();
            loop.Exit();
        }
    });
    watch.Start(10);
    loop.Run();
    EXPECT_TRUE(sent);
    EXPECT_FALSE(handledDuringSend) << "the send dispatched queued events, so cycles could run inside it";
    // The marker is set later, so it was really queued, and the check above did not pass merely
    // because it could never be set.
    EXPECT_TRUE(WaitUntil([&] { return queued; }));
}

// The toolkit sends an update-UI event to every window on every idle pass. A
// view's idle passes come from its ticker, its repaints and its timers; only
// the tool bars need the events: in the period after a command, else a few
// times a second. A menu gets its own when it opens.
TEST(QvxFrame, UpdateUiGoesToTheToolBarAfterACommandOrAFewTimesASecondAndToAMenuWhenItOpens)
{
    constexpr int kMenuItem = 7001;
    constexpr int kTool = QvxFrame::kCloseCommand;
    TestServer server;
    View view(server);
    ASSERT_TRUE(view->IsAttached());
    // The menu bar takes ownership of the menu and the frame that of the bar, so neither is
    // deleted here.
    auto* menu = new wxMenu;
    menu->Append(kMenuItem, "Probe item");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "Probe");
    view->SetMenuBar(bar);
    SettleWindows();
    ASSERT_TRUE(WaitUntil([&] { return view->ticks > 0; }));

    bool toolAllowed = true;
    bool itemAllowed = true;
    int toToolBar = 0;
    int toOthers = 0;
    // Update events travel up to parent windows, so a handler on the frame sees those of its
    // children as well. They are counted by the window they were sent for, and the handler also
    // sets the enabled state of the tool and of the menu item.
    view->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& event) {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()); // a menu is no window
        bool inToolBar = false;
        // Walks up the parents to see whether the window lies inside the tool bar. Events for
        // single tools are thereby left out of both counts; only those for the bar itself go into
        // toToolBar.
        for (wxWindow* w = window; w != nullptr && !inToolBar; w = w->GetParent())
            inToolBar = w == view->toolbar;
        if (window == view->toolbar)
            ++toToolBar;
        else if (!inToolBar && window != nullptr)
            ++toOthers;
        if (event.GetId() == kTool)
            event.Enable(toolAllowed);
        if (event.GetId() == kMenuItem)
            event.Enable(itemAllowed);
    });

    // Passes without the event loop, so without a ticker period between them.
    toToolBar = 0;
    // A hundred passes in quick succession fall within a single period, so the tool bar may get
    // one event if it was due, but not one for each pass.
    for (int pass = 0; pass < 100; ++pass)
        wxTheApp->ProcessIdle();
    EXPECT_EQ(toOthers, 0) << "no other window of the frame gets one from an idle pass";
    EXPECT_LE(toToolBar, 1) << "at most once for the period";

    // New events each ticker period: the view's deliveries count the periods.
    // The tool bar gets its events a few times a second, and in the period
    // after each command that came through the frame.
    const auto periods = [&](int count, bool withCommands) {
        // Runs count periods and returns how many update events the tool bar got in them. A period
        // ends when the view has delivered the event appended at its start, so waiting for
        // newEvents to rise keeps the loop in step with the ticker.
        toToolBar = 0;
        for (int period = 0; period < count; ++period) {
            const int delivered = view->newEvents;
            server.AppendData(0, 'a', 1000u * static_cast<std::uint64_t>(period + 1));
            // The id is that of no menu item. What matters is only that a command passes through
            // the frame.
            if (withCommands)
                SendCommand(view.frame, wxEVT_MENU, kMenuItem + 1);
            EXPECT_TRUE(WaitUntil([&] { return view->newEvents > delivered; }));
        }
        return toToolBar;
    };
    const int quiet = periods(24, false);
    // The bounds are wide because timing varies. Of 24 periods without a command, 2 to 12 may
    // bring an event; with a command in each period at least 12 must.
    EXPECT_GE(quiet, 2);
    EXPECT_LE(quiet, 12) << "a few times a second without a command";
    EXPECT_GE(periods(24, true), 12) << "after each command";

    auto* tool = dynamic_cast<kvwButton*>(view->toolbar->FindWindow(kTool));
    ASSERT_NE(tool, nullptr);
    // The test changes only the flag. The button can follow only if an update event for it is sent
    // and its answer applied.
    toolAllowed = false;
    EXPECT_TRUE(WaitUntil([&] { return !tool->IsActive(); })) << "the tool follows within a period";
    toolAllowed = true;
    EXPECT_TRUE(WaitUntil([&] { return tool->IsActive(); }));
    EXPECT_EQ(toOthers, 0);

    itemAllowed = false;
    ProcessEvents();
    // The flag is already false and events have been processed, so an update from an idle pass
    // would have disabled the item by now.
    EXPECT_TRUE(bar->IsEnabled(kMenuItem)) << "no idle pass updates the menu";
    const wxRect title = bar->GetScreenRect();
    ASSERT_FALSE(title.IsEmpty());
    wxUIActionSimulator mouse;
    // A point 20 pixels in from the left and halfway down the bar, which lies on the title of its
    // only menu. The move is processed before the click so that the click lands there.
    mouse.MouseMove(title.GetPosition() + wxSize(20, title.height / 2));
    ProcessEvents();
    mouse.MouseClick();
    EXPECT_TRUE(WaitUntil([&] { return !bar->IsEnabled(kMenuItem); }, std::chrono::seconds(30)))
        << "the menu's items follow when it opens";
    SettleWindows();
    CaptureScreen("qvx-frame-menu-open");
    // Closes the menu again, so that it is not still open when the view is destroyed.
    mouse.Char(WXK_ESCAPE);
    ProcessEvents();
}

// Idle events go to the frame alone, whose cycle runs on them; the toolkit's
// own idle work in the other windows (a list's deferred layout) still runs.
TEST(QvxFrame, IdleEventsReachTheFrameAloneAndTheToolkitsIdleWorkGoesOn)
{
    TestServer server;
    // Higher than the default size, to leave room for the list below the toolbar and the text.
    View view(server, true, "360x320+30+30");
    ASSERT_TRUE(view->IsAttached());
    auto* list = new wxListCtrl(view.frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn("Event", wxLIST_FORMAT_LEFT, 200);
    view->GetSizer()->Add(list, 1, wxEXPAND);
    view->Layout();
    SettleWindows();
    int toList = 0;
    list->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        ++toList;
        // Skipped so that counting does not keep the event from any further handling.
        event.Skip();
    });

    for (int row = 0; row < 40; ++row)
        list->InsertItem(row, wxString::Format("row %d", row));
    // Taken after the rows are inserted, so the three further ticks show that idle passes went on
    // after the list had layout work to do.
    const int ticks = view->ticks;
    ASSERT_TRUE(WaitUntil([&] { return view->ticks >= ticks + 3; })) << "the cycle runs on idle events";
    SettleWindows();
    EXPECT_EQ(toList, 0) << "no other window of the frame gets idle events";
    wxRect first;
    wxRect last;
    ASSERT_TRUE(list->GetItemRect(0, first));
    ASSERT_TRUE(list->GetItemRect(39, last));
    EXPECT_GT(first.height, 0);
    // Row 39 lies 39 row heights below row 0; with rows 20 pixels high that is 780. Without the
    // deferred layout the positions would not add up like this.
    EXPECT_EQ(last.y - first.y, 39 * first.height) << "the rows laid out";
    EXPECT_GT(list->GetCountPerPage(), 3);
    CaptureScreen("qvx-frame-list-after-idle");
}

namespace {

// The client area and the status bar below it, as the screen shows them.
wxImage FrameOnScreen(wxFrame* frame)
{
    // The client size does not include the status bar, so its height is added. A client area of
    // 360 by 140 with a bar of 20 gives a picture of 360 by 160. The pixels are read from the
    // screen, so the frame has to be visible and uncovered.
    const wxStatusBar* bar = frame->GetStatusBar();
    const wxRect place(frame->ClientToScreen(wxPoint(0, 0)),
                       frame->GetClientSize() + wxSize(0, bar != nullptr ? bar->GetSize().y : 0));
    wxBitmap shot(place.GetSize());
    wxMemoryDC memory(shot);
    wxScreenDC screen;
    memory.Blit(0, 0, place.width, place.height, &screen, place.x, place.y);
    // The bitmap has to be released from the memory context before it is converted.
    memory.SelectObject(wxNullBitmap);
    return shot.ConvertToImage();
}

} // namespace

// A window in the frame repaints many times a second; the frame's own area
// is drawn with it, and the status bar with each new text. Their backgrounds
// are the theme's, drawn without an erase event (and the device context one
// needs), and look as they did with one.
TEST(QvxFrame, ARepaintInTheFrameSendsTheFrameNoEraseEventAndLooksTheSame)
{
    TestServer server;
    View view(server);
    ASSERT_TRUE(view->IsAttached());
    auto* canvas = new wxWindow(view.frame, wxID_ANY, wxDefaultPosition, wxSize(120, 40));
    // The canvas paints its whole area itself, so its own background plays no part in the
    // comparison.
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    int paints = 0;
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(canvas);
        dc.SetBrush(*wxBLUE_BRUSH);
        dc.DrawRectangle(wxRect(canvas->GetClientSize()));
        ++paints;
    });
    view->GetSizer()->Add(canvas, 0, wxALL, 4);
    auto* bar = new wxProgressStatusBar(view.frame, wxID_ANY, wxSTB_SIZEGRIP, 100);
    view->SetStatusBar(bar);
    bar->SetFieldsCount(2);
    bar->SetStatusText("12,345 events", 0);
    bar->SetStatusText("following", 1);
    view->Layout();
    SettleWindows();
    int erased = 0;
    // Erase events are not passed up to parents, so both windows need a handler of their own.
    // Skip() leaves the drawing to the default handling.
    for (wxWindow* window : {static_cast<wxWindow*>(view.frame), static_cast<wxWindow*>(bar)})
        window->Bind(wxEVT_ERASE_BACKGROUND, [&](wxEraseEvent& event) {
            ++erased;
            event.Skip();
        });
    // Repaints all three windows. The canvas's paint count shows that painting has begun, and
    // settling lets the frame and the bar finish before the screen is read.
    const auto repaint = [&] {
        const int before = paints;
        view->Refresh();
        canvas->Refresh();
        bar->Refresh();
        EXPECT_TRUE(WaitUntil([&] { return paints > before; }));
        SettleWindows();
    };

    repaint();
    EXPECT_EQ(erased, 0) << "the backgrounds need no erase event";
    const wxImage now = FrameOnScreen(view.frame);
    // Now the same repaint with erase events switched on, as the picture to compare with.
    view->SetBackgroundStyle(wxBG_STYLE_ERASE);
    bar->SetBackgroundStyle(wxBG_STYLE_ERASE);
    repaint();
    // At least two events, where the first repaint had none. This also shows that the handlers do
    // count, so the zero above means something.
    EXPECT_GT(erased, 1) << "the toolkit's default sends them";
    const wxImage before = FrameOnScreen(view.frame);
    ASSERT_EQ(now.GetSize(), before.GetSize());
    // wxImage keeps three bytes for each pixel. The sizes were found equal just before, so both
    // buffers have the length compared here.
    EXPECT_EQ(0, memcmp(now.GetData(), before.GetData(), static_cast<std::size_t>(now.GetWidth()) * now.GetHeight() * 3))
        << "the same pixels";
    CaptureScreen("qvx-frame-background");
}
