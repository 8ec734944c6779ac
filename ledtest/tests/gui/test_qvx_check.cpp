// qvx_check as the server starts it: a real process against the test server,
// its window on the Xvfb display, driven with xdotool.
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>
#include <thread>
#include <wx/image.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvx::testing;
using qvx::common::LogEvent;
using qvx::testsupport::Process;
using qvx::testsupport::ProcessOptions;
using qvx::testsupport::Sandbox;

namespace {

using qvx::app::kViewClosed;
using qvx::app::kViewOpened;

// Pixels, not LEDs: the tests only ask whether a colour occurs at all.
struct LedCount {
    int red = 0;
    int green = 0;
};

// The lit LEDs of a capture, in pixels: reds and greens in the panel, below
// the tool bar (whose close tool has a red cross).
LedCount CountLit(const std::string& png)
{
    wxImage image;
    LedCount count;
    // A capture that does not load counts as zero, so a test that needs a lit colour fails and
    // WaitForLeds captures again.
    if (!image.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG))
        return count;
    // Only the lowest 200 rows count: in a window 250 pixels high, rows 0 to 49 are left out. A
    // lower image is counted from its top.
    const int top = std::max(0, image.GetHeight() - 200);
    for (int y = top; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            // One channel must stand out from the other two: (200, 30, 30) is red and (30, 180,
            // 30) is green, while a grey of (160, 160, 160) is neither.
            if (r > 150 && g < 90 && b < 90)
                ++count.red;
            else if (g > 120 && r < 90 && b < 90)
                ++count.green;
        }
    }
    return count;
}

// The name "auto-0F" becomes qvx_check/auto-0F.png below the test output folder.
std::string OutputPath(const std::string& name)
{
    return qvx::testsupport::TestOutputFolder() + "/qvx_check/" + name + ".png";
}

// A running qvx_check, closed by the server's command at the end.
struct Viewer : ViewerProcess {
    Viewer(TestServer& s, std::vector<std::string> arguments,
           const std::vector<std::pair<std::string, std::string>>& env = {})
        : ViewerProcess(s, "qvx_check", std::move(arguments), env)
    {
    }
    // Looks for the English title, so it does not suit a view started with German texts. The
    // captures use `window`, so tests call this before WaitForLeds.
    bool WaitForWindow() { return ViewerProcess::WaitForWindow("Led Tester"); }
    // Waits until a capture of the window passes the test; the last capture's counts.
    LedCount WaitForLeds(const std::string& name, const std::function<bool(const LedCount&)>& test)
    {
        // The loop captures at least once and then every 100 ms for up to 20 seconds. On a
        // time-out the last counts are returned all the same, and the caller's EXPECT_PRED1
        // applies the test to them again and fails.
        LedCount last;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            const std::string png = CaptureWindow(window, OutputPath(name));
            last = CountLit(png);
            if (test(last))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return last;
    }
};

// Asks for some red as well as no green, or a panel that is still all grey would pass.
bool AllRed(const LedCount& c)
{
    return c.red > 0 && c.green == 0;
}
bool AllGreen(const LedCount& c)
{
    return c.green > 0 && c.red == 0;
}
bool Mixed(const LedCount& c)
{
    return c.green > 0 && c.red > 0;
}
bool NoneLit(const LedCount& c)
{
    return c.green == 0 && c.red == 0;
}

// On Linux, POSIX shared memory objects appear as files in /dev/shm, so this looks for one without
// opening or creating it.
bool SharedObjectExists(const wxString& name)
{
    return std::filesystem::exists("/dev/shm/" + name.utf8_string());
}

class QvxCheck : public ::testing::Test {
protected:
    // wxImage reads a PNG only once its handler is registered, and CountLit depends on that; once
    // is enough for the whole suite.
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
};

} // namespace

TEST_F(QvxCheck, ShowsTheLinesAsLedsFollowsTheRecordReportsItselfAndClosesOnTheServersCommand)
{
    TestServer server;
    // The arguments are the driven lines, their levels and the time: all eight driven, bits 0 to 3
    // high (red) and bits 4 to 7 low (green).
    server.AppendLineState(0xFF, 0x0F, 1000);
    Viewer viewer(server, {"-g", "200x300+40+40"});
    ReceivedMessage opened;
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()), std::chrono::seconds(30), &opened))
        << viewer.process->ErrorText();
    EXPECT_EQ(opened.message.GetName(), "qvx_check");
    // The leading space makes the search match the start of an argument, not a "-g" inside another
    // word.
    EXPECT_NE(opened.message.GetArguments().find(" -g"), std::string::npos) << opened.text;
    EXPECT_NE(opened.message.GetArguments().find(" -s1"), std::string::npos) << opened.text;
    EXPECT_NE(opened.message.GetArguments().find(" -m0"), std::string::npos) << opened.text;
    ASSERT_TRUE(viewer.WaitForWindow());

    EXPECT_PRED1(Mixed, viewer.WaitForLeds("auto-0F", Mixed)) << "lines 1-4 high, 5-8 low";
    qvx::guitest::CaptureScreen("qvx_check-auto");
    server.AppendLineState(0xFF, 0xFF, 2000);
    EXPECT_PRED1(AllRed, viewer.WaitForLeds("auto-FF", AllRed));
    // All levels are high but no line is driven, so a single red pixel would mean that the levels
    // were shown without regard to the driven bits.
    server.AppendLineState(0x00, 0xFF, 3000);
    EXPECT_PRED1(NoneLit, viewer.WaitForLeds("auto-undriven", NoneLit)) << "lines not driven are grey";

    // The server asks for a report, then closes the view: it reports itself as still open.
    const auto reportsBefore = server.Messages(WithCode(kViewOpened, viewer.Pid())).size();
    server.SendCommand(4);
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] { return server.Messages(WithCode(kViewOpened, viewer.Pid())).size() > reportsBefore; },
        std::chrono::seconds(20)));
    server.SendCommand(3);
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
    const auto opens = server.Messages(WithCode(kViewOpened, viewer.Pid()));
    // reportsBefore was taken before both commands, so each adds one: a count of 1 must end at 3.
    // A close by the server is reported with kViewOpened, hence no kViewClosed below.
    EXPECT_EQ(opens.size(), reportsBefore + 2) << "the start, the report, the close by the server";
    EXPECT_TRUE(server.Messages(WithCode(kViewClosed, viewer.Pid())).empty());
}

TEST_F(QvxCheck, InSyncModeJumpsToWhatOthersPublishAtTheLineStateOfThatTime)
{
    TestServer server;
    // The three events look different, all green, all red and mixed, so a capture tells which of
    // them the view shows.
    const LogEvent low = server.AppendLineState(0xFF, 0x00, 1000);
    const LogEvent high = server.AppendLineState(0xFF, 0xFF, 2000);
    server.AppendLineState(0xFF, 0x0F, 3000); // the newest event, also the current state
    Viewer viewer(server, {"-s", "2"});
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()))) << viewer.process->ErrorText();
    ASSERT_TRUE(viewer.WaitForWindow());
    EXPECT_PRED1(NoneLit, viewer.WaitForLeds("sync-start", NoneLit)) << "sync mode does not follow the record";

    // The regions dialog's "go to region" publishes only a time.
    server.PublishGotoRegion(1500);
    // 1500 lies between the events at 1000 and 2000, and the earlier one, with all lines low, must
    // be taken.
    EXPECT_PRED1(AllGreen, viewer.WaitForLeds("sync-region", AllGreen)) << "the state at 1500 ns: all low";
    // Another view publishes an event of the record.
    server.PublishSync(high, LogEvent());
    EXPECT_PRED1(AllRed, viewer.WaitForLeds("sync-selection", AllRed));
    // A goto before the first event leaves the LEDs as they are. The report
    // that the server asks for after it is sent once the goto was handled.
    server.PublishSync(low, LogEvent());
    // Waiting for green first makes sure that the red expected below comes from the event
    // published next, not from the earlier selection.
    EXPECT_PRED1(AllGreen, viewer.WaitForLeds("sync-low", AllGreen));
    const auto reports = server.Messages(WithCode(kViewOpened, viewer.Pid())).size();
    server.PublishSync(high, LogEvent());
    server.PublishGoto(10);
    server.SendCommand(4);
    ASSERT_TRUE(
        qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kViewOpened, viewer.Pid())).size() > reports; },
                                std::chrono::seconds(20)));
    // Had the time 10 been answered with the first event, the one at 1000, the LEDs would have
    // turned green.
    EXPECT_PRED1(AllRed, viewer.WaitForLeds("sync-before-first", AllRed)) << "not the first event's state";
    // A goto at or after the newest event finds the newest event.
    server.PublishGoto(5000);
    // 5000 is past the last event at 3000, whose levels 0x0F light both colours.
    EXPECT_PRED1(Mixed, viewer.WaitForLeds("sync-newest", Mixed));
    qvx::guitest::CaptureScreen("qvx_check-sync");
}

// The "-g" of a report, or empty.
std::string ReportedPlace(const ReceivedMessage& report)
{
    const std::string& arguments = report.message.GetArguments();
    const std::size_t at = arguments.find(" -g");
    if (at == std::string::npos)
        return {};
    // In " -g4x26+0+0 -s1" the match is at 0, the value starts at 3 and the next space is at 11,
    // so 11 - 0 - 3 = 8 characters are taken. If no space follows, the count becomes huge and
    // substr stops at the end of the text.
    return arguments.substr(at + 3, arguments.find(' ', at + 1) - at - 3);
}

// The place of the view's newest report after the server's command `word`.
std::string PlaceAfterCommand(TestServer& server, pid_t pid, int word)
{
    // Counted before the command is sent, so that a quick answer is still seen as a new report.
    const std::size_t before = server.Messages(WithCode(kViewOpened, pid)).size();
    server.SendCommand(word);
    // The text returned on a time-out equals no place, so the caller's comparison fails with a
    // readable reason.
    if (!qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kViewOpened, pid)).size() > before; },
                                 std::chrono::seconds(20)))
        return "no report";
    return ReportedPlace(server.Messages(WithCode(kViewOpened, pid)).back());
}

TEST_F(QvxCheck, ItsPlaceComesBackAsItWasAndAMinimisedOrCaughtSizeIsNeverStored)
{
    TestServer server;
    server.AppendLineState(0xFF, 0x0F, 1000);
    // Where it stands when the user moved it there; then closed by the server
    // and started again with what it reported, three times over.
    std::string place;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The first round starts without a place and is moved by hand; the later ones start with
        // the place that the first one reported.
        Viewer viewer(server, round == 0 ? std::vector<std::string>{} : std::vector<std::string>{"-g", place});
        ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()))) << viewer.process->ErrorText();
        ASSERT_TRUE(viewer.WaitForWindow());
        if (round == 0)
            ASSERT_TRUE(MoveWindow(viewer.window, 300, 200));
        // The window may still be changing its size, so the test waits for the RS-232 height
        // before it checks the width and asks for the place.
        ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return WindowSizeOf(viewer.window).height == 250; },
                                            std::chrono::seconds(10)))
            << "the window's height is " << WindowSizeOf(viewer.window).height << " with -g" << place;
        EXPECT_EQ(WindowSizeOf(viewer.window).width, 180);
        CaptureWindow(viewer.window, OutputPath("place-round-" + std::to_string(round)));
        // Command 3 closes the view, and the report sent on closing carries the place.
        const std::string reported = PlaceAfterCommand(server, viewer.Pid(), 3);
        if (round == 0)
            place = reported;
        // Holds by itself in round 0, where place was just set. From round 1 on it catches a place
        // that shifts or grows with each restart, for instance by the size of the window manager's
        // frame.
        EXPECT_EQ(reported, place) << "the place it came with";
        EXPECT_NE(place.find("+300+200"), std::string::npos) << place;
        EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
    }

    // Minimised, it reports where it stood as a normal window.
    Viewer viewer(server, {"-g", place});
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()))) << viewer.process->ErrorText();
    ASSERT_TRUE(viewer.WaitForWindow());
    // The window must have its normal size before it is minimised, since that is the place
    // expected in the reports.
    ASSERT_TRUE(
        qvx::guitest::WaitUntil([&] { return WindowSizeOf(viewer.window).height == 250; }, std::chrono::seconds(10)));
    ASSERT_TRUE(MinimiseWindow(viewer.window));
    // Waits until the window is really gone from the screen; a report asked for sooner could still
    // describe the normal window.
    ASSERT_TRUE(
        qvx::guitest::WaitUntil([&] { return VisibleWindowsOf(viewer.Pid()).empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(PlaceAfterCommand(server, viewer.Pid(), 4), place);
    EXPECT_EQ(PlaceAfterCommand(server, viewer.Pid(), 3), place) << "closed while minimised";
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);

    // A stored place of a minimised window's size is not used, nor stored again.
    Viewer caught(server, {"-g", "4x26+0+0"});
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, caught.Pid()))) << caught.process->ErrorText();
    ASSERT_TRUE(caught.WaitForWindow());
    EXPECT_EQ(WindowSizeOf(caught.window).height, 250);
    const std::string stored = PlaceAfterCommand(server, caught.Pid(), 3);
    // Compares only the size, as the position is free here. With a place of "182x273+300+200" the
    // stored text must begin with "182x273+"; the plus sign keeps a longer height such as 2730
    // from matching.
    EXPECT_EQ(stored.rfind(place.substr(0, place.find('+')) + "+", 0), 0u) << stored << " is its own size";
    EXPECT_NE(caught.process->ErrorText().find("4x26+0+0 is not used"), std::string::npos)
        << caught.process->ErrorText();
}

TEST_F(QvxCheck, AUsersCloseWithCtrlQReportsTheViewAsClosed)
{
    TestServer server;
    // Both values differ from the defaults, 1 for "-s" and 0 for "-m", so finding them in the
    // closing report shows that they were carried through.
    Viewer viewer(server, {"-s", "0", "-m", "2"});
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()))) << viewer.process->ErrorText();
    ASSERT_TRUE(viewer.WaitForWindow());
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
    ReceivedMessage closed;
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewClosed, viewer.Pid()), std::chrono::seconds(5), &closed));
    EXPECT_NE(closed.message.GetArguments().find(" -m2"), std::string::npos) << closed.text;
    EXPECT_NE(closed.message.GetArguments().find(" -s0"), std::string::npos) << closed.text;
    // The only opened report is the one from the start: unlike a close by the server, a user's
    // close is reported with kViewClosed alone.
    EXPECT_EQ(server.Messages(WithCode(kViewOpened, viewer.Pid())).size(), 1u);
}

TEST_F(QvxCheck, WithoutAServerOneErrorBoxNamesTheBlockAndNothingIsLeftBehind)
{
    // A process id that runs no server: a child that has ended.
    const pid_t gone = fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // inherited from the test program.
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child keeps its process id as a zombie.
    waitpid(gone, nullptr, 0);
    const wxString name = qvx::ipc::InfoBlockName(gone);
    Sandbox sandbox;
    ProcessOptions options;
    options.pipeStdin = false;
    options.pipeStdout = false;
    // Started as a plain Process, because Viewer needs a TestServer and here there is none.
    Process viewer(sandbox, "qvx_check", {"-x", std::to_string(gone)}, options);
    const std::string box = WaitForWindowOf(viewer.Pid(), "Shared Info Error");
    ASSERT_FALSE(box.empty()) << viewer.ErrorText();
    EXPECT_EQ(VisibleWindowsOf(viewer.Pid()).size(), 1u) << "the box and no frame";
    CaptureWindow(box, OutputPath("shared-info-error"));
    // Checked while the box is open and again after the viewer has ended, so neither the failed
    // start nor the exit may leave a block.
    EXPECT_FALSE(SharedObjectExists(name)) << "the viewer created no block";
    ASSERT_TRUE(SendKeysTo(box, "Return"));
    EXPECT_NE(viewer.Wait(std::chrono::seconds(20)), -1);
    EXPECT_NE(viewer.ErrorText().find("Shared Info Error"), std::string::npos) << viewer.ErrorText();
    EXPECT_NE(viewer.ErrorText().find(name.utf8_string()), std::string::npos) << viewer.ErrorText();
    // The viewer must stop at the first error and not go on to complain about the log as well.
    EXPECT_EQ(viewer.ErrorText().find("Shared Log Error"), std::string::npos);
    EXPECT_FALSE(SharedObjectExists(name));
}

TEST_F(QvxCheck, WithoutAControlServerTheViewRunsWithoutTheLink)
{
    TestServerOptions noListener;
    noListener.listen = false;
    TestServer server(noListener);
    server.AppendLineState(0xFF, 0x00, 1000);
    Viewer viewer(server, {});
    // With no listener there is no opened message to wait for, so the window itself shows that the
    // view is up.
    ASSERT_TRUE(viewer.WaitForWindow()) << viewer.process->ErrorText();
    EXPECT_PRED1(AllGreen, viewer.WaitForLeds("no-link", AllGreen));
    // The command must arrive although the view never had a link to the control server.
    server.SendCommand(3);
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST_F(QvxCheck, AServerThatClosesItsEndNeverEndsTheView)
{
    TestServer server;
    server.AppendLineState(0xFF, 0x00, 1000);
    Viewer viewer(server, {});
    // The opened message proves that the link was in use before the server's end is closed.
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()))) << viewer.process->ErrorText();
    ASSERT_TRUE(viewer.WaitForWindow());
    server.CloseControlServer();
    for (int i = 0; i < 5; ++i)
        server.SendCommand(4); // each report is a send into the closed link
    server.AppendLineState(0xFF, 0xFF, 2000);
    // A send into a closed socket can raise SIGPIPE, which by default ends the process; new LEDs
    // after the five reports show that the view survived them.
    EXPECT_PRED1(AllRed, viewer.WaitForLeds("server-gone", AllRed)) << "still following the record";
    server.SendCommand(3);
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0) << viewer.process->ErrorText();
}

TEST_F(QvxCheck, GermanTextsForDashL2AndOnAGermanSystem)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* lang;
        const char* title;
    };
    // The first and third cases set "-l" against the system's language and the option must win;
    // the other two leave the choice to the system.
    const Case cases[] = {
        {{"-l", "2"}, "C", "LED-Tester"},
        {{}, "de_DE.UTF-8", "LED-Tester"},
        {{"-l", "1"}, "de_DE.UTF-8", "Led Tester"},
        {{}, "C", "Led Tester"},
    };
    TestServer server;
    for (const auto& c : cases) {
        // LC_ALL overrides LANG, so both are set; otherwise a value from the test's own
        // environment could decide the language.
        Viewer viewer(server, c.arguments, {{"LANG", c.lang}, {"LC_ALL", c.lang}});
        // Any window of the process will do, since its title is what the test is about.
        const std::string window = WaitForWindowOf(viewer.Pid(), {});
        ASSERT_FALSE(window.empty()) << viewer.process->ErrorText();
        std::string title;
        // A new window may not have its name yet. The assignment inside the condition keeps the
        // last name read for the check below.
        qvx::guitest::WaitUntil([&] { return !(title = WindowName(window)).empty(); });
        EXPECT_NE(title.find(c.title), std::string::npos) << title << " for " << c.lang;
    }
}
