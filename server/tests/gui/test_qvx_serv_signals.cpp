// qvx_serv under stop signals, end to end: a signal while a dialog is open
// closes in order (the dialog is ended first), a signal while an unsaved
// recording is held saves it under its autosave name and the next start says
// where, and --exit-without-saving saves nothing at all.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LoopbackClient.h"
#include "libqvxcommon/testing/Process.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

using qvx::testing::CaptureWindow;
using qvx::testing::SendKeysTo;
using qvx::testing::VisibleWindowsOf;
using qvx::testing::WaitForWindowOf;
using qvx::testing::WindowName;

namespace fs = std::filesystem;

namespace {

using Server = qvx::server::testing::ServerProcess;
using qvx::server::testing::Reader;
using qvx::server::testing::ScreenshotPath;

const char kLine[] = "device \"QVX-RS232-PLUS\" QVX00031 loaded\nline A 9600 8N1\nrepeat forever\n  send A 55\n"
                     "  wait 2ms\nend\n";

// A top-level window of the process whose title holds the text ("" when none came).
std::string WaitForTitled(pid_t pid, const std::string& text)
{
    std::string found;
    qvx::guitest::WaitUntil([&] {
        for (const std::string& w : VisibleWindowsOf(pid))
            if (WindowName(w).find(text) != std::string::npos)
                found = w;
        return !found.empty();
    }, std::chrono::seconds(60));
    return found;
}

// Whether the window manager keeps the window above the others.
bool StaysOnTop(const std::string& window)
{
    bool above = false;
    qvx::guitest::WaitUntil(
        [&] {
            qvx::testsupport::ProcessOptions options;
            options.pipeStdin = false;
            const auto result = qvx::testsupport::RunProgram(qvx::common::FindProgramFile("xprop").utf8_string(),
                                                             {"-id", window, "_NET_WM_STATE"}, {}, options);
            above = result.out.find("_NET_WM_STATE_ABOVE") != std::string::npos;
            return above;
        },
        std::chrono::seconds(10));
    return above;
}

// No sanitizer report and no abort of the C library on the way out.
void ExpectCleanEnd(Server& server, const std::string& where)
{
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << where << "\n" << server.process->ErrorText();
    const std::string errors = server.process->ErrorText();
    EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << where << "\n" << errors;
    EXPECT_EQ(errors.find("free()"), std::string::npos) << where << "\n" << errors;
}

// Records until the shared record holds some events.
void RecordSome(Server& server)
{
    Reader reader(server.Pid());
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(SendKeysTo(server.window, "r"));
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Count() >= 20; }, std::chrono::seconds(60)))
        << "the recording did not start";
}

} // namespace

TEST(QvxServSignals, AStopSignalWhileADialogIsOpenEndsTheDialogAndClosesInOrder)
{
    struct Case {
        const char* name;
        bool damagedRecord; // else: view-defaults messages from a view
        const char* dialogTitle;
    };
    const Case cases[] = {
        {"damaged-record", true, "Invalid or corrupted record file!"},
        {"view-defaults", false, "Set view settings as default"},
    };
    for (const Case& c : cases) {
        Server server(kLine);
        std::vector<std::string> arguments;
        if (c.damagedRecord)
            arguments.push_back(server.sandbox.WriteFile(
                "broken.qvxlog", qvx::testsupport::StandardHeader(1700000000, "analyzer:4\n") + std::string(240, 'x')));
        server.Start(arguments);
        int view = -1;
        if (!c.damagedRecord) {
            ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
            Reader reader(server.Pid());
            ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open(); }, std::chrono::seconds(60)));
            view = qvx::testsupport::ConnectToLoopback(reader.info.Get()->SocketPort(),
                                                       reader.info.Get()->ControlToken());
            ASSERT_GE(view, 0);
            // Enough questions to keep one open for a long time, each one
            // answered by its countdown.
            for (int i = 0; i < 60; ++i) {
                const std::string message = qvx::common::ControlMessage(3, 0x77, "qvx_dump", " -a1").ToText();
                ASSERT_EQ(::send(view, message.c_str(), message.size() + 1, MSG_NOSIGNAL),
                          static_cast<ssize_t>(message.size() + 1));
            }
        }
        const std::string dialog = WaitForTitled(server.Pid(), c.dialogTitle);
        ASSERT_FALSE(dialog.empty()) << c.name;
        CaptureWindow(dialog, ScreenshotPath(std::string("signal-during-") + c.name));
        server.process->Signal(SIGTERM);
        ExpectCleanEnd(server, c.name);
        if (view >= 0)
            ::close(view);
    }
}

TEST(QvxServSignals, AStopSignalKeepsAnUnsavedRecordingAndTheNextStartSaysWhere)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string where = "signal " + std::to_string(signal);
        Server server(kLine);
        server.Start();
        ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
        RecordSome(server);
        server.process->Signal(signal);
        ExpectCleanEnd(server, where);
        const auto saved = server.FilesEndingWith(".qvxlog");
        ASSERT_EQ(saved.size(), 1u) << where << "\n" << server.process->ErrorText();
        EXPECT_NE(fs::path(saved[0]).filename().string().find("QVX00031-"), std::string::npos) << saved[0];
        EXPECT_GT(fs::file_size(saved[0]), 3072u + 20u * 24u) << "the header and the events";
        const auto notes = server.FilesEndingWith("kept-records.txt");
        ASSERT_EQ(notes.size(), 1u) << where;

        // The next start tells where the record went, once.
        server.Start();
        const std::string box = WaitForTitled(server.Pid(), "Unsaved record kept");
        ASSERT_FALSE(box.empty()) << where << "\n" << server.process->ErrorText();
        if (signal == SIGTERM)
            CaptureWindow(box, ScreenshotPath("signal-kept-record-note"));
        const std::string told = server.process->ErrorText();
        EXPECT_NE(told.find("Its unsaved record was saved to:\n" + saved[0]), std::string::npos) << told;
        EXPECT_EQ(told.find("could not be saved"), std::string::npos) << told;
        EXPECT_TRUE(StaysOnTop(box)) << "the views brought back open under it";
        EXPECT_TRUE(server.FilesEndingWith("kept-records.txt").empty()) << "said once";
        server.process->Signal(SIGTERM);
        ExpectCleanEnd(server, where + ", second start");
        EXPECT_EQ(server.FilesEndingWith(".qvxlog").size(), 1u) << "nothing new to keep";
    }
}

TEST(QvxServSignals, AStopSignalKeepsNothingOfARecordReadFromAFile)
{
    // A valid header and a hole: millions of events that take no disk space.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* window; // shown when the signal comes
        const char* told; // on standard error
    };
    const Case cases[] = {
        {"while it loads", {}, "Open file progress", " was stopped: "},
        // A record of one megabyte: the rest of the file is left out, and the
        // part shown is still the file's.
        {"when it did not fit whole", {"--max-used-memory", "1000008"}, "qvx_serv", " does not fit into the record"},
    };
    for (const Case& c : cases) {
        Server server(kLine);
        const std::string huge = server.sandbox.WriteFile("huge.qvxlog", qvx::testsupport::StandardHeader(1700000000));
        fs::resize_file(huge, 3072 + (std::uint64_t{2} << 30));
        std::vector<std::string> arguments = c.options;
        arguments.push_back(huge);
        server.Start(arguments);
        const std::string window = WaitForTitled(server.Pid(), c.window);
        ASSERT_FALSE(window.empty()) << c.name << "\n" << server.process->ErrorText();
        qvx::guitest::WaitUntil([] { return false; }, std::chrono::seconds(1)); // its first paint
        CaptureWindow(window,
                      ScreenshotPath(std::string("signal-huge-record-") + (c.options.empty() ? "load" : "cut")));
        server.process->Signal(SIGTERM);
        ExpectCleanEnd(server, c.name);
        EXPECT_NE(server.process->ErrorText().find(huge + c.told), std::string::npos) << c.name << "\n"
                                                                                      << server.process->ErrorText();
        // The events came from that file: nothing is "kept" into the home.
        EXPECT_TRUE(server.FilesEndingWith(".qvxlog").empty()) << c.name;
        EXPECT_TRUE(server.FilesEndingWith("kept-records.txt").empty()) << c.name;
    }
}

TEST(QvxServSignals, ExitWithoutSavingSavesNeitherTheRecordNorTheSession)
{
    Server server(kLine);
    server.Start({"--exit-without-saving"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    RecordSome(server);
    const auto projectsBefore = server.FilesEndingWith(".qvxprj");
    server.process->Signal(SIGTERM);
    ExpectCleanEnd(server, "--exit-without-saving");
    EXPECT_TRUE(server.FilesEndingWith(".qvxlog").empty());
    EXPECT_TRUE(server.FilesEndingWith("kept-records.txt").empty());
    EXPECT_EQ(server.FilesEndingWith(".qvxprj"), projectsBefore) << "no session was written";
    for (const auto& entry : fs::directory_iterator(server.sandbox.TempDir()))
        ADD_FAILURE() << "left in the temporary folder: " << entry.path();
}
