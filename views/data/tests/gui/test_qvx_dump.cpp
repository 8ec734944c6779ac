// qvx_dump as the server starts it: a real process against the test server,
// its windows on the Xvfb display, driven with keys through xdotool; what it
// does is read back from the server's messages and from the clipboard.
#include "libqvxcommon/testing/CsvReadBack.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace qvx::testing;
using qvx::common::LogEvent;

namespace {

using qvx::app::kViewClosed;
using qvx::app::kViewOpened;
using qvx::dataviewtest::WindowShot;

constexpr std::int32_t kRegion = 31;

// A running qvx_dump (closed by the server's command when the test has not
// closed it) and the state it reports.
struct Viewer : ViewerProcess {
    Viewer(TestServer& s, std::vector<std::string> arguments)
        : ViewerProcess(s, "qvx_dump", WithGeometry(std::move(arguments)))
    {
    }
    static std::vector<std::string> WithGeometry(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"-g", "900x600+0+0"});
        return arguments;
    }
    bool Start()
    {
        return server.WaitForMessage(WithCode(kViewOpened, Pid()), std::chrono::seconds(30)) &&
            WaitForWindow("Data Monitor");
    }
    // The view's state as it reports it when the server asks.
    qvx::app::ArgumentMap Report()
    {
        const std::size_t before = server.Messages(WithCode(kViewOpened, Pid())).size();
        server.SendCommand(4);
        qvx::guitest::WaitUntil([&] { return server.Messages(WithCode(kViewOpened, Pid())).size() > before; },
                                std::chrono::seconds(20));
        const auto reports = server.Messages(WithCode(kViewOpened, Pid()));
        return Arguments(reports.back());
    }
    static qvx::app::ArgumentMap Arguments(const ReceivedMessage& message)
    {
        // " -s0 -m2 --colour-rules=...": blank-separated, the key joined to its value.
        qvx::app::ArgumentMap map;
        wxStringTokenizer words(wxString::FromUTF8(message.message.GetArguments()), " ");
        while (words.HasMoreTokens()) {
            const wxString word = words.GetNextToken();
            const std::size_t keyLength = word.StartsWith("--") ? word.find('=') + 1 : 2;
            map.Set(word.Left(keyLength), word.Mid(keyLength));
        }
        return map;
    }
    static long Number(const qvx::app::ArgumentMap& map, const char* key)
    {
        long n = -1;
        map.Get(key).ToLong(&n);
        return n;
    }
};

std::string ClipboardText()
{
    wxClipboardLocker locker;
    wxTextDataObject text;
    if (!locker || !wxTheClipboard->GetData(text))
        return {};
    return text.GetText().utf8_string();
}

bool ClipboardHasRtf()
{
    wxClipboardLocker locker;
    return !!locker && wxTheClipboard->IsSupported(wxDataFormat("text/rtf"));
}

bool AnswerChooser(pid_t pid, const std::string& chooser, const std::string& path)
{
    return qvx::testing::AnswerFileChooser(pid, chooser, path);
}

using qvx::testsupport::ReadFile;

class QvxDump : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
};

} // namespace

TEST_F(QvxDump, SelectsCopiesSendsARegionJumpsAndInspectsAsTheUserDoes)
{
    TestServer server;
    std::vector<LogEvent> bytes;
    for (int i = 0; i < 200; ++i)
        bytes.push_back(server.AppendData(i % 7 == 6 ? 1 : 0, static_cast<std::uint16_t>(0x30 + i % 64),
                                          10000u + 1000u * static_cast<std::uint64_t>(i)));
    qvx::dataviewtest::AppendGap(server, 0, 300000);
    qvx::dataviewtest::AppendGap(server, 1, 300001);
    bytes.push_back(server.AppendData(1, 'z', 400000));
    server.AppendLineState(0xFF, 0x0F, 500000); // the newest event is no byte
    Viewer viewer(server, {"-s", "0", "-m", "2", "--colour-rules=1,0,48,57,#00C000"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    WindowShot(viewer.window, "e2e-start");

    // Select all, then copy the selection to a region.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+a"));
    ASSERT_TRUE(SendKeysTo(viewer.window, "F4"));
    ReceivedMessage region;
    ASSERT_TRUE(server.WaitForMessage(WithCode(kRegion, viewer.Pid()), std::chrono::seconds(20), &region));
    EXPECT_EQ(region.message.GetArguments(), "10000,400000") << "from the first to the newest byte";

    // Copy: the text and the RTF reach the clipboard of the display.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+c"));
    std::string copied;
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            copied = ClipboardText();
            return !copied.empty();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(copied.rfind("00000000 | .30 .31", 0), 0u) << copied;
    EXPECT_NE(copied.find(":7a"), std::string::npos) << "the last byte, of input B\n" << copied;
    EXPECT_EQ(copied.find('\r'), std::string::npos);
    EXPECT_TRUE(ClipboardHasRtf());
    WindowShot(viewer.window, "e2e-selected");

    // Goto address 100 (decimal), then the inspector on that byte.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+g"));
    const std::string gotoWindow = WaitForWindowOf(viewer.Pid(), "Goto Dialog");
    ASSERT_FALSE(gotoWindow.empty());
    for (const char* key : {"1", "0", "0", "alt+a"})
        ASSERT_TRUE(SendKeysTo(gotoWindow, key));
    WindowShot(gotoWindow, "e2e-goto");
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            const auto state = viewer.Report();
            return Viewer::Number(state, "-o") + Viewer::Number(state, "-i") == 100;
        },
        std::chrono::seconds(20)))
        << "the cursor on address 100";
    ASSERT_TRUE(CloseWithKeys(viewer.Pid(), gotoWindow, "Escape"))
        << "Escape closes the goto dialog";

    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+i"));
    const std::string inspector = WaitForWindowOf(viewer.Pid(), "Inspect");
    ASSERT_FALSE(inspector.empty());
    WindowShot(inspector, "e2e-inspector");
    WindowShot(viewer.window, "e2e-goto-100");
    qvx::dataviewtest::Shot("e2e-screen");

    // The user closes the view: it reports itself closed with its state.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
    ReceivedMessage closed;
    ASSERT_TRUE(server.WaitForMessage(WithCode(kViewClosed, viewer.Pid()), std::chrono::seconds(5), &closed));
    const auto state = Viewer::Arguments(closed);
    EXPECT_EQ(state.Get("-m"), "2");
    EXPECT_EQ(state.Get("--colour-rules="), "1,0,48,57,#00C000;0,0,0,0,#000000;0,0,0,0,#000000;0,0,0,0,#000000");
}

TEST_F(QvxDump, AutoModeFollowsTheRecordPageUpLocksAndSyncModeFollowsOtherViews)
{
    TestServer server;
    std::uint64_t t = 1000;
    for (int i = 0; i < 100; ++i)
        server.AppendData(0, static_cast<std::uint16_t>('a' + i % 26), t += 1000);
    Viewer follower(server, {"-s", "1", "-m", "0"});
    ASSERT_TRUE(follower.Start()) << follower.process->ErrorText();
    EXPECT_EQ(Viewer::Number(follower.Report(), "-o"), 0) << "fewer bytes than the screen holds";

    for (int i = 0; i < 3000; ++i)
        server.AppendData(0, static_cast<std::uint16_t>('a' + i % 26), t += 1000);
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            const long offset = Viewer::Number(follower.Report(), "-o");
            return offset > 2000 && offset % 16 == 0 && 3100 - offset <= 16 * 40;
        },
        std::chrono::seconds(20)))
        << "the newest byte stays on the screen";
    WindowShot(follower.window, "e2e-auto");

    ASSERT_TRUE(SendKeysTo(follower.window, "Prior"));
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return follower.Report().Get("-s") == "0"; }, std::chrono::seconds(20)))
        << "Page Up switches to lock";

    // A view in sync mode follows a goto time of another view to the view's next byte.
    Viewer synced(server, {"-s", "2", "-m", "0"});
    ASSERT_TRUE(synced.Start()) << synced.process->ErrorText();
    server.AppendLineState(0xFF, 0x0F, t + 500);
    server.PublishGoto(static_cast<std::int64_t>(1000 + 1000 * 1500 + 300)); // between bytes 1499 and 1500
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            const auto state = synced.Report();
            return Viewer::Number(state, "-o") + Viewer::Number(state, "-i") == 1499;
        },
        std::chrono::seconds(20)))
        << "the byte at or before the time";
    WindowShot(synced.window, "e2e-sync");
}

TEST_F(QvxDump, FindsAPatternTypedIntoTheFindDialog)
{
    TestServer server;
    const std::string text = "the quick brown fox jumps over the lazy dog; the key is QVX-42 here";
    for (std::size_t i = 0; i < 3000; ++i)
        server.AppendData(0, static_cast<std::uint16_t>(text[i % text.size()]), 1000u + 1000u * i);
    const std::size_t first = text.find("QVX-42");
    Viewer viewer(server, {"-s", "0", "-m", "0"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+f"));
    const std::string find = WaitForWindowOf(viewer.Pid(), "Find data event");
    ASSERT_FALSE(find.empty());
    long cursor = -1;
    const auto onFirstMatch = [&] {
        const auto state = viewer.Report();
        cursor = Viewer::Number(state, "-o") + Viewer::Number(state, "-i");
        return cursor == static_cast<long>(first);
    };
    // Keys typed while the window manager still maps the dialog can reach no
    // widget (the entry then stands empty, with the focus): a busy machine
    // costs another round of the pattern, typed over what the entry holds.
    // A round that misses leaves pictures of the dialog and the view, so
    // that a failure shows where the keys went.
    bool found = false;
    for (int round = 0; round < 4 && !found; ++round) {
        ASSERT_TRUE(SendKeysTo(find, "ctrl+a"));
        ASSERT_TRUE(TypeTextTo(find, "QVX-?2"));
        ASSERT_TRUE(SendKeysTo(find, "alt+s"));
        found = qvx::guitest::WaitUntil(onFirstMatch, std::chrono::seconds(round < 3 ? 5 : 20));
        if (!found) {
            WindowShot(find, "e2e-find-missed-" + std::to_string(round));
            WindowShot(viewer.window, "e2e-find-missed-view-" + std::to_string(round));
        }
    }
    ASSERT_TRUE(found) << "the cursor on the first match (" << first << "), not on " << cursor;
    // Next searches on behind it.
    ASSERT_TRUE(SendKeysTo(find, "alt+n"));
    ASSERT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            const auto state = viewer.Report();
            return Viewer::Number(state, "-o") + Viewer::Number(state, "-i") == static_cast<long>(first + text.size());
        },
        std::chrono::seconds(20)))
        << "the cursor on the second match";
    WindowShot(find, "e2e-find-dialog");
    ASSERT_TRUE(CloseWithKeys(viewer.Pid(), find, "Escape"))
        << "Escape closes the find dialog";
    qvx::guitest::WaitUntil([] { return false; }, std::chrono::milliseconds(500)); // the dump repaints
    WindowShot(viewer.window, "e2e-find-match");
}

TEST_F(QvxDump, SavesAndExportsTheSelectionToFilesChosenInTheFileChooser)
{
    TestServer server;
    server.SetSignalName(0, "RTS,\"1\"");
    server.PublishSettings();
    std::string bytesOfA;
    for (int i = 0; i < 300; ++i) {
        const int input = i % 3 == 2 ? 1 : 0;
        const auto value = static_cast<std::uint16_t>(i % 5 == 1 ? ',' : 'a' + i % 26);
        server.AppendData(input, value, 1000u + 1000u * static_cast<std::uint64_t>(i), 0x01, 0x01);
        if (input == 0)
            bytesOfA.push_back(static_cast<char>(value));
    }
    Viewer viewer(server, {"-s", "0", "-m", "0", "-d", "2"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    const std::string folder = viewer.sandbox.Path("out");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+a"));

    // Save selection: the chooser proposes "log.bin"; the name typed is
    // saved with the extension it has.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+s"));
    const std::string saveChooser = WaitForWindowOf(viewer.Pid(), "Save selection");
    ASSERT_FALSE(saveChooser.empty()) << viewer.process->ErrorText();
    WindowShot(saveChooser, "e2e-save-chooser");
    const std::string saved = folder + "/saved.bin";
    ASSERT_TRUE(AnswerChooser(viewer.Pid(), saveChooser, saved));
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return std::filesystem::exists(saved); }, std::chrono::seconds(30)))
        << "the save ends with its file in place";
    EXPECT_EQ(ReadFile(saved), bytesOfA) << "view A's bytes, nothing of input B";

    // Export: the "Data" column is added in the CSV dialog (the keys a user
    // would press: down to it, Tab to the add arrow, space), the file chosen
    // through the browse button behind the file field, then OK.
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+e"));
    const std::string csvDialog = WaitForWindowOf(viewer.Pid(), "Export as CSV");
    ASSERT_FALSE(csvDialog.empty());
    for (const char* key : {"Down", "Down", "Down", "Tab", "space"})
        ASSERT_TRUE(SendKeysTo(csvDialog, key));
    // Focus goes round the available list, the add arrow and the export
    // list to the file field, then the browse button.
    for (const char* key : {"Tab", "Tab", "Tab", "Tab", "Tab", "space"})
        ASSERT_TRUE(SendKeysTo(csvDialog, key));
    const std::string csvChooser = WaitForWindowOf(viewer.Pid(), "Choose a file for export");
    ASSERT_FALSE(csvChooser.empty()) << "the browse button opens the chooser";
    const std::string exported = folder + "/exported.csv";
    ASSERT_TRUE(AnswerChooser(viewer.Pid(), csvChooser, exported));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WindowShot(csvDialog, "e2e-csv-dialog");
    for (const char* key : {"Tab", "space"}) // the browse button keeps the focus; OK is next
        ASSERT_TRUE(SendKeysTo(csvDialog, key));
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return std::filesystem::exists(exported); }, std::chrono::seconds(30)))
        << "the export ends with its file in place";
    std::string error;
    const auto rows = qvx::testsupport::ReadCsvWithPython(exported, &error);
    ASSERT_TRUE(rows) << error;
    std::vector<std::vector<std::string>> expected = {{"Data"}};
    for (char byte : bytesOfA)
        expected.push_back({std::string("'") + byte + "'"});
    EXPECT_EQ(*rows, expected);
    WindowShot(viewer.window, "e2e-saved-and-exported");
}
