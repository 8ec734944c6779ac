// qvx_serv's record files, session and control server, end to end: the real
// program on the simulated analyzer under Xvfb, a record file named at
// start-up, a control client on its loopback port, the autosave of an
// autostart close and the session written at the end.
#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::testing::CaptureWindow;
using qvx::testing::SendKeysTo;
using qvx::testing::WaitForWindowOf;
using qvx::testsupport::Process;
using qvx::testsupport::ProcessOptions;
using qvx::testsupport::Sandbox;

namespace fs = std::filesystem;

namespace {

std::string OutputPath(const std::string& name)
{
    fs::create_directories(std::string(QVX_TEST_OUTPUT_DIR) + "/qvx_serv");
    return std::string(QVX_TEST_OUTPUT_DIR) + "/qvx_serv/" + name + ".png";
}

struct Server {
    Sandbox sandbox;
    std::unique_ptr<Process> process;
    std::string window;

    explicit Server(const std::string& scenario) { sandbox.SetScenario(scenario); }
    void Start(const std::vector<std::string>& arguments)
    {
        ProcessOptions options;
        options.pipeStdin = false;
        options.pipeStdout = false;
        process = std::make_unique<Process>(sandbox, "qvx_serv", arguments, options);
    }
    bool WaitForWindow()
    {
        window = WaitForWindowOf(process->Pid(), "qvx_serv");
        return !window.empty();
    }
    // Files of the sandbox's home whose names end with the text.
    std::vector<std::string> FilesEndingWith(const std::string& end) const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(sandbox.HomeDir())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.size() >= end.size() &&
                name.compare(name.size() - end.size(), end.size(), end) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }
};

struct Reader {
    qvx::ipc::SharedType<LogInfo> info;
    std::unique_ptr<qvx::ipc::SharedArray<LogEvent>> events;

    explicit Reader(pid_t server) : info(qvx::ipc::InfoBlockName(server), qvx::ipc::kSharedReader) {}
    bool Open()
    {
        if (!info.Open())
            return false;
        events =
            std::make_unique<qvx::ipc::SharedArray<LogEvent>>(info.Get()->GetArrayFileName(), qvx::ipc::kSharedReader);
        return events->Open();
    }
};

int ConnectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A record file of the model with n events and a named region in slot 2.
std::string RecordFile(int model, int n)
{
    std::vector<LogEvent> events;
    for (int i = 0; i < n; ++i)
        events.push_back(qvx::testsupport::MakeEvent(static_cast<std::uint8_t>(i % 2), 1000ull * (i + 1), 0x41));
    return qvx::testsupport::StandardHeader(1700000000,
                                            "analyzer:" + std::to_string(model) + "\nregion2:Frame,5000,9000,1\n") +
        qvx::testsupport::EventBytes(events);
}

const char kPlus[] = "device \"QVX-RS232-PLUS\" QVX00031 loaded\n";

TEST(QvxServFiles, AStartupRecordLoadsAndTheSessionKeepsTheViewsThatReported)
{
    Server server(kPlus);
    const std::string file = server.sandbox.WriteFile("trace.qvxlog", RecordFile(2, 1000));
    server.Start({file});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.process->Pid());
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return reader.Open() && reader.events->Count() == 1000; }));
    EXPECT_EQ(reader.events->At(999)->Timestamp(), 1000000u);
    EXPECT_EQ(reader.events->At(999)->Number(), 999u);
    EXPECT_EQ(reader.info.Get()->GetRecordStartTime(), 1700000000u);
    EXPECT_EQ(reader.info.Get()->Region(2).Name(), "Frame") << "the region stays in its slot";
    EXPECT_FALSE(reader.info.Get()->Region(0).IsDefined());
    EXPECT_NE(qvx::testing::WindowName(server.window).find("trace"), std::string::npos)
        << qvx::testing::WindowName(server.window);
    CaptureWindow(server.window, OutputPath("files-startup-record"));

    // A view reports itself on the control port.
    const int port = reader.info.Get()->SocketPort();
    ASSERT_GT(port, 0);
    const int view = ConnectTo(port);
    ASSERT_GE(view, 0);
    const std::string report = qvx::common::ControlMessage(1, 0x1234, "qvx_dump", " -a1").ToText();
    ASSERT_EQ(::send(view, report.c_str(), report.size() + 1, MSG_NOSIGNAL), static_cast<ssize_t>(report.size() + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The view does not answer the state request: the close waits at most 5 s.
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    ::close(view);
    const auto projects = server.FilesEndingWith("QVX-RS232-PLUS-QVX00031.qvxprj");
    ASSERT_EQ(projects.size(), 1u);
    const std::string session = qvx::testsupport::ReadFile(projects[0]);
    EXPECT_NE(session.find("qvx_dump:00001234"), std::string::npos) << session;
}

TEST(QvxServFiles, ARecordOfAnotherModelIsNotOpenedAtStartUpAndTheMessageNamesIt)
{
    Server server(kPlus);
    const std::string file = server.sandbox.WriteFile("rs485.qvxlog", RecordFile(1, 10));
    server.Start({file});
    const std::string message = WaitForWindowOf(server.process->Pid(), "qvx_serv");
    ASSERT_FALSE(message.empty());
    std::string box;
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] {
        for (const std::string& w : qvx::testing::VisibleWindowsOf(server.process->Pid()))
            if (qvx::testing::WindowName(w) == "qvx_serv")
                box = w;
        return !box.empty();
    })) << "the message box";
    CaptureWindow(box, OutputPath("files-other-model"));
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
    Server server(std::string(kPlus) + "line A 115200 8N1\nrepeat 500\n  send A 55\nend\nlines 07\n");
    server.Start({"-a"});
    ASSERT_TRUE(server.WaitForWindow()) << server.process->ErrorText();
    Reader reader(server.process->Pid());
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] { return reader.Open() && reader.info.Get()->GetTypeCounter(LogInfo::KindDataAB) == 500; },
        std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint32_t count = reader.events->Count();
    reader.events.reset();
    server.process->Signal(SIGTERM);
    EXPECT_EQ(server.process->Wait(std::chrono::seconds(60)), 0) << server.process->ErrorText();
    const auto saved = server.FilesEndingWith(".qvxlog");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(fs::path(saved[0]).filename().string().find("QVX00031-"), std::string::npos) << saved[0];
    EXPECT_EQ(fs::file_size(saved[0]), 3072u + 24u * count);
}

} // namespace
