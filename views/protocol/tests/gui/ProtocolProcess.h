#pragma once
// What the end-to-end tests of qvx_protocol share: the real process against the test
// server, its template folder, a Modbus line that writes frames into the record, and
// what the view publishes (the sync pair of its current telegram, the regions of F4).
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"
#include "views/protocol/tests/ModbusFrame.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qvx::protocol::testing {

using qvx::testing::TestServer;

constexpr std::int32_t kOpened = 1;
constexpr std::int32_t kRegion = 31;

inline std::string ShotFolder()
{
    return qvx::testsupport::TestOutputFolder() + "/qvx_protocol";
}

inline std::string WindowShot(const std::string& window, const std::string& name)
{
    std::filesystem::create_directories(ShotFolder());
    return qvx::testing::CaptureWindow(window, ShotFolder() + "/" + name + ".png");
}

inline std::string TemplateFolder(TestServer& server)
{
    return server.Folder() + "/Templates/ProtocolView";
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteTemplate(TestServer& server, const std::string& name, const std::string& text)
{
    namespace fs = std::filesystem;
    const std::string path = TemplateFolder(server) + "/" + name + ".qvxtml";
    const bool existed = fs::exists(path);
    const auto before = existed ? fs::last_write_time(path) : fs::file_time_type{};
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // A save within the same time stamp is still a change (the size tells), but make
    // the time move as an editor's save does.
    if (existed && fs::last_write_time(path) == before)
        fs::last_write_time(path, before + std::chrono::milliseconds(5));
}

// The server's data folder as a user's gets it: the shipped templates copied in.
inline void CopyShippedTemplates(TestServer& server)
{
    std::filesystem::create_directories(TemplateFolder(server));
    for (const char* name : {"ChangeDirWithSimpleHex", "ModbusRtu"})
        WriteTemplate(server, name,
                      ReadFile(qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView/" + name + ".qvxtml"));
}

// Modbus at 9600 bit/s 8N1: a character every 1.1 ms, 20 ms between frames.
struct ModbusLine {
    TestServer& server;
    std::uint64_t t = 1000000;
    std::vector<std::pair<qvx::common::LogEvent, qvx::common::LogEvent>> frames; // first and last byte of each

    void Send(char input, const std::string& frame)
    {
        qvx::common::LogEvent first;
        qvx::common::LogEvent last;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            last = server.AppendData(input == 'A' ? 0 : 1, static_cast<std::uint8_t>(frame[i]), t);
            if (i == 0)
                first = last;
            t += 1100000;
        }
        t += 20000000;
        frames.emplace_back(first, last);
    }
};

struct Viewer : qvx::testing::ViewerProcess {
    Viewer(TestServer& s, std::vector<std::string> arguments)
        : ViewerProcess(s, "qvx_protocol", WithGeometry(std::move(arguments)))
    {
    }
    static std::vector<std::string> WithGeometry(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"-g", "1000x500+0+0"});
        return arguments;
    }
    bool Start()
    {
        return server.WaitForMessage(qvx::testing::WithCode(kOpened, Pid()), std::chrono::seconds(30)) &&
            WaitForWindow("Davevera Zazidur");
    }
};

// The pair of events the view published last (the current telegram's first and last).
inline std::pair<std::uint32_t, std::uint32_t> PublishedTelegram(TestServer& server)
{
    qvx::common::LogEvent first;
    qvx::common::LogEvent last;
    server.Info().GetSyncEvents(first, last);
    return {first.Number(), last.Number()};
}

inline bool WaitForPublished(TestServer& server, std::uint32_t first, std::uint32_t last)
{
    return qvx::guitest::WaitUntil([&] { return PublishedTelegram(server) == std::make_pair(first, last); },
                                   std::chrono::seconds(20));
}

// F4 sends the selection as a region: "start,end" in ns.
inline std::string RegionOfSelection(TestServer& server, const Viewer& viewer)
{
    using qvx::testing::WithCode;
    const std::size_t before = server.Messages(WithCode(kRegion, viewer.Pid())).size();
    if (!qvx::testing::SendKeysTo(viewer.window, "F4"))
        return "F4 not sent";
    if (!qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kRegion, viewer.Pid())).size() > before; },
                                 std::chrono::seconds(20)))
        return "no region";
    return server.Messages(WithCode(kRegion, viewer.Pid())).back().message.GetArguments();
}

// A left click at (x, y) of the window, as a user's mouse makes it.
inline bool ClickAt(const std::string& window, int x, int y)
{
    const std::string xdotool = qvx::common::FindProgramFile("xdotool").utf8_string();
    if (xdotool.empty())
        return false;
    qvx::testsupport::ProcessOptions options;
    options.pipeStdin = false;
    return qvx::testsupport::RunProgram(xdotool,
                                        {"mousemove", "--window", window, "--sync", std::to_string(x),
                                         std::to_string(y), "click", "1"},
                                        {}, options)
               .status == 0;
}

inline std::string Region(std::uint64_t start, std::uint64_t end)
{
    return std::to_string(start) + "," + std::to_string(end);
}

} // namespace qvx::protocol::testing
