// The switch editor as a user starts it from qvx_serv: the real server on the
// built-in demo analyzer, its switch command starting the real qvx_switch
// with the circuit of the last session, whose compiled form (F4) reaches the
// analyzer through the server.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/tests/gui/ServerProcess.h"
#include "switch/model/DefaultCircuit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::ServerProcess;
using qvx::testing::CaptureWindow;
using qvx::testing::SendKeysTo;
using qvx::testing::WaitForWindowOf;

namespace {

using qvx::server::testing::Joined;

// What the default circuit compiles to, one analyzer command each.
std::vector<std::string> DefaultCircuitCommands()
{
    const std::string text = "3000S030AS030BS0055S1055S0022S1022S0033S1033S0000S1000S0011S1011S"
                             "0044S1044S0066S1066S0077S1077S0029S1022S0018S1011S";
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < text.size(); i += 5)
        commands.push_back(text.substr(i, 5));
    return commands;
}

// Whether the commands came in this order from `from` on (others may lie between).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& commands, std::size_t from)
{
    std::size_t next = 0;
    for (std::size_t i = from; i < log.size() && next < commands.size(); ++i)
        if (log[i] == commands[next])
            ++next;
    return next == commands.size();
}

} // namespace

TEST(QvxServSwitch, TheSwitchEditorTheServerStartsSendsItsCircuitToTheAnalyzer)
{
    ServerProcess server;
    server.sandbox.SetEnv("QVX_SIMULATOR", "demo");
    server.sandbox.SetEnv("GTK_THEME", "Adwaita");
    server.Start();
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    ASSERT_TRUE(server.WaitForCommand("28BFH")) << "the analyzer is set up";
    // The circuit of the last session comes back from the analyzer's autosave.
    qvx::server::testing::Reader reader(server.Pid());
    ASSERT_TRUE(reader.Open());
    const std::string serial = reader.info.Get()->GetSerialNumber().utf8_string();
    qvx::testsupport::WriteFile(reader.info.Get()->GetDataFolder().utf8_string() + "/.autosave-" + serial + ".qvxdrw",
                                std::string(qvx::app::sw::kDefaultCircuitText));

    ASSERT_TRUE(SendKeysTo(server.window, "ctrl+alt+o"));
    const std::string attach = "-x" + std::to_string(server.Pid());
    const pid_t editor = qvx::server::testing::WaitForProcess([&](pid_t, const std::vector<std::string>& arguments) {
        return std::filesystem::path(arguments[0]).filename() == "qvx_switch" && arguments.size() > 1 &&
            arguments[1] == attach;
    });
    ASSERT_GT(editor, 0) << server.process->ErrorText();
    const std::string window = WaitForWindowOf(editor, "Switch Editor", std::chrono::seconds(60));
    ASSERT_FALSE(window.empty());
    // The editor connects and greets the server before its window shows, and
    // restores the circuit before: the key's commands follow the greeting on
    // the same connection.
    const std::size_t before = server.sandbox.Commands().size();

    ASSERT_TRUE(SendKeysTo(window, "F4"));
    const std::vector<std::string> commands = DefaultCircuitCommands();
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return InOrder(server.sandbox.Commands(), commands, before); },
                                        std::chrono::seconds(30)))
        << Joined(server.sandbox.Commands());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CaptureWindow(window, ScreenshotPath("switch-executed"));
    CaptureWindow(server.window, ScreenshotPath("switch-server"));

    reader.events.reset();
    // The server's close ends the editor it started.
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    if (!qvx::server::testing::WaitForEnd(editor, std::chrono::seconds(20))) {
        ADD_FAILURE() << "the switch editor outlived its server";
        ::kill(editor, SIGKILL);
    }
}
