// qvx_serv as a user runs it: the real program on the simulated analyzer, its
// windows on the Xvfb display, driven with keys through xdotool; a reader in
// this process checks what it published.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include <unistd.h>

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::testing::CaptureWindow;
using qvx::testing::CloseWithKeys;
using qvx::testing::SendKeysTo;
using qvx::testing::VisibleWindowsOf;
using qvx::testing::WaitForWindowOf;
using qvx::testsupport::Process;
using qvx::testsupport::Sandbox;

namespace {

using qvx::server::testing::Detached;
using qvx::server::testing::Joined;
using qvx::server::testing::Reader;
using qvx::server::testing::ScreenshotPath;

// A server started at once with its arguments.
struct StartedServer : qvx::server::testing::ServerProcess {
    // The program runs as soon as the object exists, so nothing in the sandbox can be changed
    // beforehand. A test that sets environment variables takes ServerProcess and calls Start
    // itself, as the one for the stop signals does.
    explicit StartedServer(const std::string& scenario, const std::vector<std::string>& arguments = {})
        : ServerProcess(scenario)
    {
        Start(arguments);
    }
};

bool SharedObjectExists(const wxString& name)
{
    // Linux shows POSIX shared memory objects as files in /dev/shm, so their names can be checked
    // without opening them.
    return std::filesystem::exists("/dev/shm/" + name.utf8_string());
}

// The record files left in the sandbox's temporary folder.
std::vector<std::string> RecordFilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    return files;
}

// Where `command` first appears in the log at or after `from`; npos when not.
std::size_t Find(const std::vector<std::string>& log, const std::string& command, std::size_t from = 0)
{
    // Calls are chained to check an order, each starting at the result of the one before. A
    // command not found gives npos; starting from npos the loop doesn't run and gives npos again,
    // so one missing link makes the last check fail as well.
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i] == command)
            return i;
    return std::string::npos;
}

// The count once it has stopped growing (the recording stopped).
std::uint32_t CountWhenSettled(const Reader& reader)
{
    std::uint32_t last = reader.Count();
    // Looks every 200 ms until two counts in a row are equal, for 20 seconds at most. If the count
    // is still growing then, the last one seen is returned.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::uint32_t now = reader.Count();
        if (now == last)
            break;
        last = now;
    }
    return last;
}

constexpr int kPairs = 60000; // 120,000 characters: the A+B count passes one index step

std::string CountingScenario()
{
    // The repeat has an end, unlike in the other recording scenarios, so the exact counts are
    // known. The lines change from 05 to 07 after the data, which gives a line state event behind
    // the last character.
    return "device \"QVX-RS232-PLUS\" QVX00007 loaded\n"
           "line A 115200 8N1\nline B 115200 8N1\n"
           "valid 0F\nlines 05\n"
           "repeat " +
        std::to_string(kPairs) +
        "\n  send A 55\n  send B AA\nend\n"
        "lines 07\n";
}

class QvxServ : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made once before the first test, as the folder for this suite's output.
        std::filesystem::create_directories(qvx::testsupport::TestOutputFolder() + "/qvx_serv");
    }
};

TEST_F(QvxServ, AutostartRecordsWhatAReaderCountsAndASignalClosesItCleanly)
{
    StartedServer server(CountingScenario(), {"-a"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    // The window appears independently of the recording, so the start command is awaited
    // separately.
    ASSERT_TRUE(server.WaitForCommand("5w")) << "autostart asks the analyzer to record";

    Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    // 60,000 characters on each of the two lines: 120,000.
    const std::uint32_t expected = 2 * kPairs;
    // Every character and at least the line state at the end.
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            // The total must match exactly, so a lost or doubled character keeps the wait from
            // ending well. The line state is asked for too, because it comes after the data and
            // the loop below should see it.
            return reader.info.Get()->GetTypeCounter(LogInfo::KindDataAB) == static_cast<std::int32_t>(expected) &&
                reader.info.Get()->GetTypeCounter(LogInfo::KindLineState) > 0;
        },
        std::chrono::seconds(60)))
        << reader.info.Get()->GetTypeCounter(LogInfo::KindDataAB);
    CaptureWindow(server.window, ScreenshotPath("autostart-recording"));

    // Numbers, counts and the index as the server gave them.
    const LogInfo& info = *reader.info.Get();
    // Running counts of A, B, A and B together, and line states, in this order. The first two are
    // reached with the event's type as the index.
    std::uint32_t counts[4] = {0, 0, 0, 0};
    std::uint32_t firstAtStep = 0;
    // Read once, so the loop has a fixed end even if the server adds another event meanwhile.
    const std::uint32_t n = reader.Count();
    for (std::uint32_t i = 0; i < n; ++i) {
        const LogEvent& e = *reader.events->At(i);
        ASSERT_EQ(e.Number(), i);
        if (e.Type() == qvx::common::EventDataA || e.Type() == qvx::common::EventDataB) {
            // The scenario sends 55 on A and AA on B, so a mix-up of the two lines shows in the
            // data.
            ASSERT_EQ(e.Data(), e.Type() == qvx::common::EventDataA ? 0x55 : 0xAA) << i;
            // Compared before the counts go up: an event's index is the number of events of its
            // kind before it, so the first character has 0 and the last 119,999.
            ASSERT_EQ(e.ViewIndex(0), counts[2]) << i;
            ASSERT_EQ(e.ViewIndex(1), counts[e.Type()]) << i;
            // True for one event, the character with 100,000 others before it, because the shared
            // count goes up right afterwards. Its number is what the index entry must hold.
            if (counts[2] == LogInfo::DataIndexStep)
                firstAtStep = i;
            ++counts[e.Type()];
            ++counts[2];
        } else if (e.Type() == qvx::common::EventLineState) {
            ASSERT_EQ(e.ViewIndex(1), counts[3]) << i;
            ++counts[3];
        }
    }
    EXPECT_EQ(counts[0], static_cast<std::uint32_t>(kPairs));
    EXPECT_EQ(counts[1], static_cast<std::uint32_t>(kPairs));
    EXPECT_EQ(info.GetTypeCounter(LogInfo::KindDataA), kPairs);
    EXPECT_EQ(info.GetTypeCounter(LogInfo::KindLineState), static_cast<std::int32_t>(counts[3]));
    EXPECT_EQ(info.DataIndexEntry(LogInfo::DataIndexStep, 2), firstAtStep)
        << "the first event whose A+B count reached 100,000";
    EXPECT_EQ(info.DataIndexEntry(LogInfo::DataIndexStep, 0), 0u) << "60,000 on A reach no step";
    EXPECT_EQ(info.DataIndexEntry(0, 2), 0u);

    // The block's name and the record file's path are taken while the server still runs, for the
    // checks after its end.
    const wxString infoName = qvx::ipc::InfoBlockName(server.Pid());
    const std::string recordFile = info.GetArrayFileName().utf8_string();
    EXPECT_TRUE(std::filesystem::exists(recordFile));
    // The reader lets go of the record's events before the server is told to end.
    reader.events.reset();

    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0) << server.process->ErrorText();
    const std::vector<std::string> log = server.sandbox.Commands();
    // From here on each search starts where the last one ended: set-up, start, stop, shutdown
    // mode. The same commands in another order would fail.
    const std::size_t stream = Find(log, "28BFH");
    ASSERT_NE(stream, std::string::npos) << Joined(log);
    EXPECT_NE(Find(log, "ffk", stream), std::string::npos) << "the whole set-up after 28BFH: " << Joined(log);
    const std::size_t start = Find(log, "5w", stream);
    const std::size_t stop = Find(log, "6w", start);
    ASSERT_NE(stop, std::string::npos) << Joined(log);
    EXPECT_NE(Find(log, "02w", stop), std::string::npos) << "the shutdown mode after the stop: " << Joined(log);
    EXPECT_FALSE(SharedObjectExists(infoName)) << "the information block's name goes";
    EXPECT_FALSE(std::filesystem::exists(recordFile)) << "the record file goes";
}

TEST_F(QvxServ, ARecordFileCutShortStopsTheRecordingAndTheServerLivesOn)
{
    // A character every 500 microseconds without end, so the recording is still writing when its
    // file is cut.
    StartedServer server("clock realtime\ndevice \"QVX-RS232\" QVX00012 loaded\nline A 115200 8N1\n"
                         "repeat forever\n  send A 55\n  wait 500us\nend\n",
                         {"-a"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    ASSERT_TRUE(server.WaitForCommand("5w"));
    Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    // Well beyond the 128 events that the cut leaves, so the cut really takes stored events away.
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Count() > 3000; }, std::chrono::seconds(60)));

    // Another program cuts the record file to its first 128 events.
    const std::string recordFile = reader.info.Get()->GetArrayFileName().utf8_string();
    // The length is a multiple of the event size, so the file ends on a whole event and the reader
    // can be expected to count exactly 128.
    ASSERT_EQ(truncate(recordFile.c_str(), 128 * sizeof(LogEvent)), 0);
    const std::string box = WaitForWindowOf(server.Pid(), "Record file full", std::chrono::seconds(60));
    ASSERT_FALSE(box.empty()) << "the server says that the recording stopped";
    CaptureWindow(box, ScreenshotPath("record-cut-short"));
    EXPECT_TRUE(server.WaitForCommand("6w")) << "the analyzer was stopped";
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] {
            // Called for its effect, the result is not used. Without the poll the count read next
            // could stay at the old value.
            reader.events->HasNewItems(); // a reader's poll notices the cut
            return reader.Count() == 128;
        },
                                        std::chrono::seconds(30)))
        << "a reader ends the record with what is left: " << reader.Count();
    // Signal 0 delivers nothing; kill just reports whether the process exists.
    EXPECT_EQ(kill(server.Pid(), 0), 0) << "the server lives";
    // The message box is closed before the window is captured and the server is told to end.
    ASSERT_TRUE(SendKeysTo(box, "Return"));
    CaptureWindow(server.window, ScreenshotPath("record-cut-short-window"));
    reader.events.reset();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0) << server.process->ErrorText();
}

TEST_F(QvxServ, EachStopSignalTakesTheCloseAndRemovesWhatTheServerMade)
{
    // SIGTERM is left out here, as several other tests end their servers with it and check the
    // exit status.
    for (const int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // Not a StartedServer, because TMPDIR has to be set before the program starts.
        qvx::server::testing::ServerProcess server("device \"QVX-RS232\" QVX00008 loaded\n");
        // The toolkit's temporary folder (TMPDIR) is not the tool chain's
        // (TMP): the record file must be where the clean-up looks.
        const std::string toolkitTemp = server.sandbox.HomeDir() + "/toolkit-tmp";
        std::filesystem::create_directories(toolkitTemp);
        server.sandbox.SetEnv("TMPDIR", toolkitTemp);
        server.Start();
        ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
        // Waits until the analyzer is being set up, so the signal meets a server that has
        // something to take down.
        ASSERT_TRUE(server.WaitForCommand("28BFH"));
        const wxString infoName = qvx::ipc::InfoBlockName(server.Pid());
        // Checked before the signal as well; otherwise the check after it would also pass for a
        // block that was never there.
        ASSERT_TRUE(SharedObjectExists(infoName));
        {
            // The braces end the reader before the signal is sent, so it holds nothing of the
            // server's during the close.
            Reader reader(server.Pid());
            ASSERT_TRUE(reader.Open());
            EXPECT_EQ(std::filesystem::path(reader.info.Get()->GetArrayFileName().utf8_string()).parent_path(),
                      std::filesystem::path(server.sandbox.TempDir()));
        }
        server.process->Signal(sig);
        EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0) << server.process->ErrorText();
        EXPECT_FALSE(SharedObjectExists(infoName));
        EXPECT_TRUE(RecordFilesIn(server.sandbox.TempDir()).empty());
        // The close sends the stop command even though this test starts no recording.
        EXPECT_NE(Find(server.sandbox.Commands(), "6w"), std::string::npos);
    }
}

TEST_F(QvxServ, RecordButtonsByKeyStartPauseContinueStopAndANewRecordAsks)
{
    StartedServer server("device \"QVX-RS232-PLUS\" QVX00009 loaded\nline A 115200 8N1\nrepeat forever\n  send A 31\n"
                         "  wait 1ms\nend\n");
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    ASSERT_TRUE(server.WaitForCommand("28BFH"));
    CaptureWindow(server.window, ScreenshotPath("stopped"));

    ASSERT_TRUE(SendKeysTo(server.window, "r"));
    // The number tells which occurrence to wait for; further down, 2 asks for a second 5w, as the
    // first is still in the log.
    ASSERT_TRUE(server.WaitForCommand("5w", 1));
    Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Count() > 10; }, std::chrono::seconds(20)));
    ASSERT_TRUE(SendKeysTo(server.window, "p"));
    ASSERT_TRUE(server.WaitForCommand("7w", 1));
    // Paused: nothing more is stored.
    const std::uint32_t paused = CountWhenSettled(reader);
    // The scenario sends a character every millisecond, so without the pause some 300 more would
    // come in during this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(reader.Count(), paused);
    CaptureWindow(server.window, ScreenshotPath("paused"));
    ASSERT_TRUE(SendKeysTo(server.window, "r")) << "Start continues";
    ASSERT_TRUE(server.WaitForCommand("5w", 2));
    // More events than at the pause means that the same record was continued; a new one would have
    // started counting from zero.
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Count() > paused; }, std::chrono::seconds(20)))
        << "the record goes on after the pause";
    ASSERT_TRUE(SendKeysTo(server.window, "s"));
    ASSERT_TRUE(server.WaitForCommand("6w", 1));
    // What was under way when the stop went out still comes in, up to the
    // analyzer's stop marker.
    const std::uint32_t kept = CountWhenSettled(reader);

    // A new record with unsaved events asks first; Cancel sends nothing.
    const auto commandsBefore = server.sandbox.Commands().size();
    ASSERT_TRUE(SendKeysTo(server.window, "r"));
    const std::string veto = WaitForWindowOf(server.Pid(), "You have unsaved data!");
    ASSERT_FALSE(veto.empty());
    CaptureWindow(veto, ScreenshotPath("unsaved-data"));
    ASSERT_TRUE(CloseWithKeys(server.Pid(), veto, "Escape"));
    // That something does not happen can't be waited for, so a late command gets 200 ms to show up
    // in the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.sandbox.Commands().size(), commandsBefore) << Joined(server.sandbox.Commands());
    EXPECT_EQ(reader.Count(), kept) << "the record stays";
    reader.events.reset();

    // Quitting with unsaved events asks too; Cancel keeps the window, a stop
    // signal then closes without asking.
    ASSERT_TRUE(SendKeysTo(server.window, "ctrl+q"));
    const std::string quit = WaitForWindowOf(server.Pid(), "You have unsaved data!");
    ASSERT_FALSE(quit.empty());
    ASSERT_TRUE(CloseWithKeys(server.Pid(), quit, "Escape"));
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0) << server.process->ErrorText();
    const std::vector<std::string> log = server.sandbox.Commands();
    const std::size_t start = Find(log, "5w");
    const std::size_t pause = Find(log, "7w", start);
    // Starts at the pause; a search from the beginning would find the first 5w again and prove no
    // continuation.
    const std::size_t resume = Find(log, "5w", pause);
    const std::size_t stop = Find(log, "6w", resume);
    EXPECT_NE(stop, std::string::npos) << Joined(log);
    EXPECT_NE(Find(log, "02w", stop), std::string::npos) << Joined(log);
}

TEST_F(QvxServ, CommandLineErrorsEndWithStatusOneAndHelpWithZero)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        // A part of the text expected in the output, looked for and not compared as a whole.
        const char* says;
    };
    // -r gets one number beyond its range and one word that is no number, as the two are answered
    // with different texts. Two projects at once are refused like a wrong option.
    const Case cases[] = {
        {{"-h"}, 0, "qvx_serv [options]"},
        {{"--no-such-option"}, 1, "no-such-option"},
        {{"-r", "101"}, 1, "0...100"},
        {{"-r", "x"}, 1, "qvx_serv [options]"},
        {{"one.qvxprj", "two.qvxprj"}, 1, "qvx_serv [options]"},
        {{"--max-used-memory", "-5"}, 1, "max-used-memory"},
    };
    for (const bool display : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.arguments.front() + (display ? " on the display" : " without a display"));
            // A new sandbox for each run, so the removed display variables don't carry over to the
            // next case.
            Sandbox sandbox;
            if (!display) { // options are answered before the toolkit needs a display
                sandbox.UnsetEnv("DISPLAY");
                sandbox.UnsetEnv("WAYLAND_DISPLAY");
            }
            const auto result =
                qvx::testsupport::RunProgram(sandbox, "qvx_serv", c.arguments, {}, {}, std::chrono::seconds(60));
            EXPECT_EQ(result.status, c.status) << result.err;
            // Help is an answer and goes to standard output, errors go to standard error; the
            // status picks the stream to search.
            EXPECT_NE((c.status == 0 ? result.out : result.err).find(c.says), std::string::npos)
                << result.out << result.err;
        }
    }
}

TEST_F(QvxServ, AMemoryLimitThatLeavesNoRoomIsAClearErrorAndLeavesNothing)
{
    StartedServer server("device \"QVX-RS232\" QVX00010 loaded\n", {"--max-used-memory", "10"});
    const std::string box = WaitForWindowOf(server.Pid(), "Error");
    ASSERT_FALSE(box.empty()) << server.process->ErrorText();
    CaptureWindow(box, ScreenshotPath("no-room-error"));
    // Looked up while the box is still open, so the server has given up its information block, or
    // not made one, before the user answers.
    EXPECT_FALSE(SharedObjectExists(qvx::ipc::InfoBlockName(server.Pid())));
    ASSERT_TRUE(SendKeysTo(box, "Return"));
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 1);
    // The reason is also written to standard error, so a start from a shell shows it after the box
    // is gone.
    EXPECT_NE(server.process->ErrorText().find("no room"), std::string::npos) << server.process->ErrorText();
    EXPECT_TRUE(RecordFilesIn(server.sandbox.TempDir()).empty());
}

TEST_F(QvxServ, TwoAnalyzersAskThroughTheBootDialogAndItsCloseEndsTheServer)
{
    StartedServer server("device \"QVX-RS232\" QVX00011 loaded\ndevice \"QVX-RS485\" QVX00012 loaded\n");
    const std::string boot = WaitForWindowOf(server.Pid(), "Welcome");
    ASSERT_FALSE(boot.empty()) << server.process->ErrorText();
    CaptureWindow(boot, ScreenshotPath("boot-dialog"));
    // Closing the dialog without choosing an analyzer is a normal end, hence status 0 below and
    // not the 1 of a failed start.
    ASSERT_TRUE(SendKeysTo(boot, "Escape"));
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0);
    EXPECT_FALSE(SharedObjectExists(qvx::ipc::InfoBlockName(server.Pid())));
    // Here npos is the good result: the set-up command must not be in the log.
    EXPECT_EQ(Find(server.sandbox.Commands(), "28BFH"), std::string::npos) << "no analyzer was set up";
}

TEST_F(QvxServ, TheLedTesterAttachesToARecordingServer)
{
    // The lines switch between 05 and 0A every 50 ms, so the tester has changing states to show
    // while the server records.
    StartedServer server(
        "device \"QVX-RS232-PLUS\" QVX00013 loaded\nvalid 0F\nrepeat forever\n  lines 05\n  wait 50ms\n"
        "  lines 0A\n  wait 50ms\nend\n",
        {"-a"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    ASSERT_TRUE(server.WaitForCommand("5w"));
    // The view has a sandbox of its own and is given the server's process id to find it.
    Sandbox viewerBox;
    Process viewer(viewerBox, "qvx_check", {"-x", std::to_string(server.Pid())}, Detached());
    const std::string led = WaitForWindowOf(viewer.Pid(), "Led Tester");
    ASSERT_FALSE(led.empty()) << viewer.ErrorText();
    // Gives the view time to show some line states before the picture, and time to fail before the
    // check that it still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CaptureWindow(led, ScreenshotPath("qvx_check-attached"));
    CaptureWindow(server.window, ScreenshotPath("qvx_check-server"));
    // A wait of no length is a poll: -1 means that the process has not ended.
    EXPECT_EQ(viewer.Wait(std::chrono::milliseconds(0)), -1) << "the view runs: " << viewer.ErrorText();
    // The view goes first, so it isn't attached any more when the server closes. Its status is not
    // checked; the server's must be 0.
    viewer.Signal(SIGTERM);
    viewer.Wait(std::chrono::seconds(20));
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0);
}

} // namespace
