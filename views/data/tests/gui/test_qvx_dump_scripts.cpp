// qvx_dump's user script end to end: the real program started against the test
// server, driven with keys through xdotool. Its debug output window, the error
// button of a failing run and the reload of a corrected file, seen in screenshots
// and in the state the view reports.
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace qvx::testing;

namespace {

using qvx::app::kViewOpened;
using qvx::dataviewtest::WindowShot;
using qvx::dataviewtest::WriteScript;

// The arguments of the view's newest state report.
std::string ReportedArguments(TestServer& server, pid_t pid)
{
    const std::size_t before = server.Messages(WithCode(kViewOpened, pid)).size();
    server.SendCommand(4);
    qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kViewOpened, pid)).size() > before; },
                            std::chrono::seconds(20));
    return server.Messages(WithCode(kViewOpened, pid)).back().message.GetArguments();
}

// What the script wrote to its trace file (scripts may write files; the test reads
// the runs from there).
std::string Trace(TestServer& server)
{
    std::ifstream in(server.Folder() + "/trace.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitForTrace(TestServer& server, const std::string& part)
{
    return qvx::guitest::WaitUntil([&] { return Trace(server).find(part) != std::string::npos; },
                                   std::chrono::seconds(30));
}

// The cursor that the newest trace line with the word ("cursor ") names,
// or -1 before any.
int LastTracedCursor(TestServer& server, const std::string& word)
{
    const std::string trace = Trace(server);
    const std::size_t at = trace.rfind(word);
    return at == std::string::npos ? -1 : std::atoi(trace.c_str() + at + word.size());
}

// Moves the cursor with the arrow keys, one key at a time, until the script's
// run reports the byte: a key that a busy display lost is pressed again, and
// one too many (a key that came late) is taken back.
bool MoveCursorTo(TestServer& server, const std::string& window, const std::string& word, int byte)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        const int at = LastTracedCursor(server, word);
        if (at == byte)
            return true;
        const std::size_t before = Trace(server).size();
        if (!SendKeysTo(window, at < byte ? "Right" : "Left"))
            return false;
        qvx::guitest::WaitUntil([&] { return Trace(server).size() > before; }, std::chrono::seconds(5));
    }
    return false;
}

} // namespace

TEST(QvxDumpScripts, DebugOutputErrorButtonAndReloadInTheRealProgram)
{
    wxInitAllImageHandlers();
    TestServer server;
    for (int i = 0; i < 100; ++i)
        server.AppendData(0, static_cast<std::uint16_t>(0x41 + i % 26), 1000u + 1000u * static_cast<std::uint64_t>(i));
    // Prints at its start (before any window could be opened) and on every run; fails
    // with a line of its own on the byte 3.
    const std::string trace = "local function trace(t) local f = io.open('" + server.Folder() +
        "/trace.txt', 'a') f:write(t, '\\n') f:close() end\n";
    WriteScript(server, "e2e", trace + R"(debug.print("script loaded") trace("loaded")
function onchange(p)
    debug.print("cursor", p)
    trace("cursor " .. p)
    if p == 3 then error("stopped at 12:30:45") end
    data.cursorcolours({[1] = 0x00FF00})
    return {["1\tcursor"] = p}
end
)");
    ViewerProcess viewer(server, "qvx_dump", {"-g", "900x600+0+0", "-s", "0", "-m", "0", "-t", "e2e"});
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, viewer.Pid()), std::chrono::seconds(30)))
        << viewer.process->ErrorText();
    ASSERT_TRUE(viewer.WaitForWindow("Data Monitor"));
    // The script's main chunk ran: a script that does not load would leave every
    // later wait without a trace and without a reason.
    ASSERT_TRUE(WaitForTrace(server, "loaded")) << viewer.process->ErrorText();
    EXPECT_NE(ReportedArguments(server, viewer.Pid()).find("-te2e"), std::string::npos);

    // The cursor onto byte 3: the run fails and the error button shows its line.
    ASSERT_TRUE(MoveCursorTo(server, viewer.window, "cursor ", 3)) << Trace(server) << viewer.process->ErrorText();

    // Ctrl+Alt+O shows the debug output with every line since the start. The view
    // handles the key after the failed run, so the error button is up by then.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+alt+o"));
    const std::string output = WaitForWindowOf(viewer.Pid(), "Lua debug output");
    ASSERT_FALSE(output.empty()) << "the debug output window did not open";
    EXPECT_FALSE(WindowShot(output, "e2e-lua-debug-output").empty());
    WindowShot(viewer.window, "e2e-script-error");

    // A corrected file is loaded again by itself; the view keeps working.
    WriteScript(server, "e2e", trace + "function onchange(p) debug.print('reloaded', p) trace('reloaded ' .. p) end\n");
    ASSERT_TRUE(WaitForTrace(server, "reloaded 3")) << Trace(server);
    ASSERT_TRUE(MoveCursorTo(server, viewer.window, "reloaded ", 4)) << Trace(server);
    WindowShot(viewer.window, "e2e-script-reloaded");
    EXPECT_NE(ReportedArguments(server, viewer.Pid()).find("-te2e"), std::string::npos);
}
