#pragma once
// The real qvx_serv in a sandbox for end-to-end tests, and its record as a
// viewer in the test's process sees it.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvx::server::testing {

// The simulator's scenario line of one QVX-RS232-PLUS (serial QVX00031).
inline constexpr char kPlusAnalyzer[] = "device \"QVX-RS232-PLUS\" QVX00031 loaded\n";

// Sends one control message as a view would, NUL included.
inline bool SendMessage(int fd, int code, const std::string& arguments)
{
    const std::string text = qvx::common::ControlMessage(code, ::getpid(), "qvx_test", arguments).ToText();
    return ::send(fd, text.c_str(), text.size() + 1, MSG_NOSIGNAL) == static_cast<ssize_t>(text.size() + 1);
}

// A screenshot's path in the test output folder's "qvx_serv" folder.
inline std::string ScreenshotPath(const std::string& name)
{
    const std::string folder = qvx::testsupport::TestOutputFolder() + "/qvx_serv";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}

// A command log as one line, for a failure's message.
inline std::string Joined(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& c : log)
        text += c + " ";
    return text;
}

// Standard input and output not piped: a detached child (a view the server
// started) would hold a pipe open.
inline qvx::testsupport::ProcessOptions Detached()
{
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    options.pipeStdout = false;
    return options;
}

// A server in its own sandbox on the scenario's simulated analyzer (none:
// the sandbox's environment chooses); Start runs it (files for it can be
// written into the sandbox before).
struct ServerProcess {
    qvx::testsupport::Sandbox sandbox;
    std::unique_ptr<qvx::testsupport::Process> process;
    std::string window;

    explicit ServerProcess(const std::string& scenario = {})
    {
        if (!scenario.empty())
            sandbox.SetScenario(scenario);
    }
    void Start(const std::vector<std::string>& arguments = {})
    {
        process = std::make_unique<qvx::testsupport::Process>(sandbox, "qvx_serv", arguments, Detached());
    }
    pid_t Pid() const { return process->Pid(); }
    bool WaitForWindow()
    {
        window = qvx::testing::WaitForMainWindowOf(Pid());
        return !window.empty();
    }
    bool WaitForCommand(const std::string& command, int count = 1)
    {
        return sandbox.WaitForCommandCount(command, count, std::chrono::seconds(20));
    }
    // Files of the sandbox's home whose names end with the text.
    std::vector<std::string> FilesEndingWith(const std::string& end) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.HomeDir())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.size() >= end.size() &&
                name.compare(name.size() - end.size(), end.size(), end) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }
};

// The server's information block and record array, opened for reading.
struct Reader {
    qvx::ipc::SharedType<qvx::common::LogInfo> info;
    std::unique_ptr<qvx::ipc::SharedArray<qvx::common::LogEvent>> events;

    explicit Reader(pid_t server) : info(qvx::ipc::InfoBlockName(server), qvx::ipc::kSharedReader) {}
    bool Open()
    {
        if (!info.Open())
            return false;
        events = std::make_unique<qvx::ipc::SharedArray<qvx::common::LogEvent>>(info.Get()->GetArrayFileName(),
                                                                                qvx::ipc::kSharedReader);
        return events->Open();
    }
    std::uint32_t Count() const { return events->Count(); }
};

// The argument vector of a live process (empty when it is gone or a zombie).
inline std::vector<std::string> ArgumentsOf(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream status(folder + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
            return {};
    std::ifstream in(folder + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// A live process whose argument vector passes the test, waited for up to the
// timeout; -1 when none came. The programs the server starts are not its
// children (they are started detached), so they are found by what they were
// started with.
inline pid_t WaitForProcess(const std::function<bool(pid_t, const std::vector<std::string>&)>& test,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            const auto arguments = ArgumentsOf(pid);
            if (!arguments.empty() && test(pid, arguments))
                return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// The script editor that serves this server (started with "-x<pid>").
// One other than `other`, waited for up to the timeout; -1 when none came.
inline pid_t WaitForEditorOf(pid_t server, pid_t other = -1,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const std::string attach = "-x" + std::to_string(server);
    return WaitForProcess(
        [&](pid_t pid, const std::vector<std::string>& arguments) {
            return pid != other && std::filesystem::path(arguments[0]).filename() == "qvx_editor" &&
                std::find(arguments.begin(), arguments.end(), attach) != arguments.end();
        },
        timeout);
}

// Waits until the process has ended (or is a zombie nobody reaps).
inline bool WaitForEnd(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!ArgumentsOf(pid).empty()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace qvx::server::testing
