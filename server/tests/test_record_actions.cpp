// The record and project actions of the main window: the unsaved-data
// question, what runs after a save (only its follow-up), cancelled dialogs,
// actions while a save runs, projects with and without their record file.
#include "server/core/RecordActions.h"
#include "server/core/RecordControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace qvx::server;

namespace {

// Writes each action, dialog and message into calls, in order, so a test can compare the whole
// course of an action with a list. Plain queries, such as whether a save runs or a file exists,
// leave no entry. The defaults stand for a user with unsaved data who answers Save.
class FakeUi : public RecordActionsUi {
public:
    std::vector<std::string> calls;
    bool unsaved = true;
    int answer = kAnswerYes;
    std::map<FileKind, std::string> paths; // what each dialog returns; absent: cancelled
    bool saving = false;
    // Pending means the save goes on after the call returns and its follow-up comes later; Done
    // means there is nothing to wait for.
    ProjectSave projectSave = ProjectSave::Pending;
    std::set<std::string> files;
    std::string project;

    bool HasUnsavedData() override { return unsaved; }
    int AskSaveUnsavedData() override
    {
        calls.push_back("ask");
        return answer;
    }
    // An empty path stands for a cancelled dialog. The kind is logged as its number: 3 is the
    // dialog for saving a record, 1 the one for opening a record.
    std::string AskPath(FileKind kind, const std::string&) override
    {
        calls.push_back("dialog " + std::to_string(static_cast<int>(kind)));
        auto it = paths.find(kind);
        return it == paths.end() ? std::string() : it->second;
    }
    bool SaveRecord(const std::string& path, int followUp, const std::string& text) override
    {
        // The follow-up's text comes last, so an entry with an empty text ends in a space, as in
        // "save /s.qvxlog 4 ".
        calls.push_back("save " + path + " " + std::to_string(followUp) + " " + text);
        return true;
    }
    ProjectSave SaveProjectAs(int followUp, const std::string& text) override
    {
        calls.push_back("save project " + std::to_string(followUp) + " " + text);
        return projectSave;
    }
    bool SaveRunning() override { return saving; }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool OpenRecord(const std::string& path) override
    {
        calls.push_back("open " + path);
        return true;
    }
    bool LoadProject(const std::string& path, bool recent) override
    {
        calls.push_back("load " + path + (recent ? " recent" : ""));
        // Loading succeeds just for a path in files, which lets a test name a project that cannot
        // be loaded.
        return files.count(path) != 0;
    }
    void NewRecord() override { calls.push_back("new record"); }
    void NewSession() override { calls.push_back("new session"); }
    void StartRecord() override { calls.push_back("start"); }
    void CloseFrame() override { calls.push_back("close"); }
    bool AskRemoveRecentFile(const std::string& path) override
    {
        calls.push_back("remove? " + path);
        return true;
    }
    void RemoveRecentFile(const std::string& path) override { calls.push_back("removed " + path); }
    void ShowMessage(const std::string&) override { calls.push_back("message"); }
    std::string ProjectName() override { return project; }
    void StopRecordForSave() override { calls.push_back("stop"); }
};

using Strings = std::vector<std::string>;

// One user action with the calls it must cause for two answers to the unsaved-data question.
struct Action {
    const char* name;
    std::function<void(RecordActions&)> run;
    Strings afterSaveChoice; // answer Save, the save dialog confirmed
    Strings dontSave; // answer Don't Save
};

// Actions on a record ask for a file name and save the record; actions on a project save the whole
// project. The lists for the answer Save end with the save, whose number and text say what is to
// follow: 2 with a path opens that record, 3 with a path loads that project.
const std::vector<Action>& Actions()
{
    static const std::vector<Action> actions = {
        {"drop record",
         [](RecordActions& a) { a.OpenFile("/d/r.qvxlog"); },
         {"ask", "dialog 3", "save /s.qvxlog 2 /d/r.qvxlog"},
         {"ask", "open /d/r.qvxlog"}},
        {"drop project",
         [](RecordActions& a) { a.OpenFile("/d/p.qvxprj"); },
         {"ask", "save project 3 /d/p.qvxprj"},
         {"ask", "load /d/p.qvxprj recent"}},
        {"recent record",
         [](RecordActions& a) { a.OpenRecentFile("/d/r.qvxlog"); },
         {"ask", "dialog 3", "save /s.qvxlog 2 /d/r.qvxlog"},
         {"ask", "open /d/r.qvxlog"}},
        {"open record",
         [](RecordActions& a) { a.OpenRecordWithDialog(); },
         {"ask", "dialog 3", "save /s.qvxlog 4 "},
         {"ask", "dialog 1", "open /o.qvxlog"}},
        {"open project",
         [](RecordActions& a) { a.OpenProjectWithDialog(); },
         {"ask", "save project 5 "},
         {"ask", "dialog 0"}},
        {"example", [](RecordActions& a) { a.OpenExampleProject(); }, {"ask", "save project 9 "}, {"ask", "dialog 4"}},
        {"new record",
         [](RecordActions& a) { a.NewRecord(); },
         {"ask", "dialog 3", "save /s.qvxlog 6 "},
         {"ask", "new record"}},
        {"new project", [](RecordActions& a) { a.NewProject(); }, {"ask", "save project 7 "}, {"ask", "new session"}},
    };
    return actions;
}

FakeUi MakeUi()
{
    // No path is set for the project dialogs, so an action that opens dialog 0 or 4 ends there as
    // cancelled.
    FakeUi ui;
    ui.paths[FileKind::SaveRecord] = "/s.qvxlog";
    ui.paths[FileKind::OpenRecord] = "/o.qvxlog";
    ui.files = {"/d/r.qvxlog", "/d/p.qvxprj"};
    return ui;
}

// The save is still running when the action returns, so nothing may follow it in the list. Opening
// or clearing at this point would replace the record while it is being written.
TEST(RecordActions, AfterSaveTheActionRunsOnlyAsTheFollowUpOfThatSave)
{
    for (const Action& action : Actions()) {
        SCOPED_TRACE(action.name);
        FakeUi ui = MakeUi();
        RecordActions actions(ui);
        action.run(actions);
        EXPECT_EQ(ui.calls, action.afterSaveChoice);
    }
}

TEST(RecordActions, DontSaveRunsTheActionAtOnceAndCancelRunsNothing)
{
    for (const Action& action : Actions()) {
        SCOPED_TRACE(action.name);
        FakeUi ui = MakeUi();
        ui.answer = kAnswerNo;
        RecordActions actions(ui);
        action.run(actions);
        EXPECT_EQ(ui.calls, action.dontSave);

        // A fresh window, so that the calls of the first answer do not mix with the cancelled
        // ones.
        FakeUi cancel = MakeUi();
        cancel.answer = kAnswerCancel;
        RecordActions cancelled(cancel);
        action.run(cancelled);
        EXPECT_EQ(cancel.calls, Strings{"ask"});
    }
}

// Cancels both ways of saving, the file dialog and the project save. The attempt must be the last
// entry: going on after it would lose the data the user wanted to keep.
TEST(RecordActions, ACancelledSaveDialogCancelsTheAction)
{
    for (const Action& action : Actions()) {
        SCOPED_TRACE(action.name);
        FakeUi ui = MakeUi();
        ui.paths.erase(FileKind::SaveRecord);
        ui.projectSave = ProjectSave::Cancelled;
        RecordActions actions(ui);
        action.run(actions);
        ASSERT_FALSE(ui.calls.empty());
        const std::string last = ui.calls.back();
        // A search that may match at position 0 alone is a test for the start of the string.
        EXPECT_TRUE(last == "dialog 3" || last.rfind("save project", 0) == 0) << last;
    }
}

TEST(RecordActions, WhileASaveRunsActionsThatReplaceTheRecordAreRefused)
{
    for (const Action& action : Actions()) {
        SCOPED_TRACE(action.name);
        FakeUi ui = MakeUi();
        ui.saving = true;
        // Nothing unsaved, so the refusal shown is due to the running save and not to the
        // question.
        ui.unsaved = false;
        RecordActions actions(ui);
        action.run(actions);
        EXPECT_EQ(ui.calls, Strings{"message"});
    }
    // The close is treated differently: it gives no message and, though the data count as unsaved
    // here, asks nothing.
    FakeUi ui = MakeUi();
    ui.saving = true;
    RecordActions actions(ui);
    actions.Close();
    EXPECT_TRUE(ui.calls.empty()) << "the close waits for the save";
}

// With the save already done, no completion will come later to start the follow-up, so the action
// has to run it itself.
TEST(RecordActions, AProjectSaveWithoutARecordRunsTheFollowUpAtOnce)
{
    FakeUi ui = MakeUi();
    ui.projectSave = ProjectSave::Done;
    RecordActions actions(ui);
    actions.NewProject();
    EXPECT_EQ(ui.calls, (Strings{"ask", "save project 7 ", "new session"}));
}

// The record of a project is looked for beside it under the same name with the ending .qvxlog.
// Whether it exists changes what is opened, not the result of the call.
TEST(RecordActions, AProjectKeepsItsPlaceWithOrWithoutItsRecordFile)
{
    FakeUi ui = MakeUi();
    ui.unsaved = false;
    RecordActions actions(ui);
    // No record beside it (saved with an empty record): the project stays.
    EXPECT_TRUE(actions.OpenStartupFile("/d/p.qvxprj"));
    EXPECT_EQ(ui.calls, Strings{"load /d/p.qvxprj recent"});

    ui.calls.clear();
    ui.files.insert("/d/p.qvxlog");
    EXPECT_TRUE(actions.OpenStartupFile("/d/p.qvxprj"));
    EXPECT_EQ(ui.calls, (Strings{"load /d/p.qvxprj recent", "open /d/p.qvxlog"}));

    ui.calls.clear();
    // A project that cannot be loaded gives a message, while a file of an unknown kind is turned
    // down without a call to the window.
    EXPECT_FALSE(actions.OpenStartupFile("/d/missing.qvxprj"));
    EXPECT_FALSE(actions.OpenStartupFile("/d/notes.txt"));
    EXPECT_TRUE(actions.OpenStartupFile("/d/r.qvxlog"));
    EXPECT_EQ(ui.calls, (Strings{"load /d/missing.qvxprj recent", "message", "open /d/r.qvxlog"}))
        << "a project that cannot be loaded is named in a message";
}

// The data are unsaved here, yet no question appears: the file is looked for first, so the user is
// not asked to save for an action that cannot happen.
TEST(RecordActions, ARecentFileThatIsGoneIsOfferedForRemoval)
{
    FakeUi ui = MakeUi();
    RecordActions actions(ui);
    actions.OpenRecentFile("/gone.qvxlog");
    EXPECT_EQ(ui.calls, (Strings{"remove? /gone.qvxlog", "removed /gone.qvxlog"}));
}

// The stop comes after the file is chosen and before the save starts. Cancelling the dialog
// therefore leaves a running recording as it was. A named project supplies the path, so /p/proj
// becomes /p/proj.qvxlog without a dialog.
TEST(RecordActions, TheCloseSavesFirstAndStopsTheRecordOnlyForAChosenFile)
{
    struct Case {
        const char* name;
        bool unsaved;
        int answer;
        bool dialogConfirmed;
        std::string project;
        Strings calls;
    };
    const Case cases[] = {
        {"nothing unsaved", false, kAnswerYes, true, "", {"close"}},
        {"don't save", true, kAnswerNo, true, "", {"ask", "close"}},
        {"cancel", true, kAnswerCancel, true, "", {"ask"}},
        {"save, dialog cancelled", true, kAnswerYes, false, "", {"ask", "dialog 3"}},
        {"save", true, kAnswerYes, true, "", {"ask", "dialog 3", "stop", "save /s.qvxlog 8 "}},
        {"save into the project", true, kAnswerYes, true, "/p/proj", {"ask", "stop", "save /p/proj.qvxlog 8 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUi ui = MakeUi();
        ui.unsaved = c.unsaved;
        ui.answer = c.answer;
        ui.project = c.project;
        if (!c.dialogConfirmed)
            ui.paths.erase(FileKind::SaveRecord);
        RecordActions actions(ui);
        actions.Close();
        EXPECT_EQ(ui.calls, c.calls);
    }
}

// Follow-ups run while the window still reports unsaved data, and none of them asks about it: the
// question was settled before the save, and asking again would start the same round once more.
TEST(RecordActions, FollowUpsOfACompletedSave)
{
    struct Case {
        int followUp;
        std::string text;
        Strings calls;
    };
    const Case cases[] = {
        {kFollowUpStartRecord, "", {"start"}},
        {kFollowUpOpenRecord, "/d/r.qvxlog", {"open /d/r.qvxlog"}},
        {kFollowUpOpenProject, "/d/p.qvxprj", {"load /d/p.qvxprj recent"}},
        {kFollowUpOpenRecordDialog, "", {"dialog 1", "open /o.qvxlog"}},
        {kFollowUpNewRecord, "", {"new record"}},
        {kFollowUpNewSession, "", {"new session"}},
        {kFollowUpClose, "", {"close"}},
        {kFollowUpNone, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.followUp);
        FakeUi ui = MakeUi();
        RecordActions actions(ui);
        actions.RunFollowUp(c.followUp, c.text);
        EXPECT_EQ(ui.calls, c.calls);
    }
}

} // namespace
