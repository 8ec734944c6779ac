// qvx_switch as the server starts it: the real program against the test server,
// its window on the Xvfb display, driven with real keys (xdotool). What it sends
// arrives as control messages; the autosave and the instance lock live in the
// test's own folders.
#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "switch/model/DefaultCircuit.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace qvx::testing;
using qvx::guitest::WaitUntil;

// What F4 sends for the factory circuit without a tapping option. The two literals join into one
// string with nothing between them.
const std::string kDefaultCommands = "3000S030AS030BS0055S1055S0022S1022S0033S1033S0000S1000S0011S1011S"
                                     "0044S1044S0066S1066S0077S1077S0029S1022S0018S1011S";

std::string Shot(const std::string& window, const std::string& name)
{
    const std::string folder = qvx::testsupport::TestOutputFolder() + "/qvx_switch";
    std::filesystem::create_directories(folder);
    return CaptureWindow(window, folder + "/" + name + ".png");
}

// The folders the editors of one test share: configuration (autosave) and runtime (lock).
struct UserFolders {
    // Must stay the first member: config and runtime are built from its path, and members are
    // initialised in the order of declaration.
    qvx::testsupport::TempFolder folder{"switch-e2e"};
    std::string config = folder.Path() + "/config";
    std::string runtime = folder.Path() + "/run";
    UserFolders()
    {
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(runtime);
        // The runtime folder is limited to its owner, mode 0700, as is required of an
        // XDG_RUNTIME_DIR.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }
    std::vector<std::pair<std::string, std::string>> Env() const
    {
        // Passing the same pair of folders to several editors is what lets them meet the same lock
        // and find the same autosave. The fixed theme keeps the captured windows alike.
        return {{"XDG_CONFIG_HOME", config}, {"XDG_RUNTIME_DIR", runtime}, {"GTK_THEME", "Adwaita"}};
    }
    // The autosave files anywhere below the configuration folder.
    std::vector<std::string> Autosaves() const
    {
        std::vector<std::string> found;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: .autosave-QVX00042.qvxdrw is found, while a name with the prefix further in is
        // not.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(config))
            if (entry.path().filename().string().rfind(".autosave-", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }
};

// Several editors can talk to one server during a test, so the messages are picked by the pid of
// the sender.
std::vector<std::string> SentBy(TestServer& server, pid_t pid)
{
    std::vector<std::string> texts;
    for (const auto& m : server.Messages(WithCode(10, pid)))
        texts.push_back(m.message.GetArguments());
    return texts;
}

TEST(QvxSwitch, F4SendsTheCompiledCircuitAndTheAutosaveBringsItBackUntitled)
{
    TestServer server;
    UserFolders folders;
    const std::string circuit = folders.folder.Write("factory.qvxdrw", std::string(qvx::app::sw::kDefaultCircuitText));
    {
        // The braces around this part end the first editor's life before the restart below, which
        // needs the lock to be free and the autosave to be written.
        ViewerProcess editor(server, "qvx_switch", {"-g", "900x600+0+0", circuit}, folders.Env());
        ASSERT_TRUE(server.WaitForMessage(WithCode(1, editor.Pid()), std::chrono::seconds(60)));
        ASSERT_TRUE(editor.WaitForWindow("Switch Editor"));
        EXPECT_NE(WindowName(editor.window).find("factory.qvxdrw"), std::string::npos) << WindowName(editor.window);
        Shot(editor.window, "e2e-default-circuit");
        ASSERT_TRUE(SendKeysTo(editor.window, "F4"));
        ASSERT_TRUE(WaitUntil([&] { return !SentBy(server, editor.Pid()).empty(); }, std::chrono::seconds(20)));
        // Comparing whole vectors checks the count as well as the text: the circuit split over two
        // messages would fail.
        EXPECT_EQ(SentBy(server, editor.Pid()), std::vector<std::string>{kDefaultCommands}) << "one message";

        // A second editor for the same analyzer is refused and writes no autosave.
        ViewerProcess second(server, "qvx_switch", {"-g", "400x300+0+0"}, folders.Env());
        const std::string box = WaitForWindowOf(second.Pid(), "qvx_switch", std::chrono::seconds(60));
        ASSERT_FALSE(box.empty());
        Shot(box, "e2e-second-instance");
        SendKeysTo(box, "Return");
        // Wait gives -1 when the process has not ended in time, so any exit status passes here.
        EXPECT_NE(second.process->Wait(std::chrono::seconds(30)), -1) << "the refused editor ended";
        // The first editor is still open at this point and has not saved either, so a file found
        // here would come from the refused one.
        EXPECT_TRUE(folders.Autosaves().empty());

        ASSERT_TRUE(SendKeysTo(editor.window, "ctrl+q"));
        EXPECT_NE(editor.process->Wait(std::chrono::seconds(30)), -1);
    }
    // Asserted, because the next line indexes the first entry. The name carries the analyzer's
    // identifier, which keeps the autosaves of different analyzers apart.
    ASSERT_EQ(folders.Autosaves().size(), 1u);
    EXPECT_NE(folders.Autosaves()[0].find(".autosave-QVX00042.qvxdrw"), std::string::npos);

    ViewerProcess again(server, "qvx_switch", {"-g", "900x600+0+0"}, folders.Env());
    ASSERT_TRUE(server.WaitForMessage(WithCode(1, again.Pid()), std::chrono::seconds(60)));
    ASSERT_TRUE(again.WaitForWindow("Switch Editor"));
    EXPECT_EQ(WindowName(again.window).find(".qvxdrw"), std::string::npos) << "an autosave is untitled";
    ASSERT_TRUE(SendKeysTo(again.window, "F4"));
    ASSERT_TRUE(WaitUntil([&] { return !SentBy(server, again.Pid()).empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(SentBy(server, again.Pid())[0], kDefaultCommands);
    Shot(again.window, "e2e-autosave-restored");
}

TEST(QvxSwitch, ACircuitFileThatIsAFifoIsRefusedAndAStopSignalEndsTheEditor)
{
    // A project's OpenViews arguments may name any path; nobody writes this FIFO.
    TestServer server;
    UserFolders folders;
    const std::string fifo = folders.folder.Path() + "/blocked.qvxdrw";
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, so an editor
    // that simply opened this path would hang before showing a window.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ViewerProcess editor(server, "qvx_switch", {"-g", "900x600+0+0", fifo}, folders.Env());
    const std::string window = WaitForWindowOf(editor.Pid(), "Switch Editor", std::chrono::seconds(60));
    // An expectation instead of an assertion, so that the signal and the clean-up below still run
    // when no window appeared.
    EXPECT_FALSE(window.empty()) << "the editor came up instead of waiting for a writer";
    if (!window.empty())
        Shot(window, "e2e-fifo-refused");
    editor.process->Signal(SIGTERM);
    const int status = editor.process->Wait(std::chrono::seconds(30));
    if (status == -1) {
        // Still in open(): a writer that comes and goes lets it out.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    EXPECT_NE(status, -1) << "SIGTERM ended the editor";
}

// The pointer into the window at (x, y), as a user who works on the canvas has it.
bool PointerInto(const std::string& window, int x, int y)
{
    const std::string xdotool = qvx::common::FindProgramFile("xdotool").utf8_string();
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    // The check for an empty path comes first, so without xdotool nothing is run and the result is
    // false. The coordinates count from the window's corner, not the screen's.
    return !xdotool.empty() &&
        qvx::testsupport::RunProgram(xdotool, {"mousemove", "--window", window, std::to_string(x), std::to_string(y)},
                                     {}, options)
            .status == 0;
}

// Splits the text into lines and each line at its commas. Empty fields in the middle are kept, so
// a,,b has three, but a trailing comma adds none: a,b, has two.
std::vector<std::vector<std::string>> Records(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        records.push_back(fields);
    }
    return records;
}

TEST(QvxSwitch, AFirstStartShowsTheFactoryCircuitSendsNothingAndTakesTheFlipKey)
{
    TestServer server;
    UserFolders folders;
    {
        // Neither a file argument nor an autosave exists in the fresh folders, which is what makes
        // this a first start.
        ViewerProcess editor(server, "qvx_switch", {"-g", "900x600+0+0"}, folders.Env());
        ASSERT_TRUE(server.WaitForMessage(WithCode(1, editor.Pid()), std::chrono::seconds(60)));
        ASSERT_TRUE(editor.WaitForWindow("Switch Editor"));
        EXPECT_EQ(WindowName(editor.window).find('*'), std::string::npos) << "not modified";
        Shot(editor.window, "e2e-first-start");
        // Select everything on the canvas and flip it with the plain H key.
        ASSERT_TRUE(PointerInto(editor.window, 600, 450));
        ASSERT_TRUE(SendKeysTo(editor.window, "ctrl+a"));
        ASSERT_TRUE(SendKeysTo(editor.window, "h"));
        ASSERT_TRUE(SendKeysTo(editor.window, "ctrl+q"));
        // The autosave is read after the process has ended, when it is completely written.
        EXPECT_NE(editor.process->Wait(std::chrono::seconds(30)), -1);
        // Asked after the exit, so the start, the flip and the quitting are all covered.
        EXPECT_TRUE(SentBy(server, editor.Pid()).empty()) << "a first start sends nothing to the analyzer";
    }
    ASSERT_EQ(folders.Autosaves().size(), 1u);
    std::ifstream in(folders.Autosaves()[0]);
    std::stringstream saved;
    saved << in.rdbuf();
    // The factory circuit, each part flipped once (the key is not also taken as the menu's).
    const auto factory = Records(std::string(qvx::app::sw::kDefaultCircuitText));
    const auto flipped = Records(saved.str());
    // The sizes are asserted before the loop because it indexes both lists with the same i; the
    // field counts are asserted inside for the same reason.
    ASSERT_EQ(flipped.size(), factory.size()) << saved.str();
    int flips = 0;
    for (std::size_t i = 0; i < factory.size(); ++i) {
        ASSERT_EQ(flipped[i].size(), factory[i].size()) << i;
        for (std::size_t f = 0; f < factory[i].size(); ++f) {
            // Field 4 of a record other than LINE is the one place where a flip may show.
            // Everything else, including every field of a LINE, must be unchanged.
            if (f != 4 || factory[i][0] == "LINE") {
                EXPECT_EQ(flipped[i][f], factory[i][f]) << "record " << i << " field " << f;
            }
        }
        // Counts the parts whose field 4 differs. A key handled twice would flip them back, leave
        // the field as it was and end with a count of 0.
        flips += factory[i][0] != "LINE" && flipped[i][4] != factory[i][4] ? 1 : 0;
    }
    EXPECT_GT(flips, 0) << saved.str();
}

// The tapping is part of the state the editor reports when the server closes
// it; started again with that state, it compiles with the same tapping.
TEST(QvxSwitch, TheTappingComesBackWithTheStateItReported)
{
    TestServer server;
    UserFolders folders;
    // Without the option the same stretch reads 0029S1022S0018S1011S, as at the end of
    // kDefaultCommands, so this text is found only when the tapping took effect.
    const std::string tapped = "0029S1029S0018S1018S"; // the factory circuit's probes in front of the outputs
    std::string state;
    {
        ViewerProcess editor(server, "qvx_switch", {"-g", "900x600+0+0", "-t", "1"}, folders.Env());
        ASSERT_TRUE(server.WaitForMessage(WithCode(1, editor.Pid()), std::chrono::seconds(60)));
        ASSERT_TRUE(editor.WaitForWindow("Switch Editor"));
        ASSERT_TRUE(SendKeysTo(editor.window, "F4"));
        ASSERT_TRUE(WaitUntil([&] { return !SentBy(server, editor.Pid()).empty(); }, std::chrono::seconds(20)));
        EXPECT_NE(SentBy(server, editor.Pid())[0].find(tapped), std::string::npos) << SentBy(server, editor.Pid())[0];
        server.SendCommand(3);
        EXPECT_NE(editor.process->Wait(std::chrono::seconds(30)), -1);
        // The editor reports with code 1 at its start and again later, so the last message is
        // taken, and only after the process has ended. It holds the state as command-line text.
        state = server.Messages(WithCode(1, editor.Pid())).back().message.GetArguments();
    }
    // The option went in as two arguments, -t and 1, and comes back joined. The leading space
    // makes sure it starts an argument of its own.
    EXPECT_NE(state.find(" -t1"), std::string::npos) << state;

    // The reported text is split back into separate arguments and used as the whole command line,
    // so the tapping can come from nowhere else in this test.
    ViewerProcess again(server, "qvx_switch", qvx::common::SplitArgumentText(state), folders.Env());
    ASSERT_TRUE(server.WaitForMessage(WithCode(1, again.Pid()), std::chrono::seconds(60)));
    ASSERT_TRUE(again.WaitForWindow("Switch Editor"));
    // The first report is checked here, before any key is sent: the restored tapping is already
    // part of the state the editor starts with.
    EXPECT_NE(server.Messages(WithCode(1, again.Pid()))[0].message.GetArguments().find(" -t1"), std::string::npos);
    ASSERT_TRUE(SendKeysTo(again.window, "F4"));
    ASSERT_TRUE(WaitUntil([&] { return !SentBy(server, again.Pid()).empty(); }, std::chrono::seconds(20)));
    EXPECT_NE(SentBy(server, again.Pid())[0].find(tapped), std::string::npos) << SentBy(server, again.Pid())[0];
    Shot(again.window, "e2e-tapping-restored");
}

TEST(QvxSwitch, TheUsageNamesTheEditorsOwnOptions)
{
    // Starting without arguments and asking for help must both print the usage and end. No test
    // server is involved.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-h"}}) {
        qvx::testsupport::Sandbox sandbox;
        qvx::testsupport::ProcessOptions options;
        options.pipeStdout = false;
        qvx::testsupport::Process editor(sandbox, "qvx_switch", arguments, options);
        EXPECT_NE(editor.Wait(std::chrono::seconds(20)), -1);
        // The usage is expected on standard error, which is why standard output is not piped. It
        // is read once the process has ended, so the text is complete.
        const std::string usage = editor.ErrorText();
        EXPECT_NE(usage.find("qvx_switch [options] [filename]"), std::string::npos) << usage;
        EXPECT_NE(usage.find("choose the language"), std::string::npos) << usage;
        EXPECT_NE(usage.find("signal tapping, 0:behind input, 1:after output"), std::string::npos) << usage;
        // These two options must not be listed in this editor's usage.
        EXPECT_EQ(usage.find("--view"), std::string::npos) << usage;
        EXPECT_EQ(usage.find("--sync"), std::string::npos) << usage;
    }
}

} // namespace
