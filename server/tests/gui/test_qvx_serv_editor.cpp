// The script editor with unsaved text while the server closes its views:
// the real qvx_serv and qvx_editor under openbox, driven by keys as a user
// drives them. The server's close asks the editor's question and waits for
// the answer; "Cancel" keeps the editor as the server's editor.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/LoopbackClient.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using qvx::testing::CaptureWindow;
using qvx::testing::SendKeysTo;
using qvx::testing::TypeTextTo;
using qvx::testing::WaitForWindowOf;
using qvx::testing::WaitForWindowOfType;

namespace fs = std::filesystem;

// A namespace of its own: the test programs compile their files in batches.
namespace editor_close {

using Server = qvx::server::testing::ServerProcess;
using qvx::server::testing::Reader;
using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::kPlusAnalyzer;
using qvx::server::testing::SendMessage;
using qvx::server::testing::WaitForEditorOf;

// View > "Close all views" with the keyboard: the item above the menu's last.
bool CloseAllViews(const std::string& server)
{
    for (const char* key : {"alt+v", "End", "Up", "Return"})
        if (!SendKeysTo(server, key))
            return false;
    return true;
}

bool StillRuns(pid_t pid)
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return !qvx::server::testing::ArgumentsOf(pid).empty();
}

void ScreenShot(const std::string& name)
{
    qvx::guitest::CaptureScreenTo(qvx::testsupport::TestOutputFolder() + "/qvx_serv", name);
}

// The server's editor with a script of the data folder open and a line typed
// into it (not saved).
struct EditedScript {
    std::string path;
    pid_t editor = -1;
    std::string window;
};

EditedScript OpenAndTypeInto(Server& server, Reader& reader, const std::string& name)
{
    EditedScript edited;
    const std::string templates = reader.info.Get()->GetDataFolder().utf8_string() + "/Templates";
    fs::create_directories(templates + "/DataView");
    edited.path = templates + "/DataView/" + name;
    qvx::testsupport::WriteFile(edited.path, "-- converter\n");
    const int client =
        qvx::testsupport::ConnectToLoopback(reader.info.Get()->SocketPort(), reader.info.Get()->ControlToken());
    if (client < 0 || !SendMessage(client, 40, "DataView/" + name))
        return edited;
    edited.editor = WaitForEditorOf(server.Pid());
    ::close(client);
    if (edited.editor > 0)
        edited.window = WaitForWindowOf(edited.editor, "QVX Editor");
    if (!edited.window.empty() &&
        !(SendKeysTo(edited.window, "ctrl+End") && TypeTextTo(edited.window, "local typed = 1\n")))
        edited.window.clear();
    return edited;
}

} // namespace editor_close

using namespace editor_close;

TEST(QvxServEditor, ClosingTheViewsWaitsForTheEditorsAnswerAndCancelKeepsIt)
{
    Server server(kPlusAnalyzer);
    server.Start();
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    const std::string templates = reader.info.Get()->GetDataFolder().utf8_string() + "/Templates";
    fs::create_directories(templates + "/DataView");
    const std::string script = templates + "/DataView/hex-converter.qvxtml";
    qvx::testsupport::WriteFile(script, "-- converter\n");
    qvx::testsupport::WriteFile(templates + "/DataView/other.qvxtml", "-- other\n");
    int client = qvx::testsupport::ConnectToLoopback(reader.info.Get()->SocketPort(), reader.info.Get()->ControlToken());
    ASSERT_GE(client, 0);

    ASSERT_TRUE(SendMessage(client, 40, "DataView/hex-converter.qvxtml"));
    const pid_t editor = WaitForEditorOf(server.Pid());
    ASSERT_GT(editor, 0) << server.process->ErrorText();
    const std::string window = WaitForWindowOf(editor, "QVX Editor");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(SendKeysTo(window, "ctrl+End"));
    ASSERT_TRUE(TypeTextTo(window, "local typed = 1\n"));

    // "Close all views": the editor asks; Cancel keeps it, and it stays the
    // server's editor (the next script goes to it, no second one starts).
    ASSERT_TRUE(CloseAllViews(server.window));
    std::string question = WaitForWindowOfType(editor, "DIALOG");
    ASSERT_FALSE(question.empty()) << "the editor asks";
    ScreenShot("editor-question-close-all-views");
    CaptureWindow(question, ScreenshotPath("editor-question"));
    ASSERT_TRUE(qvx::testing::CloseWithKeys(editor, question, "Escape"));
    EXPECT_TRUE(StillRuns(editor)) << "Cancel keeps the editor";

    // A new project closes the views as the quit does: the same question.
    ASSERT_TRUE(SendKeysTo(server.window, "ctrl+shift+n"));
    question = WaitForWindowOfType(editor, "DIALOG");
    ASSERT_FALSE(question.empty()) << "the editor asks for the new project";
    ASSERT_TRUE(qvx::testing::CloseWithKeys(editor, question, "Escape"));
    EXPECT_TRUE(StillRuns(editor)) << "Cancel keeps the editor";
    ASSERT_TRUE(SendMessage(client, 40, "DataView/other.qvxtml"));
    EXPECT_EQ(WaitForEditorOf(server.Pid(), editor, std::chrono::seconds(3)), -1) << "one editor only";
    EXPECT_EQ(qvx::testsupport::ReadFile(script), "-- converter\n");

    // Quit: the server waits for the answer; "Save" saves and ends the editor.
    ::close(client);
    ASSERT_TRUE(SendKeysTo(server.window, "ctrl+q"));
    question = WaitForWindowOfType(editor, "DIALOG");
    ASSERT_FALSE(question.empty()) << "the editor asks again";
    // Longer than a view that does not answer is waited for.
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(7)), -1) << "the server waits for the answer";
    ScreenShot("editor-question-quit");
    for (const char* key : {"Tab", "Tab", "Tab", "space"}) // from the list to "Save"
        ASSERT_TRUE(SendKeysTo(question, key));
    EXPECT_TRUE(qvx::server::testing::WaitForEnd(editor, std::chrono::seconds(20)));
    reader.events.reset();
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    EXPECT_EQ(qvx::testsupport::ReadFile(script), "-- converter\nlocal typed = 1\n");
}

TEST(QvxServEditor, AStopSignalEndsTheServerWhileTheEditorAsks)
{
    Server server(kPlusAnalyzer);
    server.Start();
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    const EditedScript edited = OpenAndTypeInto(server, reader, "stopped.qvxtml");
    ASSERT_FALSE(edited.window.empty()) << server.process->ErrorText();

    // The editor's question is open (nobody at the screen answers it) when
    // the stop comes: the server waits for its views as long as for any
    // view that does not answer, and ends.
    ASSERT_TRUE(CloseAllViews(server.window));
    const std::string question = WaitForWindowOfType(edited.editor, "DIALOG");
    ASSERT_FALSE(question.empty()) << "the editor asks";
    server.process->Signal(SIGTERM);
    const int status = server.process->Wait(std::chrono::seconds(20));
    ScreenShot("editor-question-after-server-stop");
    EXPECT_NE(status, -1) << "the server ends while the editor asks";

    // The editor keeps its text and its question.
    EXPECT_TRUE(StillRuns(edited.editor)) << "the editor still runs";
    const auto shown = qvx::testing::VisibleWindowsOf(edited.editor);
    EXPECT_NE(std::find(shown.begin(), shown.end(), question), shown.end()) << "the question stays";
    EXPECT_NE(std::find(shown.begin(), shown.end(), edited.window), shown.end()) << "the script's window stays";
    EXPECT_EQ(qvx::testsupport::ReadFile(edited.path), "-- converter\n") << "nothing was answered";
    ::kill(edited.editor, SIGKILL);
}
