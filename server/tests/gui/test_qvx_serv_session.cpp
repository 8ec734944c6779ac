// A session as a user lives it with the real qvx_serv under openbox: views
// and the editors opened from the server, one closed, all closed by the
// server and reopened, one minimised, the server quit and started again. After
// every step the running programs, their "-g" and the project's "OpenViews"
// (saved with "Save as default project") must tell the same story.
#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/core/WindowGeometry.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ScreenCapture.h"
#include "server/core/OpenViewList.h"
#include "server/settings/SettingsDocument.h"
#include "server/tests/gui/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

using qvx::server::OpenViewList;
using qvx::server::testing::ArgumentsOf;
using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::ServerProcess;
using qvx::testing::CaptureWindow;
using qvx::testing::SendKeysTo;

namespace {

const std::vector<std::string> kPrograms{"qvx_check",  "qvx_dump",   "qvx_log",   "qvx_protocol",
                                         "qvx_signal", "qvx_switch", "qvx_editor"};

// One program of the session: its process and the arguments it was started
// with (the project's arguments: after "-x<server>", the editor's around it).
struct Running {
    pid_t pid = 0;
    std::string program;
    std::vector<std::string> arguments;
};

std::string GeometryOf(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].rfind("-g", 0) == 0 && arguments[i].size() > 2)
            return arguments[i].substr(2);
        if (arguments[i] == "-g" && i + 1 < arguments.size())
            return arguments[i + 1];
    }
    return {};
}

// The programs of the tool chain that run for this server, by process id.
std::map<pid_t, Running> ProgramsOf(pid_t server)
{
    std::map<pid_t, Running> found;
    const std::string attach = "-x" + std::to_string(server);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        const std::vector<std::string> arguments = ArgumentsOf(pid);
        if (arguments.empty() || std::find(arguments.begin(), arguments.end(), attach) == arguments.end())
            continue;
        const std::string program = std::filesystem::path(arguments[0]).filename().string();
        if (std::find(kPrograms.begin(), kPrograms.end(), program) != kPrograms.end())
            found[pid] = {pid, program, arguments};
    }
    return found;
}

// One "OpenViews" entry of the saved project.
struct Entry {
    std::string program;
    long pid = 0;
    std::string arguments;
};

std::vector<Entry> EntriesOf(const std::string& projectFile)
{
    qvx::app::SettingsDocument project(nullptr);
    std::vector<Entry> entries;
    if (!project.Load(projectFile))
        return entries;
    for (const std::string& key : project.Store().Children("OpenViews")) {
        Entry entry;
        OpenViewList::ParseKey(key, entry.program, entry.pid);
        entry.arguments = project.GetString("OpenViews." + key + ".args");
        entries.push_back(entry);
    }
    return entries;
}

std::string Describe(const std::vector<Entry>& entries, const std::map<pid_t, Running>& running)
{
    std::string text = "entries:";
    for (const Entry& e : entries)
        text += " " + e.program + ":" + std::to_string(e.pid) + "[" + e.arguments + "]";
    text += "; running:";
    for (const auto& [pid, r] : running)
        text += " " + r.program + ":" + std::to_string(pid) + "[-g" + GeometryOf(r.arguments) + "]";
    return text;
}

// The place of an entry as a rectangle, when it has one.
bool PlaceOf(const std::string& arguments, qvx::common::GeometryRect& rect)
{
    const std::string text = GeometryOf(qvx::common::SplitArgumentText(arguments));
    return qvx::common::WindowGeometry::FromText(text, rect);
}

class Session {
public:
    Session()
    {
        server_.sandbox.SetEnv("QVX_SIMULATOR", "demo");
        server_.sandbox.SetEnv("GTK_THEME", "Adwaita");
    }
    ~Session()
    {
        if (server_.process && !ArgumentsOf(server_.Pid()).empty()) {
            server_.process->Signal(SIGTERM);
            server_.process->Wait(std::chrono::seconds(60));
        }
        for (const auto& [pid, running] : ProgramsOf(lastServer_))
            ::kill(pid, SIGKILL);
    }

    ServerProcess& Server() { return server_; }

    bool Start()
    {
        server_.Start();
        lastServer_ = server_.Pid();
        return server_.WaitForWindow() && server_.WaitForCommand("28BFH");
    }

    // A key of the server's window (its menus' accelerators).
    bool Key(const std::string& keys) { return SendKeysTo(server_.window, keys); }
    // A menu's entry by the keyboard: the menu's mnemonic, then the arrows.
    bool Menu(const std::string& mnemonic, const std::string& arrow, int steps)
    {
        if (!SendKeysTo(server_.window, mnemonic))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < steps; ++i)
            if (!SendKeysTo(server_.window, arrow))
                return false;
        return SendKeysTo(server_.window, "Return");
    }
    bool CloseAllViews() { return Menu("alt+v", "Up", 2); }
    bool ReopenClosedViews() { return Menu("alt+v", "Up", 1); }
    bool OpenScriptEditor() { return Menu("alt+v", "Up", 3); }

    std::map<pid_t, Running> Programs() const { return ProgramsOf(server_.Pid()); }
    // Waits until `count` programs run, each of them showing its window.
    bool WaitForPrograms(std::size_t count)
    {
        return qvx::guitest::WaitUntil(
            [&] {
                const auto programs = Programs();
                if (programs.size() != count)
                    return false;
                for (const auto& [pid, r] : programs)
                    if (qvx::testing::VisibleWindowsOf(pid).empty())
                        return false;
                return true;
            },
            std::chrono::seconds(90));
    }

    // "File" > "Save as default project": the project as it is now, then its
    // message answered.
    std::vector<Entry> SavedEntries()
    {
        const std::string project = ProjectFile();
        if (!project.empty())
            std::filesystem::remove(project);
        if (!Menu("alt+f", "Down", 3))
            return {};
        const std::string box = qvx::testing::WaitForWindowOf(server_.Pid(), "Save presettings");
        if (box.empty())
            return {};
        qvx::testing::CloseWithKeys(server_.Pid(), box, "Return");
        return EntriesOf(ProjectFile());
    }

    // The analyzer's default project (the session).
    std::string ProjectFile() const
    {
        for (const std::string& file : server_.FilesEndingWith(".qvxprj"))
            if (std::filesystem::path(file).filename() != "globals.qvxprj")
                return file;
        return {};
    }

private:
    ServerProcess server_;
    pid_t lastServer_ = 0;
};

// The entries name exactly the running programs.
void ExpectEntriesAreTheRunningPrograms(const std::vector<Entry>& entries, const std::map<pid_t, Running>& running)
{
    EXPECT_EQ(entries.size(), running.size()) << Describe(entries, running);
    for (const Entry& entry : entries) {
        const auto it = running.find(static_cast<pid_t>(entry.pid));
        EXPECT_TRUE(it != running.end() && it->second.program == entry.program)
            << "the entry " << entry.program << ":" << entry.pid << " runs; " << Describe(entries, running);
    }
}

// Every stored place is one a user could have left the window at.
void ExpectUsablePlaces(const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        qvx::common::GeometryRect place;
        ASSERT_TRUE(PlaceOf(entry.arguments, place)) << entry.program << ": " << entry.arguments;
        // On the test's 1280 x 1024 screen, larger than a window on its way to the task bar.
        EXPECT_TRUE(place.width >= 160 && place.height >= 120 && place.x + 32 <= 1280 && place.y + 16 <= 1024)
            << entry.program << ": " << entry.arguments;
    }
}

// The programs now running are the entries' programs, each started with its
// entry's place.
void ExpectStartedFromEntries(const std::vector<Entry>& entries, const std::map<pid_t, Running>& running)
{
    std::multiset<std::string> wanted, started;
    for (const Entry& entry : entries) {
        std::string place;
        qvx::common::GeometryRect rect;
        if (PlaceOf(entry.arguments, rect))
            place = qvx::common::WindowGeometry(rect.x, rect.y, rect.width, rect.height).ToText();
        wanted.insert(entry.program + " -g" + place);
    }
    for (const auto& [pid, r] : running)
        started.insert(r.program + " -g" + GeometryOf(r.arguments));
    EXPECT_EQ(started, wanted) << Describe(entries, running);
}

} // namespace

TEST(QvxServSession, ViewsComeBackOnceEachWhereTheyWereAndTheProjectListsWhatIsOpen)
{
    Session session;
    ASSERT_TRUE(session.Start()) << session.Server().process->ErrorText();

    // Four views and the two editors, one after the other (a new window takes
    // the keyboard).
    std::size_t opened = 0;
    for (const char* key : {"ctrl+alt+e", "ctrl+alt+d", "ctrl+alt+s", "ctrl+alt+l", "ctrl+alt+o", ""}) {
        ASSERT_TRUE(*key != '\0' ? session.Key(key) : session.OpenScriptEditor());
        ASSERT_TRUE(session.WaitForPrograms(++opened)) << key << ": " << Describe({}, session.Programs());
    }
    // The user spreads them over the screen (each whole on it: the window
    // manager moves a window that would stick out onto the screen when it
    // opens there).
    int step = 0;
    for (const auto& [pid, r] : session.Programs()) {
        const std::string window = qvx::testing::WaitForMainWindowOf(pid);
        ASSERT_TRUE(qvx::testing::MoveWindow(window, 40 + 60 * step, 200 + 40 * step)) << r.program;
        ++step;
    }
    std::vector<Entry> entries = session.SavedEntries();
    for (const Entry& e : entries) {
        qvx::common::GeometryRect place;
        ASSERT_TRUE(PlaceOf(e.arguments, place)) << e.program << e.arguments;
        EXPECT_GE(place.y, 200) << e.program << " reports where it was moved: " << e.arguments;
    }
    ExpectEntriesAreTheRunningPrograms(entries, session.Programs());

    // The user closes the data view: it is no longer listed.
    pid_t dataView = 0;
    for (const auto& [pid, r] : session.Programs())
        if (r.program == "qvx_dump")
            dataView = pid;
    ASSERT_GT(dataView, 0);
    ASSERT_TRUE(SendKeysTo(qvx::testing::WaitForMainWindowOf(dataView), "ctrl+q"));
    ASSERT_TRUE(qvx::server::testing::WaitForEnd(dataView));
    entries = session.SavedEntries();
    ExpectEntriesAreTheRunningPrograms(entries, session.Programs());
    ASSERT_EQ(entries.size(), 5u);

    // "Reopen closed views" while they run starts no second copies.
    ASSERT_TRUE(session.ReopenClosedViews());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(session.Programs().size(), 5u) << Describe(entries, session.Programs());

    // "Close all views": none runs, all five stay listed.
    const auto before = session.Programs();
    ASSERT_TRUE(session.CloseAllViews());
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return session.Programs().empty(); }, std::chrono::seconds(30)))
        << Describe({}, session.Programs());
    entries = session.SavedEntries();
    EXPECT_EQ(entries.size(), 5u) << Describe(entries, before);
    ExpectUsablePlaces(entries);

    // "Reopen closed views": each comes back once, where it was.
    ASSERT_TRUE(session.ReopenClosedViews());
    ASSERT_TRUE(session.WaitForPrograms(5)) << Describe(entries, session.Programs());
    ExpectStartedFromEntries(entries, session.Programs());
    std::vector<Entry> reopened = session.SavedEntries();
    ExpectEntriesAreTheRunningPrograms(reopened, session.Programs());
    ASSERT_TRUE(session.ReopenClosedViews()); // once more: nothing new
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(session.Programs().size(), 5u) << Describe(reopened, session.Programs());

    // One minimised: it is stored where it stood as a normal window.
    pid_t eventView = 0;
    for (const auto& [pid, r] : session.Programs())
        if (r.program == "qvx_log")
            eventView = pid;
    ASSERT_GT(eventView, 0);
    const std::string eventWindow = qvx::testing::WaitForMainWindowOf(eventView);
    std::string normalPlace;
    for (const Entry& e : reopened)
        if (e.program == "qvx_log")
            normalPlace = GeometryOf(qvx::common::SplitArgumentText(e.arguments));
    ASSERT_TRUE(qvx::testing::MinimiseWindow(eventWindow));
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return qvx::testing::VisibleWindowsOf(eventView).empty(); },
                                        std::chrono::seconds(10)));
    entries = session.SavedEntries();
    ExpectEntriesAreTheRunningPrograms(entries, session.Programs());
    ExpectUsablePlaces(entries);
    for (const Entry& e : entries)
        if (e.program == "qvx_log")
            EXPECT_EQ(GeometryOf(qvx::common::SplitArgumentText(e.arguments)), normalPlace);

    // Quit: the session keeps the five, each with a place a window can have.
    ASSERT_TRUE(session.Key("ctrl+q"));
    ASSERT_EQ(session.Server().process->Wait(std::chrono::seconds(60)), 0) << session.Server().process->ErrorText();
    entries = EntriesOf(session.ProjectFile());
    EXPECT_EQ(entries.size(), 5u) << Describe(entries, {});
    ExpectUsablePlaces(entries);

    // The next start brings back those five, once each, where they were.
    ASSERT_TRUE(session.Start()) << session.Server().process->ErrorText();
    ASSERT_TRUE(session.WaitForPrograms(5)) << Describe(entries, session.Programs());
    ExpectStartedFromEntries(entries, session.Programs());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    qvx::guitest::CaptureScreen("qvx_serv-session-restored");
    for (const auto& [pid, r] : session.Programs())
        CaptureWindow(qvx::testing::WaitForMainWindowOf(pid), ScreenshotPath("session-restored-" + r.program));
    CaptureWindow(session.Server().window, ScreenshotPath("session-restored-server"));
    // And they stand where they stood: they report the places they came with.
    const std::vector<Entry> again = session.SavedEntries();
    ExpectEntriesAreTheRunningPrograms(again, session.Programs());
    ExpectStartedFromEntries(again, session.Programs());
}

// The shipped example, as "Examples" opens it (its project with the record
// beside it): its three views side by side, titled with its name; a record
// opened then names the views' titles as it names the server's.
TEST(QvxServSession, TheExampleOpensItsViewsSideBySideAndTheTitlesFollowTheOpenedRecord)
{
    Session session;
    const std::string examples = qvx::testsupport::SourceDataFolder() + "/examples/";
    const std::string project = session.Server().sandbox.Path("ModbusDemo.qvxprj");
    std::filesystem::copy_file(examples + "ModbusDemo.qvxprj", project);
    std::filesystem::copy_file(examples + "ModbusDemo.qvxlog", session.Server().sandbox.Path("ModbusDemo.qvxlog"));
    const std::string other = session.Server().sandbox.Path("Other.qvxlog");
    std::filesystem::copy_file(examples + "ModbusDemo.qvxlog", other);
    session.Server().Start({project});
    ASSERT_TRUE(session.Server().WaitForWindow()) << session.Server().process->ErrorText();
    ASSERT_TRUE(session.WaitForPrograms(3)) << Describe({}, session.Programs());

    std::map<std::string, Running> byProgram;
    std::map<std::string, std::string> windows;
    for (const auto& [pid, r] : session.Programs()) {
        byProgram[r.program] = r;
        windows[r.program] = qvx::testing::WaitForMainWindowOf(pid);
    }
    ASSERT_EQ(byProgram.size(), 3u);
    ASSERT_TRUE(byProgram.count("qvx_log") && byProgram.count("qvx_protocol") && byProgram.count("qvx_signal"))
        << Describe({}, session.Programs());
    const std::vector<std::string>& protocol = byProgram["qvx_protocol"].arguments;
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "-tModbusRtu"), protocol.end());
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "-m2"), protocol.end()) << "both inputs";
    // Beside each other, none over another.
    std::vector<qvx::common::GeometryRect> places;
    for (const auto& [program, r] : byProgram) {
        qvx::common::GeometryRect place;
        ASSERT_TRUE(qvx::common::WindowGeometry::FromText(GeometryOf(r.arguments), place)) << program;
        places.push_back(place);
    }
    for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const auto& a = places[i];
            const auto& b = places[j];
            EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                        b.y + b.height <= a.y)
                << i << " and " << j << " overlap";
        }
    const auto titlesName = [&](const std::string& name) {
        for (const auto& [program, window] : windows)
            if (qvx::testing::WindowName(window).find(" - " + name) == std::string::npos)
                return false;
        return true;
    };
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return titlesName("ModbusDemo"); }, std::chrono::seconds(20)))
        << qvx::testing::WindowName(windows["qvx_log"]);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    qvx::guitest::CaptureScreen("qvx_serv-example");

    // Another record: the views' titles name it, as the server's does.
    ASSERT_TRUE(session.Key("ctrl+o"));
    const std::string chooser = qvx::testing::WaitForWindowOf(session.Server().Pid(), "Open a record file");
    ASSERT_FALSE(chooser.empty());
    ASSERT_TRUE(qvx::testing::AnswerFileChooser(session.Server().Pid(), chooser, other));
    EXPECT_TRUE(qvx::guitest::WaitUntil(
        [&] { return qvx::testing::WindowName(session.Server().window).find("Other") != std::string::npos; },
        std::chrono::seconds(30)));
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return titlesName("Other"); }, std::chrono::seconds(20)))
        << qvx::testing::WindowName(windows["qvx_log"]);
    CaptureWindow(windows["qvx_log"], ScreenshotPath("example-other-record-event-view"));
}
