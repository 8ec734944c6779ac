// The main window's ways to a file besides its dialogs, in this process on a
// simulated analyzer: the "Recent Records/Projects" submenu of the File menu,
// a file dropped on the window, the empty session of -e, and the save's
// progress window with the record buttons off while it writes.
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ModalDialogAnswerer.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/core/MenuRules.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/core/SharedRecord.h"
#include "server/dialogs/FileDialog.h"
#include "server/dialogs/qvxProgressDialog.h"
#include "server/tests/gui/ServerWindow.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/menu.h>

#include <deque>
#include <filesystem>
#include <fstream>

using namespace qvx::server;
using qvx::guitest::ModalDialogAnswerer;
using qvx::guitest::ProcessEvents;
using qvx::guitest::WaitUntil;
using qvx::server::testing::kLine9600;
using qvx::server::testing::ServerWindow;

namespace fs = std::filesystem;

namespace {

// Drives the server's main window by menu commands and checks what it then holds: the record
// count, the title, the recent-file list and the files on disk. A queue of paths takes the place
// of the file dialogs: a test pushes a path and sends the command, and the window's dialog factory
// takes the path from the front. Paths must therefore be pushed before the command that asks, in
// the order of the asking. Modal questions are answered separately, by an answerer that has to
// exist before the command that raises them.
class Answers : public FileDialogFactory {
public:
    // Keeps a reference, not a copy, so that paths pushed after the window has its factory are
    // still seen. The queue belongs to the session window.
    explicit Answers(std::deque<std::string>& answers) : answers_(answers) {}
    std::string AskPath(wxWindow*, FileKind, const std::string&, const std::string&) override
    {
        // A failed EXPECT lets the test run on, so the empty queue is tested again below: front()
        // on an empty deque is undefined. The empty path is returned instead.
        EXPECT_FALSE(answers_.empty()) << "a file dialog nobody expected";
        if (answers_.empty())
            return {};
        std::string answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    std::deque<std::string>& answers_;
};

// Searches the toolkit's list of top-level windows, so it needs no help from the frame. A dialog
// that is already being deleted counts as gone, which lets the waits for the end of a save finish.
// The pointer is borrowed and may be null.
qvxProgressDialog* OpenProgressWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* progress = dynamic_cast<qvxProgressDialog*>(window); progress && !progress->IsBeingDeleted())
            return progress;
    return nullptr;
}

class SessionWindow : public ServerWindow {
public:
    explicit SessionWindow(const Prepare& prepare = {}, const Adjust& adjust = {})
        : ServerWindow(kLine9600, 0, "1280", false, 0, prepare, adjust)
    {
        // Done in the body because the queue is a member of this class and exists only after the
        // base class has built the window.
        Frame().SetFileDialogs(std::make_unique<Answers>(answers));
    }

    std::uint32_t Count() { return Frame().Store().Array().Count(); }
    // Records until at least that many entries are there, then stops. Entries may still arrive
    // before the stop takes effect, so the count is returned after it and can exceed the argument;
    // callers compare with the returned value.
    std::uint32_t RecordSome(std::uint32_t atLeast)
    {
        Command(kCmdStart);
        EXPECT_TRUE(WaitUntil([&] { return Count() >= atLeast; }));
        Command(kCmdStop);
        EXPECT_TRUE(WaitUntil([&] { return Frame().Control().RecordState() == kStopped; }));
        ProcessEvents();
        return Count();
    }
    // Saves the record under the name (the file dialog's answer).
    void SaveAs(const std::string& path)
    {
        // The answer goes in first, because the command asks for the path while it is being
        // handled.
        answers.push_back(path);
        Command(kCmdSaveRecord);
        // Ended: the progress window has gone.
        EXPECT_TRUE(WaitUntil([&] { return OpenProgressWindow() == nullptr && fs::exists(path); })) << path;
        EXPECT_FALSE(Frame().HasUnsavedData());
    }
    void OpenRecord(const std::string& path)
    {
        answers.push_back(path);
        Command(kCmdOpenRecord);
    }
    // The texts of the recent-file submenu's entries, in menu order.
    std::vector<std::string> RecentEntries()
    {
        std::vector<std::string> texts;
        wxMenuItem* item = Frame().GetMenuBar()->FindItem(kCmdRecentMenu);
        // A missing submenu gives an empty list, the same as no entries; the first test checks
        // separately that the item itself is absent.
        if (item == nullptr || item->GetSubMenu() == nullptr)
            return texts;
        for (const wxMenuItem* entry : item->GetSubMenu()->GetMenuItems())
            texts.push_back(entry->GetItemLabel().utf8_string());
        return texts;
    }

    // Shared with the dialog factory by reference: tests push at the back, dialogs take from the
    // front.
    std::deque<std::string> answers;
};

} // namespace

TEST(MainWindowSession, OpenedRecordsAndProjectsAreListedInTheFileMenuAndAnEntryOpensItsFile)
{
    SessionWindow window;
    EXPECT_TRUE(window.RecentEntries().empty());
    EXPECT_EQ(window->GetMenuBar()->FindItem(kCmdRecentMenu), nullptr) << "no submenu without entries";

    const std::uint32_t first = window.RecordSome(10);
    const std::string a = window.File("a.qvxlog");
    window.SaveAs(a);
    // Asking for ten more than the first record holds makes the two lengths differ, so a count
    // alone tells which file is open. It also keeps the wait from being satisfied by the first
    // record's count.
    const std::uint32_t second = window.RecordSome(first + 10);
    const std::string b = window.File("b.qvxlog");
    window.SaveAs(b);
    ASSERT_GT(second, first);

    window.OpenRecord(a);
    window.OpenRecord(b);
    ASSERT_EQ(window.Count(), second);
    EXPECT_EQ(window.RecentEntries(), (std::vector<std::string>{"1 " + b, "2 " + a})) << "newest first";
    window.OpenRecord(a);
    EXPECT_EQ(window.RecentEntries(), (std::vector<std::string>{"1 " + b, "2 " + a})) << "a listed file keeps its place";

    // A project saved and opened again comes in front, then the project's
    // record that opens with it.
    const std::string project = window.File("Pumps.qvxprj");
    const std::string projectRecord = window.File("Pumps.qvxlog");
    // Two dialogs, two answers: the same path is pushed once for saving and once more for opening.
    window.answers.push_back(project);
    window.Command(kCmdSaveProject);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(project) && OpenProgressWindow() == nullptr; }));
    window.answers.push_back(project);
    window.Command(kCmdOpenProject);
    EXPECT_EQ(window.RecentEntries(),
              (std::vector<std::string>{"1 " + projectRecord, "2 " + project, "3 " + b, "4 " + a}));

    // Entry 4 (identifier 6068) opens its record.
    window.Command(kCmdNewRecord);
    // The count must be zero here, or the check after the next command could pass on a record that
    // was already loaded.
    ASSERT_EQ(window.Count(), 0u);
    // An entry's identifier is the submenu's plus its position, counted from 1. Position 4 is
    // a.qvxlog, the oldest, whose count is the first one.
    window.Command(kCmdRecentMenu + 4);
    EXPECT_EQ(window.Count(), first) << "entry 4 is " << a;
    EXPECT_TRUE(window->GetTitle().EndsWith(" - a")) << window->GetTitle();

    // A file that has gone is said, and Yes takes it off the list.
    fs::remove(b);
    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_NO);
        // Opening entry 4 moved nothing, so position 3 is still b.qvxlog, which has just been
        // removed from the disk.
        window.Command(kCmdRecentMenu + 3);
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0].title, "File not found");
        EXPECT_NE(answers.Seen()[0].message.Find(wxString::FromUTF8(b)), wxNOT_FOUND);
    }
    EXPECT_EQ(window.RecentEntries().size(), 4u) << "No keeps it";
    {
        // A new answerer starts with an empty list of seen dialogs, so the count of one below
        // belongs to this command.
        ModalDialogAnswerer answers;
        answers.Answer(wxID_YES);
        window.Command(kCmdRecentMenu + 3);
        EXPECT_EQ(answers.Seen().size(), 1u);
    }
    EXPECT_EQ(window.RecentEntries(), (std::vector<std::string>{"1 " + projectRecord, "2 " + project, "3 " + a}));
    EXPECT_EQ(window.Count(), first) << "the record shown stays";

    // The session keeps the list, newest first.
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK); // "Default settings are updated sucessfully"
    window.Command(kCmdSaveDefault);
    // The settings hold the bare paths; the leading numbers exist in the menu texts alone.
    EXPECT_EQ(window->Settings().RecentFiles(), (std::vector<std::string>{projectRecord, project, a}));
}

TEST(MainWindowSession, ADroppedRecordOpensOnlyTheFirstOfSeveralAndAnEmptyDropIsRefused)
{
    SessionWindow window;
    const std::uint32_t count = window.RecordSome(10);
    const std::string record = window.File("dropped.qvxlog");
    window.SaveAs(record);
    window.Command(kCmdNewRecord);
    ASSERT_EQ(window.Count(), 0u);

    auto* target = dynamic_cast<wxFileDropTarget*>(window->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the main window takes dropped files";
    EXPECT_FALSE(target->OnDropFiles(5, 5, wxArrayString()));
    wxArrayString files;
    files.Add(wxString::FromUTF8(record));
    // This second file is never created. The title and the single recent entry below show that the
    // drop did not go on to it.
    files.Add(wxString::FromUTF8(window.File("other.qvxlog")));
    EXPECT_TRUE(target->OnDropFiles(5, 5, files));
    ProcessEvents();
    EXPECT_EQ(window.Count(), count);
    EXPECT_TRUE(window->GetTitle().EndsWith(" - dropped")) << window->GetTitle();
    EXPECT_EQ(window.RecentEntries(), std::vector<std::string>{"1 " + record});

    // While a recording runs a drop opens nothing.
    window.Command(kCmdStart);
    ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; }));
    const std::uint32_t before = window.Count();
    wxArrayString one;
    one.Add(wxString::FromUTF8(record));
    // The result of the drop is not checked; the running state and a count that has not shrunk
    // show that the recording was left alone.
    target->OnDropFiles(5, 5, one);
    EXPECT_EQ(window->Control().RecordState(), kRecording);
    EXPECT_GE(window.Count(), before) << "the recording goes on";
    window.Command(kCmdStop);
}

TEST(MainWindowSession, StartEmptyLoadsNeitherTheDefaultProjectNorItsViews)
{
    const std::string defaults = "ControlSettings\n{\n    Connection\n    {\n        Transmission 0\n        UART\n"
                                 "        {\n            Bitrate 19200\n            Databits 8\n            Parity 2\n"
                                 "        }\n    }\n}\n";
    // The project has to be on disk before the window loads its settings, so it is written from
    // the prepare function and not after construction.
    ServerWindow::Prepare prepare = [&](ServerWindow&) {
        const std::string path = UserDataFolder() + "/Defaults/QVX-RS232-PLUS-QVX00031.qvxprj";
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is closed at the end of this statement, so the text is completely
        // written when the function returns.
        std::ofstream(path, std::ios::binary) << defaults;
    };
    struct Case {
        bool empty;
        int bitrate;
    };
    // The project's 19200 differs from the 115200 of a session without it, so the rate tells
    // whether the project was loaded. Settings, shared record and record header must agree.
    for (const Case c : {Case{false, 19200}, Case{true, 115200}}) {
        SCOPED_TRACE(c.empty ? "-e" : "without -e");
        SessionWindow window(prepare, [&](StartupOptions& options) { options.startEmpty = c.empty; });
        EXPECT_EQ(window->Settings().GetUart().bitrate, c.bitrate);
        EXPECT_EQ(window->Shared().Info().GetBitrate(), c.bitrate);
        EXPECT_EQ(window->Control().Header().Bitrate(), c.bitrate);
    }
}

TEST(MainWindowSession, AnEmptySessionLeavesTheDefaultProjectAsItWasUnlessTheMenuSavesIt)
{
    // The user's default project with a line setting of theirs.
    const std::string defaults = "ControlSettings\n{\n    Connection\n    {\n        UART\n        {\n"
                                 "            Bitrate 19200\n        }\n    }\n}\n";
    // Filled in by the prepare function while the window is constructed, and read again after the
    // window has closed. It is declared outside the loop because the lambda holds it by reference.
    std::string path;
    ServerWindow::Prepare prepare = [&](ServerWindow&) {
        path = UserDataFolder() + "/Defaults/QVX-RS232-PLUS-QVX00031.qvxprj";
        fs::create_directories(fs::path(path).parent_path());
        // Runs for each case, so what one session wrote into the file does not carry over to the
        // next. Binary mode keeps the bytes equal to the string they are compared with later.
        std::ofstream(path, std::ios::binary) << defaults;
    };
    struct Case {
        const char* name;
        bool empty;
        bool savedByMenu;
        // Whether the file's bytes differ from the prepared text after closing. A normal session
        // rewrites it on closing; an empty one does so only through the menu command.
        bool written;
    };
    const Case cases[] = {
        {"-e, closed", true, false, false},
        {"-e, \"Save as default project\", closed", true, true, true},
        {"without -e, closed", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionWindow window(prepare, [&](StartupOptions& options) { options.startEmpty = c.empty; });
        if (c.empty)
            qvx::guitest::CaptureScreen("session-empty");
        if (c.savedByMenu) {
            ModalDialogAnswerer answers;
            answers.Answer(wxID_OK); // "Default settings are updated sucessfully"
            window.Command(kCmdSaveDefault);
            EXPECT_EQ(answers.Seen().size(), 1u);
        }
        window->Close();
        // The file is compared after the window has gone, so that anything written during closing
        // is included.
        ASSERT_TRUE(WaitUntil([&] { return !window.IsOpen(); }));
        EXPECT_EQ(qvx::testsupport::ReadFile(path) != defaults, c.written);
    }
}

TEST(MainWindowSession, TheSaveShowsItsOwnProgressWindowWithAbortAndTheRecordButtonsRestMeanwhile)
{
    SessionWindow window;
    window.RecordSome(10);
    ASSERT_TRUE(window.Button(kCmdStart)->IsActive());
    const std::string path = window.File("progress.qvxlog");
    window.answers.push_back(path);
    // The command alone, without the event loop: the save has begun and has
    // not been seen to end.
    wxCommandEvent save(wxEVT_MENU, kCmdSaveRecord);
    window->GetEventHandler()->ProcessEvent(save);

    qvxProgressDialog* progress = OpenProgressWindow();
    // Fatal on failure, since the pointer is used in the next lines.
    ASSERT_NE(progress, nullptr) << "the server's own progress window";
    EXPECT_EQ(progress->GetTitle(), "Save recorded data");
    auto* abort = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->GetLabel(), "Abort");
    for (int id : {kCmdStart, kCmdPause, kCmdStop})
        EXPECT_FALSE(window.Button(id)->IsActive()) << "record button " << id << " while the save runs";

    // First the data must be saved, then the progress window must go; the buttons are checked
    // after both.
    ASSERT_TRUE(WaitUntil([&] { return !window->HasUnsavedData() && fs::exists(path); }));
    ASSERT_TRUE(WaitUntil([&] { return OpenProgressWindow() == nullptr; }));
    EXPECT_TRUE(window.Button(kCmdStart)->IsActive()) << "Start again once the save has ended";
    // Pause stays off because the save ends in the stopped state, with nothing running to pause.
    EXPECT_FALSE(window.Button(kCmdPause)->IsActive());
}
