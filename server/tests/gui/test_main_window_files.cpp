// The server's main window in this process with its file dialogs replaced by
// scripted answers: a record saved on the save thread and opened again, the
// follow-ups of a save (the new record starts, the window closes), the
// unsaved-data question and a save that fails.
#include "device/Analyzer.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/gui/WindowPlace.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ModalDialogAnswerer.h"
#include "server/core/MenuRules.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/core/SharedRecord.h"
#include "server/dialogs/BookmarksDialog.h"
#include "server/dialogs/FileDialog.h"
#include "server/settings/SettingsDocument.h"
#include "server/tests/gui/ServerWindow.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <deque>
#include <filesystem>

using namespace qvx::server;
using qvx::guitest::CaptureScreen;
using qvx::guitest::ModalDialogAnswerer;
using qvx::guitest::ProcessEvents;
using qvx::guitest::SettleWindows;
using qvx::guitest::WaitUntil;
using qvx::server::testing::kLine9600;
using qvx::server::testing::ServerWindow;

namespace fs = std::filesystem;

namespace {

// What the file dialogs were asked and what they answer next ("" = cancel).
struct DialogScript {
    // Taken from the front, one for each dialog, so a test pushes its answer before it sends the
    // command that opens the dialog.
    std::deque<std::string> answers;
    // Grows with each dialog and is not cleared, so a test that opens a second dialog looks at
    // `back()`.
    std::vector<FileKind> asked;
};

// Stands in for the real dialogs: each request is noted in the script and answered from it at
// once, without a window or a wait.
class ScriptedFileDialogs : public FileDialogFactory {
public:
    explicit ScriptedFileDialogs(DialogScript& script) : script_(script) {}
    std::string AskPath(wxWindow*, FileKind kind, const std::string&, const std::string&) override
    {
        script_.asked.push_back(kind);
        // EXPECT marks the test as failed but goes on, so the check below is still needed:
        // `front()` on an empty deque is undefined. The unexpected dialog then counts as
        // cancelled.
        EXPECT_FALSE(script_.answers.empty()) << "a file dialog nobody expected";
        if (script_.answers.empty())
            return {};
        std::string answer = script_.answers.front();
        script_.answers.pop_front();
        return answer;
    }

private:
    // A reference, not a copy: answers pushed after the window is built must be seen here, and the
    // kinds asked must be seen by the test.
    DialogScript& script_;
};

class FilesWindow : public ServerWindow {
public:
    // The member `script` is constructed before this body runs, so the factory can already be
    // given a reference to it.
    explicit FilesWindow(const Prepare& prepare = {}) : ServerWindow(kLine9600, 0, "1280", false, 0, prepare)
    {
        Frame().SetFileDialogs(std::make_unique<ScriptedFileDialogs>(script));
    }

    // Records until some events came, then stops: the record is unsaved.
    std::uint32_t RecordSome()
    {
        Command(kCmdStart);
        // The count may pass 20 before the stop takes effect. The value returned is therefore read
        // again after the record has stopped, and the tests compare file sizes and reopened
        // records with exactly that number.
        EXPECT_TRUE(WaitUntil([&] { return Frame().Store().Array().Count() >= 20; }));
        Command(kCmdStop);
        EXPECT_TRUE(WaitUntil([&] { return Frame().Control().RecordState() == kStopped; }));
        ProcessEvents();
        EXPECT_TRUE(Frame().HasUnsavedData());
        return Frame().Store().Array().Count();
    }
    std::uint32_t Count() { return Frame().Store().Array().Count(); }
    // The save thread has ended: the saved state changed, or a message came.
    bool WaitForSaved()
    {
        // Just the unsaved flag ends this wait early. A save that fails leaves the flag set, so
        // the wait runs out and the result is false.
        return WaitUntil([&] { return !Frame().HasUnsavedData(); });
    }
    std::string Title() { return Frame().GetTitle().utf8_string(); }

    DialogScript script;
};

std::uintmax_t RecordFileSize(std::uint32_t events)
{
    // A fixed part plus 24 bytes for each event: 20 events give 3072 + 480 = 3552. The cast comes
    // before the product, so a large count is not multiplied in 32 bits.
    return 3072u + 24u * static_cast<std::uintmax_t>(events);
}

// The unsaved-data question: shown for its picture, then answered.
ModalDialogAnswerer::Handler AnswerQuestion(int answer, const std::string& screenshot = {})
{
    // Both values are captured by copy because the handler runs after this function has returned
    // and the `screenshot` reference may be gone. The title check makes a different dialog fail
    // the test.
    return [answer, screenshot](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "You have unsaved data!");
        if (!screenshot.empty()) {
            dialog->Show();
            SettleWindows();
            CaptureScreen(screenshot);
            dialog->Hide();
        }
        return answer;
    };
}

// Moves a shown window as a user drags it and sizes its client area.
void MoveAndSize(wxTopLevelWindow& window, const wxRect& place)
{
    // Position of the frame but size of the client area: the same pair that `StandsAt` compares,
    // so one rectangle serves for both.
    window.Move(place.GetPosition());
    window.SetClientSize(place.GetSize());
    SettleWindows();
}

// Waits until the window stands at `place` (its frame's position, its client
// size) once the window manager has placed it.
::testing::AssertionResult StandsAt(wxTopLevelWindow& window, const wxRect& place)
{
    // The place is polled because the window manager may move the window some time after the
    // request. Returning an AssertionResult lets EXPECT_TRUE and ASSERT_TRUE print where the
    // window really stands.
    if (WaitUntil([&] { return qvx::common::FramePlace(window) == place; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << window.GetTitle() << " stands at "
                                         << ::testing::PrintToString(qvx::common::FramePlace(window)) << ", not at "
                                         << ::testing::PrintToString(place);
}

} // namespace

// First of the file: the main window is then the process's first window, as
// in qvx_serv, and the toolkit learns the frame's size only at its first show.
TEST(MainWindowFiles, AtTheStartTheMainWindowStandsWhereTheSessionLeftItAndSavesThatPlaceAgain)
{
    // Width x height + x + y, so this text is `wxRect(150, 120, 1000, 560)` in the check below.
    const std::string place = "1000x560+150+120";
    std::string defaults;
    // The path is kept outside the callback because the same file is read again after the close.
    // An ASSERT in here leaves the lambda, not the test.
    const ServerWindow::Prepare prepare = [&](ServerWindow&) {
        defaults = UserDataFolder() + "/Defaults/QVX-RS232-PLUS-QVX00031.qvxprj";
        // The folder has to exist before the document is saved into it; one that is already there
        // is no error.
        fs::create_directories(fs::path(defaults).parent_path());
        qvx::app::SettingsDocument session(nullptr);
        session.PutString("ControlSettings.Display.Geometry", place);
        ASSERT_TRUE(session.Save(defaults));
    };
    FilesWindow window(prepare);
    EXPECT_TRUE(StandsAt(window.Frame(), wxRect(150, 120, 1000, 560)));
    CaptureScreen("files-session-place");
    window->Close();
    // The place is read back from the file only after the window has gone, so that all the closing
    // writes is on disk.
    ASSERT_TRUE(WaitUntil([&] { return !window.IsOpen(); }));
    qvx::app::SettingsDocument saved(nullptr);
    ASSERT_TRUE(saved.Load(defaults));
    EXPECT_EQ(saved.GetString("ControlSettings.Display.Geometry"), place);
}

TEST(MainWindowFiles, ARecordSavedOnTheSaveThreadOpensAgainWithItsEventsAndRegion)
{
    FilesWindow window;
    const std::uint32_t count = window.RecordSome();
    window->AddRegion(1'000'000, 3'000'000, true);
    const std::string file = window.File("first.qvxlog");

    // The answer is queued first, as the dialog is asked while the command is being handled.
    window.script.answers.push_back(file);
    window.Command(kCmdSaveRecord);
    // The save runs on its own thread. The file's size means nothing until it has finished, so the
    // test stops here if it does not.
    ASSERT_TRUE(window.WaitForSaved());
    ASSERT_EQ(window.script.asked, std::vector<FileKind>{FileKind::SaveRecord});
    EXPECT_EQ(fs::file_size(file), RecordFileSize(count));
    // The title is cut from its first " - " to the end, so this also checks that the name has lost
    // its extension and that nothing follows it.
    EXPECT_EQ(window.Title().substr(window.Title().find(" - ")), " - first") << window.Title();
    SettleWindows();
    CaptureScreen("files-saved-record");

    // A new record asks nothing (all is saved) and empties the record.
    window.Command(kCmdNewRecord);
    // Events and region must be gone here, or finding them after the open would not prove that
    // they came from the file.
    EXPECT_EQ(window.Count(), 0u);
    EXPECT_FALSE(window->Shared().Info().Region(0).IsDefined());

    window.script.answers.push_back(file);
    window.Command(kCmdOpenRecord);
    // No wait is needed as after a save: the record is expected to be complete when the open
    // command returns.
    EXPECT_EQ(window.script.asked.back(), FileKind::OpenRecord);
    EXPECT_EQ(window.Count(), count);
    EXPECT_FALSE(window->HasUnsavedData()) << "a record just opened is saved";
    EXPECT_TRUE(window->Shared().Info().Region(0).IsDefined()) << "the region comes back in its slot";
    EXPECT_EQ(window->Shared().Info().Region(0).Start(), 1'000'000);
    EXPECT_EQ(window.Title().substr(window.Title().find(" - ")), " - first") << window.Title();
    SettleWindows();
    CaptureScreen("files-opened-record");
}

TEST(MainWindowFiles, TheUnsavedDataQuestionBeforeANewRecordDecidesWhatIsSavedAndWhetherItStarts)
{
    struct Case {
        const char* name;
        int answer;
        bool fileChosen; // the save dialog gives a name (only asked after Yes)
        bool saved;
        bool starts;
    };
    // Cancelling the file dialog after Yes counts as cancelling the whole start: nothing is saved
    // and the old record stays. No starts the new record without writing a file.
    const Case cases[] = {
        {"yes", wxID_YES, true, true, true},
        {"yes-dialog-cancelled", wxID_YES, false, false, false},
        {"no", wxID_NO, false, false, true},
        {"cancel", wxID_CANCEL, false, false, false},
    };
    for (const Case& c : cases) {
        FilesWindow window;
        const std::uint32_t count = window.RecordSome();
        const std::string file = window.File("before-new.qvxlog");
        ModalDialogAnswerer answers;
        // One row alone passes a picture name; the others pass an empty one, which skips the
        // showing of the dialog.
        answers.Answer(AnswerQuestion(c.answer, c.answer == wxID_YES && c.fileChosen ? "files-unsaved-question" : ""));
        // For No and Cancel the script stays empty, so a file dialog that opened all the same
        // would fail in `AskPath`.
        if (c.answer == wxID_YES)
            window.script.answers.push_back(c.fileChosen ? file : "");
        window.Command(kCmdStart);
        EXPECT_EQ(answers.Seen().size(), 1u) << c.name;
        EXPECT_EQ(window.script.asked.size(), c.answer == wxID_YES ? 1u : 0u) << c.name;
        if (c.starts) {
            EXPECT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kRecording; })) << c.name;
        } else {
            // Here the wait is meant to run out: the state must stay stopped for the whole 500 ms.
            // The limit is short because a passing case spends all of it.
            EXPECT_FALSE(
                WaitUntil([&] { return window->Control().RecordState() != kStopped; }, std::chrono::milliseconds(500)))
                << c.name;
        }
        // When the answer was Yes and a name was given, recording has already begun at this point,
        // so the file must have been written before the start.
        EXPECT_EQ(fs::exists(file), c.saved) << c.name;
        if (c.saved) {
            // `count` was taken before the start command, so a file holding events of the new
            // record would have another size.
            EXPECT_EQ(fs::file_size(file), RecordFileSize(count))
                << c.name << ": the old record, before it was cleared";
        }
        if (!c.starts) {
            EXPECT_EQ(window->Control().RecordState(), kStopped) << c.name;
            EXPECT_EQ(window.Count(), count) << c.name << ": the record stays";
            EXPECT_TRUE(window->HasUnsavedData()) << c.name;
        }
        if (c.starts) {
            window.Command(kCmdStop);
            EXPECT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kStopped; })) << c.name;
            ProcessEvents();
        }
        // The next window's question must not meet this record's unsaved data.
        ModalDialogAnswerer closing;
        // Closing asks about unsaved data again, and No lets the window go without a file dialog.
        closing.Answer(wxID_NO);
        window->Close();
        ProcessEvents();
    }
}

TEST(MainWindowFiles, TheCloseSavesFirstAndClosesOnlyAfterACompletedSave)
{
    struct Case {
        const char* name;
        std::string folder; // where the save dialog points; empty: cancelled
        bool closes;
    };
    const Case cases[] = {
        {"saved", "", true},
        {"folder-missing", "/missing-folder", false},
        {"dialog-cancelled", "-", false},
    };
    for (const Case& c : cases) {
        FilesWindow window;
        const std::uint32_t count = window.RecordSome();
        // An empty folder means a file in the test's own folder, "-" gives an empty answer, which
        // cancels the dialog, and any other text is put before the file name:
        // "/missing-folder/at-close.qvxlog".
        const std::string file = c.folder.empty() ? window.File("at-close.qvxlog")
            : c.folder == "-"                     ? std::string()
                                                  : c.folder + "/at-close.qvxlog";
        window.script.answers.push_back(file);
        ModalDialogAnswerer answers;
        answers.Answer(AnswerQuestion(wxID_YES));
        std::string message;
        if (c.folder == "/missing-folder") {
            // Queued second, so the question takes the first answer and the message about the
            // failed save takes this one. Should the box be of another type, `message` stays empty
            // and the search for the file name below fails.
            answers.Answer([&](wxDialog* box) {
                SettleWindows();
                CaptureScreen("files-save-failed");
                if (auto* shown = dynamic_cast<wxMessageDialog*>(box))
                    message = shown->GetMessage().utf8_string();
                return wxID_OK;
            });
        }
        window->Close();
        if (c.closes) {
            // The window outlives the call to `Close` while the save thread works, so its end is
            // waited for before the file is measured.
            ASSERT_TRUE(WaitUntil([&] { return !window.IsOpen(); })) << c.name;
            EXPECT_EQ(fs::file_size(file), RecordFileSize(count)) << c.name;
            continue;
        }
        // With the missing folder two answers must be used up, and the second is the message that
        // follows the failed save. After a cancelled dialog the question is the only one.
        ASSERT_TRUE(WaitUntil([&] { return answers.Pending() == 0; })) << c.name;
        ProcessEvents();
        EXPECT_TRUE(window.IsOpen()) << c.name << ": the window stays";
        EXPECT_TRUE(window->HasUnsavedData()) << c.name;
        EXPECT_EQ(window.Count(), count) << c.name;
        if (c.folder == "/missing-folder") {
            EXPECT_NE(message.find(file), std::string::npos) << "the message names the file: " << message;
            EXPECT_FALSE(fs::exists(file));
        }
        ModalDialogAnswerer closing;
        closing.Answer(wxID_NO);
        window->Close();
        ProcessEvents();
    }
}

TEST(MainWindowFiles, AProjectKeepsWhereTheWindowsStandAndWhetherTheRegionsWindowIsShown)
{
    FilesWindow window;
    BookmarksDialog* regions = window->Regions();
    window.Command(kCmdRegions);
    ASSERT_TRUE(regions->IsShown());
    // Moved and sized as a user leaves them: frame positions, client sizes.
    const wxRect regionsPlace(40, 50, 420, 400);
    const wxRect mainPlace(10, 20, 1000, 600);
    MoveAndSize(*regions, regionsPlace);
    MoveAndSize(window.Frame(), mainPlace);
    // Both windows must have arrived before their screen positions are noted below, as those are
    // compared again after the project is loaded.
    ASSERT_TRUE(StandsAt(*regions, regionsPlace));
    ASSERT_TRUE(StandsAt(window.Frame(), mainPlace));
    // The client corner in screen coordinates is a second measure, independent of `FramePlace`: it
    // would show a window that came back shifted by its border or title bar.
    const wxPoint regionsClient = regions->ClientToScreen(wxPoint(0, 0));
    const wxPoint mainClient = window->ClientToScreen(wxPoint(0, 0));
    CaptureScreen("files-project-windows");

    const std::string project = window.File("placed.qvxprj");
    window.script.answers.push_back(project);
    window.Command(kCmdSaveProject);
    ASSERT_EQ(window.script.asked, std::vector<FileKind>{FileKind::SaveProject});
    qvx::app::SettingsDocument saved(nullptr);
    ASSERT_TRUE(saved.Load(project));
    EXPECT_EQ(saved.GetString("ControlSettings.Bookmarks.Geometry"), "420x400+40+50");
    EXPECT_EQ(saved.GetString("ControlSettings.Bookmarks.ShowOnStart"), "1");
    EXPECT_EQ(saved.GetString("ControlSettings.Display.Geometry"), "1000x600+10+20");

    // Loading puts the windows back; what a project cannot mean leaves them.
    struct Case {
        const char* regionsGeometry;
        const char* shown;
        wxRect expected; // of the regions window
        bool expectShown;
    };
    // Differs from the saved place in position and size, so a window left alone can be told from
    // one that was put back.
    const wxRect elsewhere(300, 200, 380, 420);
    // Geometry and visibility are judged apart: "0x0+0+0" with "1" leaves the place but shows the
    // window. Of the texts tried, just "1" shows it. In the last row the size of 600x500 is kept
    // and only the position changes, from 9000,9000 to 1220,964.
    const Case cases[] = {
        {"420x400+40+50", "1", regionsPlace, true},
        {"420x400+40+50", "0", regionsPlace, false},
        {"", "", elsewhere, false},
        {"junk", "yes", elsewhere, false},
        {"0x0+0+0", "1", elsewhere, true},
        {"420x400+-40+50", "2", elsewhere, false},
        {"99999999999x400+40+50", "", elsewhere, false},
        {"600x500+9000+9000", "1", wxRect(1220, 964, 600, 500), true}, // fitted onto the display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regionsGeometry);
        // Only the two keys of the regions window change from row to row. The main window's
        // geometry stays in `saved`, so each load must bring it back to `mainPlace`.
        saved.PutString("ControlSettings.Bookmarks.Geometry", c.regionsGeometry);
        saved.PutString("ControlSettings.Bookmarks.ShowOnStart", c.shown);
        ASSERT_TRUE(saved.Save(project));
        // Hidden and moved away before each load, so that what is seen afterwards is the work of
        // the load and not left over from the row before.
        regions->Hide();
        qvx::common::PlaceFrame(*regions, elsewhere);
        MoveAndSize(window.Frame(), wxRect(0, 0, 960, 640));
        window.script.answers.push_back(project);
        window.Command(kCmdOpenProject);
        SettleWindows();
        EXPECT_EQ(window.script.asked.back(), FileKind::OpenProject);
        EXPECT_EQ(regions->IsShown(), c.expectShown) << c.shown;
        EXPECT_TRUE(StandsAt(*regions, c.expected));
        EXPECT_TRUE(StandsAt(window.Frame(), mainPlace));
        // Comparing addresses finds the first row, which works because `c` is a reference into the
        // array and not a copy.
        if (&c == &cases[0]) {
            // On the screen where they stood when saved, and saved again alike.
            EXPECT_EQ(regions->ClientToScreen(wxPoint(0, 0)), regionsClient);
            EXPECT_EQ(window->ClientToScreen(wxPoint(0, 0)), mainClient);
            CaptureScreen("files-project-windows-back");
            const std::string again = window.File("placed-again.qvxprj");
            window.script.answers.push_back(again);
            window.Command(kCmdSaveProject);
            qvx::app::SettingsDocument resaved(nullptr);
            ASSERT_TRUE(resaved.Load(again));
            // Saving what was just loaded must give the same text, or the windows would creep a
            // little with each save and load.
            EXPECT_EQ(resaved.GetString("ControlSettings.Bookmarks.Geometry"), "420x400+40+50");
            EXPECT_EQ(resaved.GetString("ControlSettings.Display.Geometry"), "1000x600+10+20");
        }
    }
}
