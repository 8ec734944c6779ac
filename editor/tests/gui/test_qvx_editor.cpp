// qvx_editor as the server starts it: a real process against the test server,
// names written into its standard input, its windows on the Xvfb display
// driven with xdotool as a user types.
#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

using namespace qvx::testing;
using qvx::testsupport::Process;
using qvx::testsupport::ProcessOptions;
using qvx::testsupport::ReadFile;
using qvx::testsupport::Sandbox;
using qvx::testsupport::WriteFile;

namespace {

using qvx::app::kViewClosed;
using qvx::app::kViewOpened;

std::string OutputFolder()
{
    return qvx::testsupport::TestOutputFolder() + "/qvx_editor";
}

// A running qvx_editor; the server's close command ends it at the end.
struct EditorProcess {
    TestServer& server;
    Sandbox sandbox;
    std::unique_ptr<Process> process;
    std::string window;

    EditorProcess(TestServer& s, std::vector<std::string> arguments) : server(s)
    {
        arguments.insert(arguments.begin(), {"-x", std::to_string(server.Pid()), "-g", "900x560+0+0"});
        ProcessOptions options;
        options.pipeStdout = false;
        process = std::make_unique<Process>(sandbox, "qvx_editor", arguments, options);
    }
    ~EditorProcess()
    {
        if (process && process->Wait(std::chrono::milliseconds(0)) == -1) {
            server.SendCommand(3);
            process->Wait(std::chrono::seconds(20));
        }
    }
    pid_t Pid() const { return process->Pid(); }
    bool WaitForWindow()
    {
        window = WaitForWindowOf(Pid(), "QVX Editor");
        return !window.empty();
    }
    void SendName(const std::string& name) { process->WriteStdin(name + std::string(1, '\0')); }
    // The editor reads its channel on the window's thread and opens what it
    // read there: once the pipe is empty, the page is open for the keys.
    bool TookNames() { return process->WaitForStdinRead(); }
    bool Keys(const std::string& keys) { return SendKeysTo(window, keys); }
    // Every window of the editor into the test output folder, and the screen.
    void Shots(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let a window just shown paint
        qvx::guitest::CaptureScreenTo(OutputFolder(), name + "-screen");
        int i = 0;
        for (const std::string& shown : VisibleWindowsOf(Pid())) {
            const std::string title = WindowName(shown);
            const std::string kind =
                title.find("QVX Editor") != std::string::npos ? "main" : "window" + std::to_string(i++);
            CaptureWindow(shown, OutputFolder() + "/" + name + "-" + kind + ".png");
        }
    }
};

bool WaitForFile(const std::string& path, const std::function<bool(const std::string&)>& test,
                 std::chrono::seconds timeout = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path) && test(ReadFile(path)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Presses keys until the file they make shows. A key sent while the window
// manager still handles the editor's raise (it raises itself for each name
// it takes, and a dialog's close gives the focus back) can reach no window:
// a busy machine then costs another press, not the answer. Each press here
// only runs the page again.
bool PressUntilFile(EditorProcess& editor, const std::string& keys, const std::string& path,
                    const std::function<bool(const std::string&)>& test)
{
    for (int press = 0; press < 4; ++press) {
        if (!editor.Keys(keys))
            return false;
        if (WaitForFile(path, test, std::chrono::seconds(press < 3 ? 5 : 20)))
            return true;
    }
    return false;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(QvxEditor, OpensNamesFromItsChannelEditsFindsReplacesSavesRunsAndComesBack)
{
    TestServer server;
    const std::string templates = server.Folder() + "/Templates";
    const std::string marks = server.Folder() + "/marks";
    std::filesystem::create_directories(templates + "/DataView");
    std::filesystem::create_directories(marks);
    const std::string demo = templates + "/DataView/demo.qvxtml";
    WriteFile(demo, "local greeting = 'hello'\nlocal f = io.open('" + marks + "/demo', 'w')\nf:write(greeting)\n");
    WriteFile(templates + "/DataView/loop.qvxtml", "print('looping')\nlocal f = io.open('" + marks +
                                                       "/loop', 'w')\nf:close()\nwhile true do pcall(function() end) end\n");
    WriteFile(templates + "/DataView/after.qvxtml",
              "print('still here')\nlocal f = io.open('" + marks +
                  "/after', 'w')\nf:write(tostring(io.read('l')))\n"
                  "f:close()\n");

    {
        EditorProcess editor(server, {});
        ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, editor.Pid()), std::chrono::seconds(30)))
            << editor.process->ErrorText();
        ASSERT_TRUE(editor.WaitForWindow());
        editor.SendName("DataView/demo.qvxtml");
        ASSERT_TRUE(editor.TookNames());

        // Edit: a line at the end, closing the file; save.
        ASSERT_TRUE(editor.Keys("ctrl+End"));
        ASSERT_TRUE(TypeTextTo(editor.window, "f:close()\n"));
        ASSERT_TRUE(editor.Keys("ctrl+s"));
        ASSERT_TRUE(WaitForFile(demo, [](const std::string& text) { return Contains(text, "f:close()"); }))
            << ReadFile(demo);

        // Find and replace: every "greeting" becomes "salute".
        ASSERT_TRUE(editor.Keys("ctrl+h"));
        const std::string dialog = WaitForWindowOf(editor.Pid(), "Find and Replace");
        ASSERT_FALSE(dialog.empty());
        ASSERT_TRUE(TypeTextTo(dialog, "greeting"));
        ASSERT_TRUE(SendKeysTo(dialog, "Tab"));
        ASSERT_TRUE(TypeTextTo(dialog, "salute"));
        editor.Shots("replace");
        // To "Replace All" past the four options and "Close", as the keyboard goes.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(SendKeysTo(dialog, "Tab"));
        ASSERT_TRUE(SendKeysTo(dialog, "space"));
        ASSERT_TRUE(SendKeysTo(dialog, "Escape"));
        ASSERT_TRUE(editor.Keys("ctrl+s"));
        ASSERT_TRUE(WaitForFile(demo, [](const std::string& text) {
            return Contains(text, "local salute = 'hello'") && Contains(text, "f:write(salute)") &&
                !Contains(text, "greeting");
        })) << ReadFile(demo);

        // F5 runs the page as it stands.
        ASSERT_TRUE(
            PressUntilFile(editor, "F5", marks + "/demo", [](const std::string& text) { return text == "hello"; }));

        // An endless loop ends with the budget; the editor goes on.
        editor.SendName("DataView/loop.qvxtml");
        ASSERT_TRUE(editor.TookNames());
        ASSERT_TRUE(PressUntilFile(editor, "F5", marks + "/loop", [](const std::string&) { return true; }))
            << "the loop runs";
        // The run holds the window until its budget ends; the next name is
        // taken after it, the budget's message still in the output.
        editor.SendName("DataView/after.qvxtml");
        ASSERT_TRUE(editor.TookNames());
        editor.Shots("budget");
        ASSERT_TRUE(
            PressUntilFile(editor, "F5", marks + "/after", [](const std::string& text) { return text == "nil"; }))
            << "a script reads nothing from the editor's standard input: " << ReadFile(marks + "/after");
        editor.Shots("classic");

        ASSERT_TRUE(editor.Keys("ctrl+q"));
        EXPECT_EQ(editor.process->Wait(std::chrono::seconds(20)), 0) << editor.process->ErrorText();
        EXPECT_TRUE(server.WaitForMessage(WithCode(kViewClosed, editor.Pid())));
    }
    const std::string list = ReadFile(server.Folder() + "/Defaults/editor.ini");
    EXPECT_TRUE(Contains(list, "File2=") && Contains(list, "after.qvxtml")) << list;

    // The next start shows the same pages, the last one selected, in the dark theme.
    std::filesystem::remove(marks + "/after");
    EditorProcess again(server, {"--theme=1"});
    // The pages come back before the window shows.
    ASSERT_TRUE(again.WaitForWindow()) << again.process->ErrorText();
    ASSERT_TRUE(PressUntilFile(again, "F5", marks + "/after", [](const std::string& text) { return text == "nil"; }));
    again.Shots("dark");
    server.SendCommand(3);
    EXPECT_EQ(again.process->Wait(std::chrono::seconds(20)), 0);
}

TEST(QvxEditor, ShowsTheUsageWithoutAServerProcessId)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-h"}, {"-x", "1", "-h"}}) {
        Sandbox sandbox;
        ProcessOptions options;
        options.pipeStdout = false;
        Process editor(sandbox, "qvx_editor", arguments, options);
        EXPECT_NE(editor.Wait(std::chrono::seconds(20)), -1);
        EXPECT_TRUE(Contains(editor.ErrorText(), "qvx_editor [options]")) << editor.ErrorText();
        EXPECT_TRUE(Contains(editor.ErrorText(), "Number of spaces for tab, default is 5")) << editor.ErrorText();
    }
}

namespace {

bool IsQuestion(const ReceivedMessage& m, const std::string& word)
{
    return m.message.GetCode() == qvx::app::kCloseQuestion && m.message.GetArguments() == word;
}

// The window of the unsaved-changes question (it has no title).
std::string WaitForQuestion(EditorProcess& editor)
{
    return WaitForWindowOfType(editor.Pid(), "DIALOG");
}

} // namespace

// A user types into a page; the server closes its views: the editor asks.
// "Cancel" keeps it running for the server, "Save" saves and ends it; a stop
// signal asks nothing and the next start shows the text again.
TEST(QvxEditor, TheServersCloseAsksAndAStopSignalKeepsTheTextForTheNextStart)
{
    TestServer server;
    const std::string templates = server.Folder() + "/Templates";
    std::filesystem::create_directories(templates + "/DataView");
    const std::string script = templates + "/DataView/hex-converter.qvxtml";
    WriteFile(script, "-- converter\n");
    {
        EditorProcess editor(server, {"DataView/hex-converter.qvxtml"});
        ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, editor.Pid()), std::chrono::seconds(30)))
            << editor.process->ErrorText();
        ASSERT_TRUE(editor.WaitForWindow());
        ASSERT_TRUE(editor.Keys("ctrl+End"));
        ASSERT_TRUE(TypeTextTo(editor.window, "local typed = 1\n"));

        server.SendCommand(3);
        ASSERT_TRUE(server.WaitForMessage([](const ReceivedMessage& m) { return IsQuestion(m, "asking"); }));
        std::string question = WaitForQuestion(editor);
        ASSERT_FALSE(question.empty());
        editor.Shots("server-close-question");
        ASSERT_TRUE(CloseWithKeys(editor.Pid(), question, "Escape"));
        ASSERT_TRUE(server.WaitForMessage([](const ReceivedMessage& m) { return IsQuestion(m, "kept"); }));
        EXPECT_EQ(editor.process->Wait(std::chrono::milliseconds(500)), -1) << "Cancel keeps the editor";
        EXPECT_EQ(ReadFile(script), "-- converter\n");
        editor.Shots("server-close-cancelled");

        server.SendCommand(3);
        question = WaitForQuestion(editor);
        ASSERT_FALSE(question.empty());
        // From the list past "Close without Saving" and "Cancel" to "Save".
        for (const char* key : {"Tab", "Tab", "Tab", "space"})
            ASSERT_TRUE(SendKeysTo(question, key));
        EXPECT_EQ(editor.process->Wait(std::chrono::seconds(20)), 0) << editor.process->ErrorText();
        EXPECT_EQ(ReadFile(script), "-- converter\nlocal typed = 1\n");
    }
    {
        EditorProcess editor(server, {});
        ASSERT_TRUE(editor.WaitForWindow()) << editor.process->ErrorText();
        ASSERT_TRUE(editor.Keys("ctrl+End"));
        ASSERT_TRUE(TypeTextTo(editor.window, "local lost = nil\n"));
        ASSERT_TRUE(editor.Keys("ctrl+End")); // the text is in before the signal
        editor.process->Signal(SIGTERM);
        EXPECT_EQ(editor.process->Wait(std::chrono::seconds(20)), 0) << editor.process->ErrorText();
    }
    EXPECT_EQ(ReadFile(script), "-- converter\nlocal typed = 1\n") << "nothing was saved";
    EditorProcess again(server, {});
    ASSERT_TRUE(again.WaitForWindow()) << again.process->ErrorText();
    again.Shots("recovered");
    // The page is the recovered text, modified: saving writes it.
    ASSERT_TRUE(PressUntilFile(again, "ctrl+s", script,
                               [](const std::string& text) { return Contains(text, "local lost = nil"); }))
        << ReadFile(script);
    EXPECT_EQ(ReadFile(script), "-- converter\nlocal typed = 1\nlocal lost = nil\n");
}

// The state the editor reports (message 1) names its pages below Templates;
// started with that state, the editor shows them again.
TEST(QvxEditor, ItsPagesComeBackFromTheStateItReported)
{
    TestServer server;
    const std::string templates = server.Folder() + "/Templates";
    std::filesystem::create_directories(templates + "/DataView");
    std::filesystem::create_directories(templates + "/Modules");
    WriteFile(templates + "/DataView/a b.qvxtml", "-- a\n");
    WriteFile(templates + "/Modules/c,d.qvxtml", "-- c\n");
    WriteFile(server.Folder() + "/outside.qvxtml", "-- outside\n");
    std::string state;
    {
        EditorProcess editor(server, {"DataView/a b.qvxtml"});
        ASSERT_TRUE(editor.WaitForWindow()) << editor.process->ErrorText();
        editor.SendName("Modules/c,d.qvxtml");
        ASSERT_TRUE(editor.TookNames());
        const auto before = server.Messages(WithCode(kViewOpened, editor.Pid())).size();
        server.SendCommand(4);
        for (int i = 0; i < 200 && server.Messages(WithCode(kViewOpened, editor.Pid())).size() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GT(server.Messages(WithCode(kViewOpened, editor.Pid())).size(), before) << "the report of command 4";
        state = server.Messages(WithCode(kViewOpened, editor.Pid())).back().message.GetArguments();
        EXPECT_TRUE(Contains(state, " --files=DataView/a%20b.qvxtml,Modules/c%2Cd.qvxtml")) << state;
        ASSERT_TRUE(editor.Keys("ctrl+shift+w")); // no pages: the file list is gone
        ASSERT_TRUE(editor.Keys("ctrl+q"));
        EXPECT_EQ(editor.process->Wait(std::chrono::seconds(20)), 0);
    }
    // The state as the server starts a view from it.
    std::string again;
    {
        EditorProcess editor(server, qvx::common::SplitArgumentText(state));
        ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, editor.Pid()), std::chrono::seconds(30)));
        ASSERT_TRUE(editor.WaitForWindow());
        editor.Shots("state-pages");
        again = server.Messages(WithCode(kViewOpened, editor.Pid())).front().message.GetArguments();
    }
    EXPECT_TRUE(Contains(again, " --files=DataView/a%20b.qvxtml,Modules/c%2Cd.qvxtml")) << again;
}

namespace {

// An X display of the test's own (a bare Xvfb), which the test can end as
// the end of a desktop session ends the display under the programs.
struct OwnDisplay {
    Sandbox sandbox;
    std::unique_ptr<Process> server;
    std::string name;

    OwnDisplay()
    {
        const std::string xvfb = qvx::common::FindProgramFile("Xvfb").utf8_string();
        if (xvfb.empty())
            return;
        ProcessOptions options;
        options.pipeStdin = false;
        server = std::make_unique<Process>(sandbox, xvfb,
                                           std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1024x768x24",
                                                                    "-nolisten", "tcp"},
                                           options);
        if (server->WaitForOutputLines(1, std::chrono::seconds(30)))
            name = ":" + server->Output().substr(0, server->Output().find('\n'));
    }
    // xdotool on this display.
    bool Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr)
    {
        Sandbox tool;
        tool.SetEnv("DISPLAY", name);
        const auto result = qvx::testsupport::RunProgram(tool, qvx::common::FindProgramFile("xdotool").utf8_string(),
                                                         arguments, {}, {}, std::chrono::seconds(60));
        if (output != nullptr)
            *output = result.out;
        return result.status == 0;
    }
};

} // namespace

// The desktop session ends and takes the display with it: the editor keeps
// the unsaved page for its next start before it ends.
TEST(QvxEditor, ALostDisplayKeepsTheUnsavedTextForTheNextStart)
{
    TestServer server;
    const std::string templates = server.Folder() + "/Templates";
    std::filesystem::create_directories(templates + "/DataView");
    const std::string script = templates + "/DataView/kept.qvxtml";
    WriteFile(script, "-- kept\n");
    OwnDisplay display;
    ASSERT_FALSE(display.name.empty()) << "no Xvfb of our own";
    {
        Sandbox sandbox;
        sandbox.SetEnv("DISPLAY", display.name);
        ProcessOptions options;
        options.pipeStdout = false;
        Process editor(sandbox, "qvx_editor",
                       {"-x", std::to_string(server.Pid()), "-g", "800x500+0+0", "DataView/kept.qvxtml"}, options);
        ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, editor.Pid()), std::chrono::seconds(30)))
            << editor.ErrorText();
        std::string window;
        ASSERT_TRUE(display.Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(editor.Pid()),
                                     "--name", "QVX Editor"},
                                    &window));
        window = window.substr(0, window.find('\n'));
        ASSERT_TRUE(display.Xdotool({"windowfocus", "--sync", window}));
        ASSERT_TRUE(display.Xdotool({"type", "--delay", "30", "local typed = 2"}));
        // Typed keys reach the page within a moment; the copy shows what came.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        display.server->Signal(SIGTERM);
        EXPECT_EQ(editor.Wait(std::chrono::seconds(20)), 1) << "the toolkit's end: " << editor.ErrorText();
    }
    EXPECT_EQ(ReadFile(script), "-- kept\n");
    EditorProcess again(server, {});
    ASSERT_TRUE(again.WaitForWindow()) << again.process->ErrorText();
    again.Shots("display-lost-recovered");
    ASSERT_TRUE(PressUntilFile(again, "ctrl+s", script,
                               [](const std::string& text) { return Contains(text, "local typed = 2"); }))
        << ReadFile(script);
}
