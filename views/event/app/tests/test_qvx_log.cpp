// qvx_log as the server starts it: a real process against the test server,
// its windows on the Xvfb display, driven with xdotool. Where the view's rows
// stand is read from its state report (server command 4): "-o" the top row,
// "-i" the cursor row.
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"
#include "viewer/frame/testing/WindowManager.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace qvx::testing;
using qvx::common::LogEvent;

namespace {

constexpr std::int32_t kOpened = 1;

std::string OutputPath(const std::string& name)
{
    return qvx::testsupport::TestOutputFolder() + "/qvx_log/" + name + ".png";
}

// The options of an argument text: " -o12 -i14 -s1" gives -o 12, -i 14, -s 1.
std::map<std::string, std::string> Options(const std::string& arguments)
{
    std::map<std::string, std::string> options;
    std::istringstream in(arguments);
    for (std::string word; in >> word;) {
        if (word.rfind("--", 0) == 0) {
            const std::size_t eq = word.find('=');
            options[word.substr(0, eq + 1)] = word.substr(eq + 1);
        } else if (word.size() >= 2) {
            options[word.substr(0, 2)] = word.substr(2);
        }
    }
    return options;
}

// A record of every kind of row, then `characters` characters.
void FillRecord(TestServer& server, int characters)
{
    server.AppendLineState(0x25, 0x04, 1000);
    server.AppendData(0, 'Q', 2000, 0x25, 0x04);
    server.AppendData(1, 'V', 3000, 0x25, 0x04);
    LogEvent e;
    e.SetType(qvx::common::EventDataA);
    e.SetData('X');
    e.SetError(1);
    e.SetTimestamp(4000);
    e.SetValidState(0x25);
    e.SetLogicState(0x04);
    server.Append(e);
    e.SetType(qvx::common::EventDataB);
    e.SetData(0x10D);
    e.SetError(2);
    e.SetTimestamp(5000);
    server.Append(e);
    LogEvent gap;
    gap.SetType(qvx::common::EventGap);
    gap.SetTimestamp(6000);
    gap.SetValidState(0x25);
    gap.SetLogicState(0x04);
    server.Append(gap);
    gap.SetData(12);
    gap.SetTimestamp(96006000);
    server.Append(gap);
    server.AppendLineState(0x25, 0x21, 96007000);
    for (int i = 0; i < characters; ++i)
        server.AppendData(i & 1, static_cast<std::uint16_t>('a' + i % 26), 96008000ull + i * 1000000ull, 0x25, 0x21);
}

// A running qvx_log, closed by the server's command at the end.
struct Viewer : ViewerProcess {
    Viewer(TestServer& s, std::vector<std::string> arguments, const std::string& geometry = "1000x600+0+0")
        : ViewerProcess(s, "qvx_log", WithGeometry(arguments, geometry))
    {
    }
    static std::vector<std::string> WithGeometry(std::vector<std::string> arguments, const std::string& geometry)
    {
        arguments.insert(arguments.begin(), {"-g", geometry});
        return arguments;
    }
    bool Start()
    {
        return server.WaitForMessage(WithCode(kOpened, Pid()), std::chrono::seconds(30)) &&
            WaitForWindow("Event Monitor");
    }
    // The view's options as it reports them now.
    std::map<std::string, std::string> Report()
    {
        const auto before = server.Messages(WithCode(kOpened, Pid())).size();
        server.SendCommand(4);
        if (!qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kOpened, Pid())).size() > before; },
                                     std::chrono::seconds(20)))
            return {};
        return Options(server.Messages(WithCode(kOpened, Pid())).back().message.GetArguments());
    }
    int Row(const std::string& key) { return std::stoi("0" + Report()[key]); }
    // Waits until the reported row passes the test; the last one reported.
    int WaitForRow(const std::string& key, const std::function<bool(int)>& test)
    {
        int row = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            row = Row(key);
            if (test(row))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return row;
    }
};

// Keys to whatever holds the keyboard now.
bool Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "50"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return qvx::testsupport::RunProgram(qvx::common::FindProgramFile("xdotool").utf8_string(), arguments).status == 0;
}

} // namespace

TEST(QvxLog, AutoFollowsTheGrowingRecordLockKeepsItsRowsAndShowsEveryKindOfRow)
{
    TestServer server;
    FillRecord(server, 40);
    Viewer view(server, {"-s", "0"});
    ASSERT_TRUE(view.Start()) << view.process->ErrorText();
    auto state = view.Report();
    EXPECT_EQ(state["-s"], "0");
    EXPECT_EQ(state["-o"], "0");
    EXPECT_FALSE(CaptureWindow(view.window, OutputPath("rows")).empty());

    // Lock: the record grows, the rows stay.
    for (int i = 0; i < 500; ++i)
        server.AppendData(0, 'z', 200000000ull + i * 1000ull);
    EXPECT_EQ(view.WaitForRow("-o", [](int) { return true; }), 0);
    ASSERT_TRUE(SendKeysTo(view.window, "End"));
    const int bottom = view.WaitForRow("-i", [](int row) { return row == 547; });
    EXPECT_EQ(bottom, 547) << "End goes to the newest row";
    const int top = view.Row("-o");
    EXPECT_GT(top, 500);

    // Auto, in a view started so: the newest row stays in view as the record grows.
    server.SendCommand(3);
    ASSERT_EQ(view.process->Wait(std::chrono::seconds(20)), 0);
    Viewer autoView(server, {"-s", "1"});
    ASSERT_TRUE(autoView.Start()) << autoView.process->ErrorText();
    // The window manager may still size the window it shows, and the page
    // with it: the page counts once the view holds the geometry it was given.
    std::map<std::string, std::string> shown;
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            shown = autoView.Report();
            return shown["-g"] == "1000x600+0+0" && std::stoi("0" + shown["-o"]) > 0;
        },
        std::chrono::seconds(60)))
        << shown["-g"];
    const int page = std::stoi(shown["-o"]);
    const int rows = static_cast<int>(server.Events().Count());
    EXPECT_GT(page, rows - 60);
    for (int i = 0; i < 20000; ++i)
        server.AppendData(1, 'y', 300000000ull + i * 1000ull);
    // The window manager may still change the page's height, so the top row
    // is checked against the record's end, not against the first page.
    const int grown = static_cast<int>(server.Events().Count());
    const int followed = autoView.WaitForRow("-o", [&](int row) { return row > grown - 60 && row < grown; });
    EXPECT_GT(followed, grown - 60) << "the last row stays at the bottom";
    EXPECT_LT(followed, grown);
    EXPECT_FALSE(CaptureWindow(autoView.window, OutputPath("auto")).empty());
}

TEST(QvxLog, SyncModeFollowsAnotherViewsPublicationAndTheServersGoto)
{
    TestServer server;
    FillRecord(server, 2000);
    Viewer view(server, {"-s", "2"});
    ASSERT_TRUE(view.Start()) << view.process->ErrorText();
    server.PublishSync(*server.Events().At(1500), qvx::app::EventNavigator::None());
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 1500; }), 1500);
    // The server's goto: the last event at or before the time + 1 ns.
    server.PublishGoto(static_cast<std::int64_t>(server.Events().At(700)->Timestamp()) - 1);
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 700; }), 700);
    server.PublishGotoRegion(server.Events().At(300)->Timestamp());
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 300; }), 300);
}

TEST(QvxLog, GotoByNumberAndTimeAndBackToTheTimeMarker)
{
    TestServer server;
    FillRecord(server, 3000);
    Viewer view(server, {"-s", "0"});
    ASSERT_TRUE(view.Start()) << view.process->ErrorText();

    ASSERT_TRUE(SendKeysTo(view.window, "ctrl+g"));
    const std::string dialog = WaitForWindowOf(view.Pid(), "Goto Dialog");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(TypeTextTo(dialog, "1234"));
    ASSERT_TRUE(SendKeysTo(dialog, "Return"));
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 1234; }), 1234);
    EXPECT_FALSE(CaptureWindow(dialog, OutputPath("goto-dialog")).empty());

    // Tab to the time field (which chooses "Time in sec") and a time: 2.096008 s
    // is character 2000 exactly (event 2008).
    ASSERT_TRUE(SendKeysTo(dialog, "Tab"));
    ASSERT_TRUE(TypeTextTo(dialog, "2.096008"));
    ASSERT_TRUE(SendKeysTo(dialog, "Return"));
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 2008; }), 2008);
    ASSERT_TRUE(SendKeysTo(dialog, "Escape"));

    // The time marker on the cursor row through the keyboard's context menu,
    // the cursor elsewhere, then "Goto time marker" (Ctrl+T).
    ASSERT_TRUE(SendKeysTo(view.window, "Menu"));
    // The menu holds the keyboard once it shows: the keys go to it, not to a window.
    ASSERT_FALSE(qvx::testing::WaitForWindowOfType(view.Pid(), "POPUP_MENU").empty()) << "the context menu";
    ASSERT_TRUE(Keys({"Down", "Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(SendKeysTo(view.window, "Home"));
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 0; }), 0);
    ASSERT_TRUE(SendKeysTo(view.window, "ctrl+t"));
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 2008; }), 2008) << "back at the marker";
    EXPECT_FALSE(CaptureWindow(view.window, OutputPath("marker")).empty());
}

// As a user's desktop starts it: under a window manager, at the position and
// size of its -g, and in auto mode over a stopped record with the newest
// event at the bottom of a full first page. Two views started at once do not
// stack on each other.
TEST(QvxLog, UnderAWindowManagerOpensWhereItsGeometrySaysWithAFullFirstPage)
{
    DesktopWindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << manager.Problem();
    TestServer server;
    FillRecord(server, 300);
    const int rows = static_cast<int>(server.Events().Count());
    Viewer first(server, {"-s", "1"}, "700x450+333+222");
    Viewer second(server, {"-s", "1"}, "600x400+40+500");
    ASSERT_TRUE(first.Start()) << first.process->ErrorText();
    ASSERT_TRUE(second.Start()) << second.process->ErrorText();
    for (Viewer* view : {&first, &second}) {
        std::map<std::string, std::string> state;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::string wanted = view == &first ? "700x450+333+222" : "600x400+40+500";
        do {
            state = view->Report();
            if (state["-g"] == wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        EXPECT_EQ(state["-g"], wanted) << "the position and size of -g";
        const int top = view->WaitForRow("-o", [&](int row) { return row > 0 && row < rows - 10; });
        EXPECT_LT(top, rows - 10) << "a full first page, the newest event at its bottom";
        EXPECT_GT(top, rows - 40);
    }
    EXPECT_FALSE(CaptureWindow(first.window, OutputPath("first-page-under-wm")).empty());
    EXPECT_FALSE(CaptureWindow(second.window, OutputPath("second-view-under-wm")).empty());
}

TEST(QvxLog, ARecordFileCutShortEndsTheRecordAndTheViewLivesOn)
{
    TestServer server;
    FillRecord(server, 5000);
    Viewer view(server, {"-s", "0"});
    ASSERT_TRUE(view.Start()) << view.process->ErrorText();
    ASSERT_TRUE(SendKeysTo(view.window, "End"));
    const int last = static_cast<int>(server.Events().Count()) - 1;
    ASSERT_EQ(view.WaitForRow("-i", [&](int row) { return row == last; }), last) << "the view read the record's end";

    // Another program cuts the record file to its first 128 events.
    const std::string file = server.Events().GetFileName().utf8_string();
    ASSERT_EQ(truncate(file.c_str(), 128 * sizeof(LogEvent)), 0);
    ASSERT_TRUE(SendKeysTo(view.window, "Home"));
    ASSERT_TRUE(SendKeysTo(view.window, "End"));
    EXPECT_TRUE(view.process->WaitForError("cut short", std::chrono::seconds(30))) << view.process->ErrorText();
    EXPECT_EQ(view.WaitForRow("-i", [](int row) { return row == 127; }), 127) << "End is the last event left";
    EXPECT_FALSE(CaptureWindow(view.window, OutputPath("cut-short")).empty());
    server.SendCommand(3);
    EXPECT_EQ(view.process->Wait(std::chrono::seconds(20)), 0) << "the view ends as asked, not by a bus error";
}
