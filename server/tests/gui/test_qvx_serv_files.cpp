// qvx_serv's record files, session, control server and the programs it
// starts, end to end: the real program on the simulated analyzer under Xvfb,
// a record file named at start-up or opened through the file chooser (one of
// another model restarts the server for it), a control client on its loopback
// port, the script editor it starts and feeds through its pipe, the autosave
// of an autostart close and the session written at the end.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/FakeProgram.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LoopbackClient.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::testing::CaptureWindow;
using qvx::testing::SendKeysTo;
using qvx::testing::WaitForWindowOf;
using qvx::testsupport::Process;
using qvx::testsupport::Sandbox;

namespace fs = std::filesystem;

namespace {

using Server = qvx::server::testing::ServerProcess;
using qvx::server::testing::Reader;
using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::kPlusAnalyzer;
using qvx::server::testing::SendMessage;
using qvx::server::testing::WaitForEditorOf;
using qvx::testsupport::ConnectToLoopback;

// A record file of the model with n events and a named region in slot 2.
std::string RecordFile(int model, int n)
{
    std::vector<LogEvent> events;
    // Event i is stamped 1000 * (i + 1), so with n = 1000 the last one carries 1000000, the value
    // the start-up test looks for. The ull suffix makes the product 64 bits wide.
    for (int i = 0; i < n; ++i)
        events.push_back(qvx::testsupport::MakeEvent(static_cast<std::uint8_t>(i % 2), 1000ull * (i + 1), 0x41));
    // The analyzer line decides whether the server opens the file: the tests pass 2 for a record
    // the simulated analyzer accepts and 1 for one it turns down as a QVX-RS485. The region line
    // fills slot 2 and leaves slot 0 undefined, which the start-up test checks as well.
    return qvx::testsupport::StandardHeader(1700000000,
                                            "analyzer:" + std::to_string(model) + "\nregion2:Frame,5000,9000,1\n") +
        qvx::testsupport::EventBytes(events);
}

TEST(QvxServFiles, AStartupRecordLoadsAndTheSessionKeepsTheViewsThatReported)
{
    Server server(kPlusAnalyzer);
    const std::string file = server.sandbox.WriteFile("trace.qvxlog", RecordFile(2, 1000));
    server.Start({file});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.process->Pid());
    // The window alone does not prove that the events are loaded, so the count is polled too. The
    // && matters: reader.events is not touched until Open has succeeded.
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open() && reader.events->Count() == 1000; }));
    EXPECT_EQ(reader.events->At(999)->Timestamp(), 1000000u);
    // Numbers start at 0, so the 1000th event has number 999.
    EXPECT_EQ(reader.events->At(999)->Number(), 999u);
    EXPECT_EQ(reader.info.Get()->GetRecordStartTime(), 1700000000u);
    EXPECT_EQ(reader.info.Get()->Region(2).Name(), "Frame") << "the region stays in its slot";
    EXPECT_FALSE(reader.info.Get()->Region(0).IsDefined());
    EXPECT_NE(qvx::testing::WindowName(server.window).find("trace"), std::string::npos)
        << qvx::testing::WindowName(server.window);
    CaptureWindow(server.window, ScreenshotPath("files-startup-record"));

    // A view reports itself on the control port.
    const int port = reader.info.Get()->SocketPort();
    ASSERT_GT(port, 0);
    const int view = ConnectToLoopback(port, reader.info.Get()->ControlToken());
    ASSERT_GE(view, 0);
    // Only a live view of this server may be kept: one that looks so in /proc.
    const qvx::testsupport::FakeProgram dump(server.sandbox.Path(""), "qvx_dump",
                                             {"-x" + std::to_string(server.process->Pid())});
    // The message carries the fake program's pid because that process looks like a view of this
    // server. The same object later supplies PidText for the search in the session, so both sides
    // use one spelling of the pid.
    const qvx::common::ControlMessage reported(1, static_cast<std::int32_t>(dump.Pid()), "qvx_dump", " -a1");
    const std::string report = reported.ToText();
    // The length is size() + 1 so that the terminating zero is sent along with the text.
    // MSG_NOSIGNAL turns a connection the server has closed into a failed assertion instead of a
    // SIGPIPE that would end the whole test program.
    ASSERT_EQ(::send(view, report.c_str(), report.size() + 1, MSG_NOSIGNAL), static_cast<ssize_t>(report.size() + 1));
    // The server handles what it reads at once: read, the report is kept.
    ASSERT_TRUE(qvx::testsupport::WaitUntilPeerRead(view));

    // The view does not answer the state request: the close waits at most 5 s.
    server.process->Signal(SIGTERM);
    // The view's socket is still open here and is closed afterwards, so the server shuts down with
    // a connected view that stays silent. The 60 s limit leaves ample room beyond the 5 s the
    // server may spend on it.
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    ::close(view);
    // The count is asserted before projects[0] is read, since an empty list would make that access
    // undefined.
    const auto projects = server.FilesEndingWith("QVX-RS232-PLUS-QVX00031.qvxprj");
    ASSERT_EQ(projects.size(), 1u);
    const std::string session = qvx::testsupport::ReadFile(projects[0]);
    EXPECT_NE(session.find("qvx_dump:" + reported.PidText()), std::string::npos) << session;
}

// A record file as the server saves it: its events numbered and counted.
std::string SavedRecordFile(int n)
{
    auto info = std::make_unique<LogInfo>();
    info->Clear();
    // The counter works on *info, so info has to be cleared first and has to outlive it. The
    // LogInfo itself does not go into the returned bytes; the header is written separately below.
    qvx::common::EventCounter counter(*info);
    std::vector<LogEvent> events;
    for (int i = 0; i < n; ++i) {
        // The value wraps at a byte: event 255 gets 0xFF and event 256 gets 0 again. The first
        // argument cycles through 0, 1 and 2.
        LogEvent e = qvx::testsupport::MakeEvent(static_cast<std::uint8_t>(i % 3), 1000ull * (i + 1),
                                                 static_cast<std::uint16_t>(i & 0xFF));
        // Counting comes before push_back because the vector takes a copy of e. In the other order
        // the saved bytes would lack the number given here.
        counter.CountEvent(e, static_cast<std::uint32_t>(i));
        events.push_back(e);
    }
    return qvx::testsupport::StandardHeader(1700000000, "analyzer:2\nhighres:1\n") +
        qvx::testsupport::EventBytes(events);
}

// The process maps the file of this inode.
bool ProcessMaps(pid_t pid, const std::string& path)
{
    struct stat info {};
    // A path that cannot be examined counts as not mapped, so a missing file makes the caller's
    // expectation fail.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // The inode is compared instead of the path, so the spelling of the name in the maps file does
    // not matter. Mappings without a file show inode 0 there.
    const std::string inode = std::to_string(info.st_ino);
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, rights, offset, device, number;
        // A maps line begins with address range, rights, offset, device and inode. Reading stops
        // at the fifth field, so spaces in the path after it do no harm.
        fields >> range >> rights >> offset >> device >> number;
        if (number == inode)
            return true;
    }
    return false;
}

TEST(QvxServFiles, ASavedRecordIsShownWhereItLiesWithoutACopy)
{
    // At 24 bytes an event this makes 7,200,000 bytes after the 3072-byte header.
    constexpr int kEvents = 300000;
    Server server(kPlusAnalyzer);
    const std::string bytes = SavedRecordFile(kEvents);
    // The path is made canonical because it is later compared as plain text with the name the
    // server publishes; a symbolic link in the temporary folder's path would make equal files look
    // different.
    const std::string file = fs::canonical(server.sandbox.WriteFile("shown.qvxlog", bytes)).string();
    server.Start({file});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.process->Pid());
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open() && reader.events->Count() == kEvents; },
                                        std::chrono::seconds(60)));
    EXPECT_EQ(reader.events->ItemFileName().utf8_string(), file);
    EXPECT_TRUE(ProcessMaps(server.process->Pid(), file)) << "the server maps the file itself";
    // Samples every 997th event up to number 299100 and compares its raw 24 bytes with the file's.
    // Event 997, for example, lies at 3072 + 24 * 997 = 27000. ASSERT ends the test at the first
    // difference instead of reporting hundreds.
    for (int i = 0; i < kEvents; i += 997)
        ASSERT_EQ(std::memcmp(reader.events->At(static_cast<std::uint32_t>(i)), bytes.data() + 3072 + 24 * i, 24), 0)
            << i;
    // The server's own record file took none of it.
    const std::string own = reader.info.Get()->GetArrayFileName().utf8_string();
    std::ifstream in(own, std::ios::binary);
    // The buffer is filled with ones so that missing data cannot pass for zeros. If the server's
    // own file does not open or is shorter than 7,200,000 bytes, the unread rest stays '\1' and
    // the check below fails.
    std::string head(24 * kEvents, '\1');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head.find_first_not_of('\0'), std::string::npos) << "events were copied into " << own;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, more than 7 MB each,
    // on a difference.
    EXPECT_TRUE(qvx::testsupport::ReadFile(file) == bytes) << "the file shown is never written";
    CaptureWindow(server.window, ScreenshotPath("files-shown-in-place"));
    reader.events.reset();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
}

TEST(QvxServFiles, ARecordOfAnotherModelIsNotOpenedAtStartUpAndTheMessageNamesIt)
{
    // The file is for model 1 while the analyzer is model 2. The server is expected to say so,
    // then carry on with an empty record instead of ending.
    Server server(kPlusAnalyzer);
    const std::string file = server.sandbox.WriteFile("rs485.qvxlog", RecordFile(1, 10));
    server.Start({file});
    const std::string message = WaitForWindowOf(server.process->Pid(), "qvx_serv");
    ASSERT_FALSE(message.empty());
    std::string box;
    // Picks the window titled exactly qvx_serv, because the Return key below must reach the
    // message box and no other window of the process. If several carry that title, the last one
    // listed is taken.
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] {
        for (const std::string& w : qvx::testing::VisibleWindowsOf(server.process->Pid()))
            if (qvx::testing::WindowName(w) == "qvx_serv")
                box = w;
        return !box.empty();
    })) << "the message box";
    CaptureWindow(box, ScreenshotPath("files-other-model"));
    // The box is answered before the main window is waited for; the record count is checked once
    // the server has gone on without the file.
    ASSERT_TRUE(SendKeysTo(box, "Return"));
    ASSERT_TRUE(server.WaitForWindow());
    Reader reader(server.process->Pid());
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.events->Count(), 0u);
    EXPECT_NE(server.process->ErrorText().find("QVX-RS485"), std::string::npos) << server.process->ErrorText();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(30)), 0);
}

TEST(QvxServFiles, AnAutostartCloseSavesTheRecordUnderTheAutosaveName)
{
    // The scenario sends 500 times on line A and then changes the lines, so the record can hold
    // more events than the 500 data events.
    Server server(std::string(kPlusAnalyzer) + "line A 115200 8N1\nrepeat 500\n  send A 55\nend\nlines 07\n");
    server.Start({"-a"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.process->Pid());
    // Waits for the counter of data events, not for the total count, because line changes are part
    // of the total and would blur the moment when the sending is done.
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] { return reader.Open() && reader.info.Get()->GetTypeCounter(LogInfo::KindDataAB) == 500; },
        std::chrono::seconds(30)));
    // The line change at the scenario's end may still come in after this.
    const std::uint32_t count = reader.events->Count();
    reader.events.reset();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    const auto saved = server.FilesEndingWith(".qvxlog");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(fs::path(saved[0]).filename().string().find("QVX00031-"), std::string::npos) << saved[0];
    const auto size = fs::file_size(saved[0]);
    // With 501 events seen, for example, the file needs at least 3072 + 24 * 501 = 15096 bytes.
    // The remainder check below catches a last event cut off in the middle, which this limit would
    // let through.
    EXPECT_GE(size, 3072u + 24u * count) << "every event the reader saw is saved";
    EXPECT_EQ((size - 3072u) % 24u, 0u) << "whole events";
}

// A script that writes its mark when the editor runs it (F5).
std::string MarkScript(const std::string& mark)
{
    // The mark's path is pasted between single quotes in the script, so it must not contain a
    // quote or a backslash.
    return "local f = io.open('" + mark + "', 'w')\nf:write('ran')\nf:close()\n";
}

// The file's existence is the signal; its content is not read. Marks are not removed between runs,
// so one mark can prove just the first run of its script, which is why the scripts get different
// marks.
bool WaitForMark(const std::string& mark)
{
    return qvx::guitest::WaitUntil([&] { return fs::exists(mark); }, std::chrono::seconds(20));
}

// Watches from outside which script the editor has loaded: F5 runs the current page, and the file
// that appears tells which page that was. The scripts therefore have to be on disk before their
// names are sent.
TEST(QvxServFiles, TheScriptEditorStartsWithTheFirstNameAndGetsTheNextThroughItsPipe)
{
    Server server(kPlusAnalyzer);
    server.Start();
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    // The names sent to the server are relative to this Templates folder, so
    // "DataView/first.qvxtml" means the file written below. The path comes from the running
    // server's info, so the reader must be open first.
    const std::string templates = reader.info.Get()->GetDataFolder().utf8_string() + "/Templates";
    const std::string marks = server.sandbox.Path("marks");
    fs::create_directories(templates + "/DataView");
    fs::create_directories(marks);
    for (const char* name : {"first", "second", "third"})
        qvx::testsupport::WriteFile(templates + "/DataView/" + name + ".qvxtml", MarkScript(marks + "/" + name));
    // The token is passed along with the port, unlike in the test of the held connections, which
    // leaves it out and sees its connections closed.
    const int client = ConnectToLoopback(reader.info.Get()->SocketPort(), reader.info.Get()->ControlToken());
    ASSERT_GE(client, 0);

    // The first name starts the editor with it.
    ASSERT_TRUE(SendMessage(client, 40, "DataView/first.qvxtml"));
    const pid_t editor = WaitForEditorOf(server.Pid());
    ASSERT_GT(editor, 0) << server.process->ErrorText();
    // The editor opens the name it is started with before its window shows.
    std::string window = WaitForWindowOf(editor, "QVX Editor");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(SendKeysTo(window, "F5"));
    ASSERT_TRUE(WaitForMark(marks + "/first")) << "the editor opened the name it was started with";

    // The next name goes through the editor's standard input: no second editor.
    // When it has come, F5 runs its page (until then the first page runs again).
    ASSERT_TRUE(SendMessage(client, 40, "DataView/second.qvxtml"));
    ASSERT_TRUE(qvx::testsupport::WaitUntilPeerRead(client));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool second = false;
    // The server having read the message does not mean the editor has shown the page, so F5 is
    // repeated, with up to 2 s for the mark after each press. A press that comes too early merely
    // rewrites the first script's mark.
    while (!second && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(SendKeysTo(window, "F5"));
        second = qvx::guitest::WaitUntil([&] { return fs::exists(marks + "/second"); }, std::chrono::seconds(2));
    }
    ASSERT_TRUE(second) << "the name came through the pipe";
    // The known editor is passed so that the search skips it; -1 after a second means that no
    // other one turned up.
    EXPECT_EQ(WaitForEditorOf(server.Pid(), editor, std::chrono::seconds(1)), -1) << "one editor only";
    CaptureWindow(window, ScreenshotPath("files-script-editor"));

    // A wait of zero merely asks for the state: -1 stands for a process that has not ended.
    EXPECT_EQ(server.process->Wait(std::chrono::milliseconds(0)), -1)
        << "the server runs: " << server.process->ErrorText();

    ::close(client);
    reader.events.reset();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    // The editor is not sent a signal of its own; it has to end because its server did. If it does
    // not, it is killed after the failure is noted, so that it does not linger into later tests.
    if (!qvx::server::testing::WaitForEnd(editor, std::chrono::seconds(20))) {
        ADD_FAILURE() << "the editor outlived its server";
        ::kill(editor, SIGKILL);
    }
}

TEST(QvxServFiles, ARecordOfAnotherModelOpenedLaterRestartsTheServerForIt)
{
    // The server starts without the file, so its own argument list cannot match the search for the
    // restarted server further down.
    Server server(kPlusAnalyzer);
    const std::string file = server.sandbox.WriteFile("rs485.qvxlog", RecordFile(1, 10));
    server.Start();
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();

    ASSERT_TRUE(SendKeysTo(server.window, "ctrl+o"));
    const std::string chooser = WaitForWindowOf(server.Pid(), "Open a record file");
    ASSERT_FALSE(chooser.empty());
    CaptureWindow(chooser, ScreenshotPath("files-chooser"));
    ASSERT_TRUE(qvx::testing::AnswerFileChooser(server.Pid(), chooser, file));
    const std::string question = WaitForWindowOf(server.Pid(), "Record file from different analyzer!");
    ASSERT_FALSE(question.empty()) << server.process->ErrorText();
    CaptureWindow(question, ScreenshotPath("files-restart-question"));
    ASSERT_TRUE(SendKeysTo(question, "Return"));

    // The new server gets the model and the file as arguments of their own.
    const pid_t restarted = qvx::server::testing::WaitForProcess([&](pid_t, const std::vector<std::string>& arguments) {
        return fs::path(arguments[0]).filename() == "qvx_serv" && arguments.size() > 1 && arguments.back() == file;
    });
    ASSERT_GT(restarted, 0) << server.process->ErrorText();
    // The program path is taken from the process itself and so is not tested; what counts is that
    // exactly "-o", the model and the file follow as three separate arguments.
    EXPECT_EQ(qvx::server::testing::ArgumentsOf(restarted),
              (std::vector<std::string>{qvx::server::testing::ArgumentsOf(restarted)[0], "-o", "QVX-RS485", file}));
    // No signal was sent, so exit status 0 shows that the first server closes by itself after
    // handing over.
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0)
        << "the first server ends: " << server.process->ErrorText();
    const std::string window = qvx::testing::WaitForMainWindowOf(restarted);
    ASSERT_FALSE(window.empty());
    Reader reader(restarted);
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open() && reader.Count() == 10; }))
        << "the restarted server shows the record";
    CaptureWindow(window, ScreenshotPath("files-restarted"));
    // server.process stands for the first server, which has already ended. The restarted one must
    // therefore be stopped through its pid and watched with WaitForEnd.
    reader.events.reset();
    ::kill(restarted, SIGTERM);
    EXPECT_TRUE(qvx::server::testing::WaitForEnd(restarted, std::chrono::seconds(60)));
}

} // namespace

// Runs a full server start and stop for each of the three ways to name the folder. What is
// expected is the same each time: a private folder inside the chosen one, leftovers cleared, and a
// message that gives the reason.
TEST(QvxServFiles, ATemporaryFolderOthersCanWriteKeepsTheRecordOnItsDiskInAFolderOfItsOwn)
{
    // -T pointing at a big scratch disk of mode 1777, TMP the same, and -T
    // naming /tmp itself: chosen as much as any other folder.
    enum class Chosen { Option, Variable, OptionTmp };
    for (const Chosen how : {Chosen::Option, Chosen::Variable, Chosen::OptionTmp}) {
        Server server(kPlusAnalyzer);
        std::string scratch = "/tmp";
        std::vector<std::string> arguments{"-T", scratch};
        // The variables are removed so that -T is the one setting naming /tmp in this pass. The
        // other two passes work in a folder inside the sandbox.
        if (how == Chosen::OptionTmp) {
            server.sandbox.UnsetEnv("TMP");
            server.sandbox.UnsetEnv("TEMP");
        } else {
            // Made canonical because this path is searched for literally in the server's message
            // and compared with the record's folder.
            scratch = fs::canonical(server.sandbox.TempDir()).string() + "/scratch";
            fs::create_directories(scratch);
            // The mode is set by chmod because a folder's creation mode is cut down by the umask,
            // which would normally remove the write right for others that this test is about.
            ASSERT_EQ(chmod(scratch.c_str(), 01777), 0);
            arguments = {"-T", scratch};
        }
        // Without arguments, TMP is what leads the server to the scratch folder in this pass.
        if (how == Chosen::Variable) {
            server.sandbox.SetEnv("TMP", scratch);
            server.sandbox.SetEnv("QVX_DEBUG_LEVEL", "2"); // the trace says it too
            arguments.clear();
        }
        struct stat shared {};
        // The mode is read back rather than assumed, since /tmp belongs to the machine and the
        // message is expected to quote its real mode.
        ASSERT_EQ(stat(scratch.c_str(), &shared), 0);
        const std::string own = scratch + "/qvx-" + std::to_string(geteuid());
        // What a crashed server left where the record goes: the start-up clears it.
        fs::create_directories(own);
        // The name holds this test program's pid, which is running, yet the file is expected to
        // vanish: a live pid alone must not protect a leftover. The ending 0a, 0b or 0c gives each
        // pass a name of its own.
        const std::string stale = own + "/qvx-log-" + std::to_string(getpid()) + ".1-00000000000000" +
            (how == Chosen::Option ? "0a" : how == Chosen::Variable ? "0b" : "0c");
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the server starts.
        std::ofstream(stale) << std::string(240, 'x');
        server.Start(arguments);
        ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
        Reader reader(server.process->Pid());
        ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open(); }, std::chrono::seconds(60)));
        EXPECT_EQ(fs::path(reader.info.Get()->GetArrayFileName().utf8_string()).parent_path().string(), own);
        EXPECT_FALSE(fs::exists(stale)) << "the clean-up looks where the record goes";
        struct stat info {};
        ASSERT_EQ(stat(own.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission and special bits. When the folder
        // was newly created above, it got the umask's mode, commonly 0755, so the server has to
        // tighten an existing folder and not just create new ones properly.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        reader.events.reset();
        server.process->Signal(SIGTERM);
        EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
        char mode[16];
        // Four octal digits, so a folder of mode 01777 appears as "1777" in the expected text.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(shared.st_mode & 07777));
        EXPECT_NE(server.process->ErrorText().find("other users can write into the folder " + scratch + " (mode " +
                                                   mode + "): the record file goes into " + own +
                                                   ", a private folder made inside it"),
                  std::string::npos)
            << server.process->ErrorText();
        // The debug level was set for this pass alone, so the trace file is looked for here and
        // not in the others.
        if (how == Chosen::Variable) {
            const auto traces = server.FilesEndingWith("bugtrace.txt");
            ASSERT_EQ(traces.size(), 1u);
            EXPECT_NE(qvx::testsupport::ReadFile(traces[0]).find("Temporary folder: other users can write into the "
                                                                 "folder " +
                                                                 scratch),
                      std::string::npos)
                << qvx::testsupport::ReadFile(traces[0]);
        }
    }
}

TEST(QvxServFiles, HeldConnectionsWithoutAHelloAreClosedAndAViewStillGetsIn)
{
    // A process of our own user that connects again and again and never says hello.
    Server server(kPlusAnalyzer);
    server.Start();
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.process->Pid());
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open(); }, std::chrono::seconds(60)));
    const int port = reader.info.Get()->SocketPort();
    ASSERT_GT(port, 0);
    std::vector<int> held;
    for (int i = 0; i < 100; ++i) {
        // Connects without a token, so no hello is sent. Failed attempts are left out, and the
        // checks below compare with the number of connections actually held.
        const int fd = ConnectToLoopback(port);
        if (fd >= 0)
            held.push_back(fd);
    }
    // Counts afresh on each call. recv returns 0 once the server has closed its end and keeps
    // doing so, so closed connections are found again next time. An open one gives -1 at once,
    // because MSG_DONTWAIT prevents blocking.
    auto closedByServer = [&held] {
        int closed = 0;
        for (int fd : held) {
            char byte;
            closed += ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
        }
        return closed;
    };
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return closedByServer() == static_cast<int>(held.size()); },
                                        std::chrono::seconds(60)))
        << closedByServer() << " of " << held.size() << " closed";
    const int view = ConnectToLoopback(port, reader.info.Get()->ControlToken());
    ASSERT_GE(view, 0);
    // The pid 0x77 needs no process behind it here, since the test checks that the report is read
    // and not that the session keeps it.
    const std::string report = qvx::common::ControlMessage(1, 0x77, "qvx_dump", " -a1").ToText();
    ASSERT_EQ(::send(view, report.c_str(), report.size() + 1, MSG_NOSIGNAL), static_cast<ssize_t>(report.size() + 1));
    EXPECT_TRUE(qvx::testsupport::WaitUntilPeerRead(view)) << "the server reads a view after them";
    // Our ends stay open until the view has been served, so the server got rid of these
    // connections without any help from the client.
    for (int fd : held)
        ::close(fd);
    ::close(view);
    reader.events.reset();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
}
