// qvx_signal as the server starts it: a real process against the test server,
// its window on the Xvfb display, driven with xdotool as a user would (keys,
// a rubber band, the wheel, the menu accelerators). The view's state is read
// from what it reports to the server (control message 1 carries its options).
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace qvx::testing;
using qvx::common::LogEvent;
using qvx::testsupport::Process;
using qvx::testsupport::ProcessOptions;
using qvx::testsupport::Sandbox;

namespace {

constexpr std::int32_t kOpened = 1;
constexpr std::int32_t kClosed = 2;
constexpr std::int32_t kAddRegion = 31;

std::string OutputPath(const std::string& name)
{
    const std::string folder = qvx::testsupport::TestOutputFolder() + "/qvx_signal";
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".png";
}

// " -b10 -o0 --cursor1=5 ..." as key and value.
std::map<std::string, std::string> Options(const std::string& arguments)
{
    std::map<std::string, std::string> options;
    static const std::regex entry(R"( (--[a-z0-9-]+=|-[A-Za-z])(\S*))");
    for (std::sregex_iterator i(arguments.begin(), arguments.end(), entry), end; i != end; ++i)
        options[(*i)[1]] = (*i)[2];
    return options;
}

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}

// A running qvx_signal, closed by the server's command at the end.
struct Viewer {
    TestServer& server;
    Sandbox sandbox;
    std::unique_ptr<Process> process;
    std::string window;

    Viewer(TestServer& s, std::vector<std::string> arguments) : server(s)
    {
        arguments.insert(arguments.begin(), {"-x", std::to_string(server.Pid()), "-g", "900x600+0+0"});
        ProcessOptions options;
        options.pipeStdin = false;
        options.pipeStdout = false;
        process = std::make_unique<Process>(sandbox, "qvx_signal", arguments, options);
    }
    ~Viewer()
    {
        if (process && process->Wait(std::chrono::milliseconds(0)) == -1) {
            server.SendCommand(3);
            process->Wait(std::chrono::seconds(20));
        }
    }
    pid_t Pid() const { return process->Pid(); }
    bool Start()
    {
        if (!server.WaitForMessage(WithCode(kOpened, Pid()), std::chrono::seconds(60)))
            return false;
        window = WaitForWindowOf(Pid(), "Duvaru Rudered");
        return !window.empty();
    }
    // The options the view reports when the server asks for them.
    std::map<std::string, std::string> Report()
    {
        const auto before = server.Messages(WithCode(kOpened, Pid())).size();
        server.SendCommand(4);
        qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kOpened, Pid())).size() > before; },
                                std::chrono::seconds(20));
        const auto messages = server.Messages(WithCode(kOpened, Pid()));
        return messages.empty() ? std::map<std::string, std::string>{}
                                : Options(std::string(messages.back().message.GetArguments()));
    }
    // Waits until a report passes the test; the last report.
    std::map<std::string, std::string>
    WaitForReport(const std::function<bool(std::map<std::string, std::string>&)>& test)
    {
        std::map<std::string, std::string> last;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            last = Report();
            if (test(last))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return last;
    }
    bool Keys(const std::string& keys) { return SendKeysTo(window, keys); }
    // A left-button band from x1 to x2 at height y (window coordinates).
    bool Band(int x1, int x2, int y)
    {
        return Xdotool("mousemove --window " + window + " " + std::to_string(x1) + " " + std::to_string(y)) &&
            Xdotool("mousedown 1") &&
            Xdotool("mousemove --window " + window + " " + std::to_string((x1 + x2) / 2) + " " + std::to_string(y)) &&
            Xdotool("mousemove --window " + window + " " + std::to_string(x2) + " " + std::to_string(y)) &&
            Xdotool("mouseup 1");
    }
    std::string Capture(const std::string& name) { return CaptureWindow(window, OutputPath(name)); }
};

// Pixels of the colour (each level within 1) in the capture's band of rows.
int CountColour(const std::string& png, const wxColour& colour, int top, int bottom, int left)
{
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG))
        return -1;
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = left; x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - colour.Red()) <= 1 &&
                std::abs(image.GetGreen(x, y) - colour.Green()) <= 1 &&
                std::abs(image.GetBlue(x, y) - colour.Blue()) <= 1)
                ++count;
    return count;
}

// Line 0 toggles every microsecond; a character of input A every 100 us.
void FillRecord(TestServer& server, int events, std::uint64_t from = 1000)
{
    for (int i = 0; i < events; ++i) {
        const std::uint64_t t = from + static_cast<std::uint64_t>(i) * 1000;
        server.AppendLineState(0xFF, static_cast<std::uint8_t>(i & 1 ? 0x01 : 0x00), t);
        if (i % 100 == 0)
            server.AppendData(0, static_cast<std::uint16_t>(0x41 + (i / 100) % 26), t + 500, 0xFF);
    }
}

std::int64_t Number(std::map<std::string, std::string>& o, const std::string& key)
{
    return o.count(key) ? std::atoll(o[key].c_str()) : -1;
}

class QvxSignal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
};

} // namespace

TEST_F(QvxSignal, ZoomsScrollsSetsRegionsAndKeepsLinkedCursorsAcrossARestart)
{
    TestServer server;
    server.Info().SetConnection(0, 115200, 8, 0);
    server.PublishSettings();
    FillRecord(server, 2000);
    std::vector<std::string> arguments = {
        "-s", "0", "-b", "100", "--cursor1=150000", "--cursor2=20000", "--cursor-linked=1"};
    std::string closedArguments;
    {
        Viewer viewer(server, arguments);
        ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
        auto o = viewer.Report();
        EXPECT_EQ(o["-b"], "100");
        EXPECT_EQ(o["--cursor-linked="], "1");
        EXPECT_EQ(o["--cursor1="], "150000");
        // The trace of line 0 in its palette colour, in the wave area of row 0,
        // once the view has drawn it.
        std::string fine;
        EXPECT_TRUE(qvx::guitest::WaitUntil(
            [&] {
                fine = viewer.Capture("zoom-100ns");
                return CountColour(fine, wxColour(255, 255, 103), 60, 160, 71) > 50;
            },
            std::chrono::seconds(30)))
            << fine;

        // Zoom out twice with the menu's key, then in once.
        ASSERT_TRUE(viewer.Keys("ctrl+minus"));
        ASSERT_TRUE(viewer.Keys("ctrl+minus"));
        o = viewer.WaitForReport([](auto& r) { return r["-b"] == "500"; });
        EXPECT_EQ(o["-b"], "500") << "100 -> 200 -> 500";
        viewer.Capture("zoom-500ns");

        // A rubber band of 100 pixels at 500 ns per pixel: the window fits
        // 50,000 ns into the 830-pixel wave area, 100 ns per pixel.
        ASSERT_TRUE(viewer.Band(300, 400, 200));
        o = viewer.WaitForReport([](auto& r) { return r["-b"] == "100"; });
        EXPECT_EQ(o["-b"], "100");
        EXPECT_EQ(Number(o, "-o"), (300 - 71) * 500) << "the band's left edge is the window start";
        ASSERT_TRUE(viewer.Keys("ctrl+z"));
        o = viewer.WaitForReport([](auto& r) { return r["-b"] == "500"; });
        EXPECT_EQ(o["-b"], "500") << "undo";
        EXPECT_EQ(o["-o"], "0");
        ASSERT_TRUE(viewer.Keys("ctrl+y"));
        o = viewer.WaitForReport([](auto& r) { return r["-b"] == "100"; });
        EXPECT_EQ(o["-b"], "100") << "redo";

        // The whole record: the last event at about 2 ms fits 830 pixels at 5 us.
        ASSERT_TRUE(viewer.Keys("ctrl+Home"));
        o = viewer.WaitForReport([](auto& r) { return r["-b"] == "5000"; });
        EXPECT_EQ(o["-b"], "5000");
        EXPECT_EQ(o["-o"], "0");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        viewer.Capture("zoom-total");

        // Scrolling: at 100 ns per pixel, End goes to the newest event, Left
        // scrolls back by ten columns.
        ASSERT_TRUE(viewer.Keys("ctrl+plus"));
        viewer.WaitForReport([](auto& r) { return r["-b"] == "2000"; });
        ASSERT_TRUE(viewer.Keys("End"));
        o = viewer.WaitForReport([](auto& r) { return r["-o"] != "0"; });
        const std::int64_t atEnd = Number(o, "-o");
        EXPECT_GT(atEnd, 0) << "the newest event is off the first window";
        ASSERT_TRUE(viewer.Keys("Left"));
        o = viewer.WaitForReport([&](auto& r) { return Number(r, "-o") != atEnd; });
        EXPECT_EQ(Number(o, "-o"), atEnd - 10 * 2000);

        // F4: the cursor range becomes a region, start before end.
        ASSERT_TRUE(viewer.Keys("F4"));
        ReceivedMessage region;
        ASSERT_TRUE(server.WaitForMessage(WithCode(kAddRegion, viewer.Pid()), std::chrono::seconds(20), &region));
        EXPECT_EQ(std::string(region.message.GetArguments()), "20000,150000");

        ASSERT_TRUE(viewer.Keys("ctrl+q"));
        EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
        ReceivedMessage closed;
        ASSERT_TRUE(server.WaitForMessage(WithCode(kClosed, viewer.Pid()), std::chrono::seconds(5), &closed));
        closedArguments = std::string(closed.message.GetArguments());
    }
    // The server starts the view again with what it reported at its close.
    auto stored = Options(closedArguments);
    EXPECT_EQ(stored["--cursor-linked="], "1") << closedArguments;
    std::vector<std::string> again;
    for (const auto& [key, value] : stored) {
        if (key == "-g")
            continue;
        if (key.back() == '=') {
            again.push_back(key + value);
        } else {
            again.push_back(key);
            again.push_back(value);
        }
    }
    Viewer restarted(server, again);
    ASSERT_TRUE(restarted.Start()) << restarted.process->ErrorText();
    auto o = restarted.Report();
    EXPECT_EQ(o["--cursor-linked="], "1") << "read back at the start";
    EXPECT_EQ(o["-b"], stored["-b"]);
    EXPECT_EQ(o["-o"], stored["-o"]);
}

TEST_F(QvxSignal, InAutoModeFollowsTheGrowingRecord)
{
    TestServer server;
    FillRecord(server, 100);
    Viewer viewer(server, {"-s", "1", "-b", "200"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    auto o = viewer.Report();
    EXPECT_EQ(o["-o"], "0") << "the record fits the window";
    FillRecord(server, 400, 200000); // up to about 600 us, beyond the 166 us window
    o = viewer.WaitForReport([](auto& r) { return r["-o"] != "0"; });
    const std::int64_t start = Number(o, "-o");
    EXPECT_GT(start, 500000) << "the window went to the end";
    EXPECT_EQ(start % 1000, 0) << "on a multiple of ten columns";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    viewer.Capture("auto-follow");
}

// A record of 20 s, as the shipped example: "View total" (Ctrl+Home) shows it
// from its start to its end in the 830-pixel wave area, 50 ms a column.
TEST_F(QvxSignal, ViewTotalShowsAWholeTwentySecondRecord)
{
    TestServer server;
    for (int i = 0; i <= 400; ++i) {
        const std::uint64_t t = 1000 + static_cast<std::uint64_t>(i) * 50'000'000;
        server.AppendLineState(0xFF, static_cast<std::uint8_t>(i & 1 ? 0x01 : 0x00), t);
        if (i % 10 == 0)
            server.AppendData(0, static_cast<std::uint16_t>(0x41 + i % 26), t + 1'000'000, 0xFF);
    }
    Viewer viewer(server, {"-s", "0", "-b", "100"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    ASSERT_TRUE(viewer.Keys("ctrl+Home"));
    auto o = viewer.WaitForReport([](auto& r) { return r["-b"] == "50000000"; });
    EXPECT_EQ(o["-b"], "50000000") << "20 s over 400 to 999 columns";
    EXPECT_EQ(o["-o"], "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    viewer.Capture("view-total-20s");
}

TEST_F(QvxSignal, WithoutAServerTheViewEnds)
{
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    Sandbox sandbox;
    ProcessOptions options;
    options.pipeStdin = false;
    options.pipeStdout = false;
    Process viewer(sandbox, "qvx_signal", {"-x", std::to_string(gone)}, options);
    const std::string box = WaitForWindowOf(viewer.Pid(), "Shared Info Error");
    ASSERT_FALSE(box.empty()) << viewer.ErrorText();
    CaptureWindow(box, OutputPath("no-server"));
    ASSERT_TRUE(SendKeysTo(box, "Return"));
    EXPECT_NE(viewer.Wait(std::chrono::seconds(20)), -1) << "no window stays behind";
}
