// The editor's window in this process, over the test server: pages and the
// file list, saving, the close questions, find and replace, the runner, the
// settings dialog and the wizard, as a user drives them.
#include "editor/core/FileChannel.h"
#include "editor/core/RecoveryCopies.h"
#include "editor/gui/AppFrame.h"
#include "editor/gui/FindReplaceDialog.h"
#include "editor/gui/NewFileDialog.h"
#include "editor/gui/SettingsDialog.h"
#include "editor/gui/VetoDialogs.h"
#include "editor/gui/ctEditCtrl.h"
#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/gui/ColourPrompt.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/ViewLanguage.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace qvx::guitest;
using qvx::editor::AppFrame;
using qvx::editor::ctEditCtrl;
using qvx::editor::FileChannel;
using qvx::testing::TestServer;
using qvx::testsupport::ReadFile;
using qvx::testsupport::WriteFile;

namespace {

// The code of the message that carries changed settings to the server; the settings test looks for
// the new theme in its arguments.
constexpr std::int32_t kStoreDefaults = 3;

// The window as the editor's start-up builds it, with a pipe as its file
// channel; file questions are answered from `answers`.
struct Editor {
    // The frame is given this object's address, so it is a member and outlives the close in the
    // destructor.
    qvx::app::ViewStartup startup;
    // The window deletes itself when it closes and this pointer is not reset; ask Alive() before
    // using it after a close.
    AppFrame* frame = nullptr;
    // The write end of the pipe whose read end the frame got; -1 once a test has closed it.
    int channel = -1;
    // Taken from the front, one for each file question; with none left the question gets an empty
    // name.
    std::vector<wxString> answers;
    std::vector<qvx::common::FileNameRequest> questions;

    explicit Editor(TestServer& server, const std::string& startFile = {}, const wxString& arguments = {},
                    const wxRect& place = wxRect(10, 10, 800, 500))
    {
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        // Each word is split at its first "=", and the key keeps that sign: "--files=a,b" is
        // stored as "--files=" with the value "a,b". Empty words from doubled spaces are skipped.
        for (const wxString& word : wxSplit(arguments, ' '))
            if (!word.empty())
                startup.arguments.Set(word.BeforeFirst('=') + "=", word.AfterFirst('='));
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        channel = fds[1];
        frame = new AppFrame(&startup, "QVX Editor", startFile, FileChannel(fds[0]), place.GetPosition(),
                             place.GetSize());
        // The picker is global and captures this object, so the destructor has to take it out
        // again; otherwise the next file question would reach an Editor that is gone.
        qvx::common::SetFileNamePicker([this](const qvx::common::FileNameRequest& question) {
            questions.push_back(question);
            if (answers.empty())
                return wxString();
            const wxString answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        frame->Show();
        SettleWindows();
    }
    // A test may have closed the window already, so the frame is touched only while it is alive.
    // The forced close asks no questions, and the events are processed here because the toolkit
    // deletes a closed window later, not inside Close.
    ~Editor()
    {
        if (Alive()) {
            frame->Close(true);
            ProcessEvents();
        }
        // After a test has set the channel to -1 this call merely fails; closing the old number
        // again could hit a descriptor opened since.
        close(channel);
        qvx::common::SetFileNamePicker({});
    }
    // Compares the pointer's value with the toolkit's list and does not follow it, so the answer
    // is right after the window was deleted too.
    bool Alive() const { return wxTopLevelWindows.Find(frame) != nullptr; }
    AppFrame* operator->() const { return frame; }
    void Send(const std::string& bytes)
    {
        // The bytes go out as they are, NULs included. A failed ASSERT leaves this helper only;
        // the calling test runs on, marked as failed.
        ASSERT_EQ(write(channel, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void Command(int id) { SendCommand(frame, wxEVT_MENU, id); }
    // The tab texts in page order; a leading "*" marks a page with unsaved changes.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < frame->PageCount(); ++i)
            labels.push_back(frame->PageLabel(i).utf8_string());
        return labels;
    }
    // Types at the end of the current page and lets the status follow.
    void Type(const std::string& text)
    {
        // The text goes in without key events, behind a final newline if there is one: "a\n" and
        // "typed" make "a\ntyped". UpdateStatus is called directly so that the tab's "*" is there
        // without waiting for idle time.
        ctEditCtrl* page = frame->CurrentPage();
        page->DocumentEnd();
        page->AddText(wxString::FromUTF8(text));
        frame->UpdateStatus();
    }
};

std::string Templates(TestServer& server)
{
    return server.Folder() + "/Templates";
}

// Writes a script below the templates folder, makes the folders it needs and returns the full
// path, in the form in which a page reports its own path.
std::string Script(TestServer& server, const std::string& name, const std::string& text)
{
    const std::string path = Templates(server) + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, text);
    return path;
}

std::string Shot(const std::string& name)
{
    return CaptureScreenTo(qvx::testsupport::TestOutputFolder() + "/qvx_editor", name);
}

// The editor's settings dialog among the top-level windows (the last one made), or
// nullptr; with `shown`, only one that is on the screen.
qvx::editor::SettingsDialog* FindSettingsDialog(bool shown = false)
{
    qvx::editor::SettingsDialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<qvx::editor::SettingsDialog*>(window); found && (!shown || found->IsShown()))
            dialog = found;
    return dialog;
}

} // namespace

// Names on the channel are relative to the templates folder and end with a NUL. A path through the
// parent folder, an absolute path and a missing file open no page, and a name that is open already
// selects its page instead of adding a tab.
TEST(EditorFrame, TheFileChannelOpensEachNameOnceAndNothingOutsideTheTemplates)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "print('a')\n");
    Script(server, "Modules/b.qvxtml", "return {}\n");
    WriteFile(server.Folder() + "/secret.qvxtml", "secret\n");
    Editor editor(server);
    // Two names and more in one read, one name cut across two reads.
    editor.Send(std::string("DataView/a.qvxtml\0Modules/b.qvxtml\0../secret.qvxtml\0", 53) + server.Folder() +
                "/secret.qvxtml" + std::string("\0Data", 5));
    editor->PollFileChannel();
    // Completes the cut name: "Data" and "View/a.qvxtml" give a page that is open, which is
    // selected again. The second name is a file that does not exist.
    editor.Send(std::string("View/a.qvxtml\0missing.qvxtml\0", 29));
    editor->PollFileChannel();
    EXPECT_EQ(editor.Labels(), (std::vector<std::string>{"a.qvxtml", "b.qvxtml"}));
    ASSERT_NE(editor->CurrentPage(), nullptr);
    EXPECT_EQ(editor->CurrentPage()->GetPath(), Templates(server) + "/DataView/a.qvxtml") << "an open name selects";
    EXPECT_EQ(editor->CurrentPage()->TextBytes(), "print('a')\n");
    // With its only write end closed, the pipe reports end of file to the frame from here on.
    close(editor.channel);
    editor.channel = -1;
    for (int i = 0; i < 3; ++i)
        editor->PollFileChannel(); // the server went away: quietly nothing
    EXPECT_EQ(editor->PageCount(), 2u);
    Shot("channel");
}

// The first window leaves its list of pages in editor.ini when it closes and the second one opens
// them again. The second then closes its pages first, and with nothing to list the file has to go.
TEST(EditorFrame, ThePagesComeBackAtTheNextStart)
{
    TestServer server;
    const std::string a = Script(server, "DataView/a.qvxtml", "a\n");
    const std::string b = Script(server, "ProtocolView/b.qvxtml", "b\n");
    const std::string ini = server.Folder() + "/Defaults/editor.ini";
    {
        Editor editor(server, "DataView/a.qvxtml");
        // ActivateOrOpen returns true when it opened a page; for a page that is open it returns
        // false but still selects it.
        ASSERT_TRUE(editor->ActivateOrOpen(b));
        EXPECT_FALSE(editor->ActivateOrOpen(a)) << "open already";
        // An unforced close may be refused, but with no unsaved page there is no question; the
        // window is gone once the events are processed.
        editor->Close(false);
        ProcessEvents();
        EXPECT_FALSE(editor.Alive());
    }
    EXPECT_NE(ReadFile(ini).find("File1="), std::string::npos) << ReadFile(ini);
    {
        Editor editor(server, "DataView/a.qvxtml"); // listed and the start file: one page, selected
        EXPECT_EQ(editor.Labels(), (std::vector<std::string>{"a.qvxtml", "b.qvxtml"}));
        ASSERT_NE(editor->CurrentPage(), nullptr);
        EXPECT_EQ(editor->CurrentPage()->GetPath(), a);
        editor.Command(AppFrame::kCloseAll);
        EXPECT_EQ(editor->PageCount(), 0u);
        editor->Close(false);
        ProcessEvents();
    }
    EXPECT_FALSE(std::filesystem::exists(ini)) << "no pages, no list";
    Editor outside(server, "../secret.qvxtml");
    EXPECT_EQ(outside->PageCount(), 0u);
}

// A successful save clears the mark on the tab. A failed one shows one message and leaves the page
// modified, so the text still counts as unsaved.
TEST(EditorFrame, SavingWritesTheFileAndAFailedSaveSaysSoAndKeepsTheMark)
{
    TestServer server;
    const std::string a = Script(server, "DataView/a.qvxtml", "x = 1\n");
    Editor editor(server, "DataView/a.qvxtml");
    editor.Type("y = 2\n");
    EXPECT_EQ(editor.Labels(), std::vector<std::string>{"*a.qvxtml"});
    editor.Command(AppFrame::kSave);
    EXPECT_EQ(ReadFile(a), "x = 1\ny = 2\n");
    EXPECT_EQ(editor.Labels(), std::vector<std::string>{"a.qvxtml"});

    // A file the editor cannot replace (its folder takes no new file).
    ASSERT_TRUE(editor->OpenDocument("/proc/version"));
    editor.Type("more");
    ModalDialogAnswerer answers;
    // The answer is queued before the command, because the command does not return until its modal
    // message has been ended.
    answers.Answer(wxID_OK);
    editor.Command(AppFrame::kSave);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_NE(answers.Seen()[0].message.find("could not be saved"), wxString::npos);
    EXPECT_TRUE(editor->CurrentPage()->IsModified());
    editor->UpdateStatus();
    EXPECT_EQ(editor.Labels()[1], "*version");
}

// Save a Copy writes another file and leaves the page with its own path and mark. Save As moves
// the page to the new file, but only after the write has succeeded.
TEST(EditorFrame, SaveACopyKeepsTheMarkAndSaveAsForcesTheExtensionBeforeItAsks)
{
    TestServer server;
    const std::string a = Script(server, "DataView/a.qvxtml", "old\n");
    const std::string taken = Script(server, "DataView/taken.qvxtml", "taken\n");
    Editor editor(server, "DataView/a.qvxtml");
    editor.Type("new\n");

    // The answer ends in ".lua", yet the copy appears as copy.qvxtml: the extension is replaced,
    // not added.
    editor.answers = {wxString::FromUTF8(Templates(server) + "/DataView/copy.lua")};
    editor.Command(AppFrame::kSaveCopy);
    EXPECT_EQ(ReadFile(Templates(server) + "/DataView/copy.qvxtml"), "old\nnew\n");
    EXPECT_EQ(ReadFile(a), "old\n");
    EXPECT_TRUE(editor->CurrentPage()->IsModified()) << "the page's own file was not written";
    editor->UpdateStatus();
    EXPECT_EQ(editor.Labels(), std::vector<std::string>{"*a.qvxtml"});

    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_YES); // replace taken.qvxtml
        // There is no taken.txt, but with the forced extension the name becomes taken.qvxtml,
        // which exists. The question has to come after that change and name the file that would be
        // overwritten.
        editor.answers = {wxString::FromUTF8(Templates(server) + "/DataView/taken.txt")};
        editor.Command(AppFrame::kSaveAs);
        ASSERT_EQ(answers.Seen().size(), 1u) << "one question, about the file that is written";
        EXPECT_NE(answers.Seen()[0].message.find("taken.qvxtml"), wxString::npos);
    }
    EXPECT_EQ(ReadFile(taken), "old\nnew\n");
    EXPECT_EQ(editor->CurrentPage()->GetPath(), taken);
    EXPECT_EQ(editor.Labels(), std::vector<std::string>{"taken.qvxtml"});
    EXPECT_FALSE(editor->CurrentPage()->IsModified());

    // A failed Save As keeps path, label and mark.
    editor.Type("more\n");
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    // The folder does not exist, so the write fails and the one dialog seen is its message.
    editor.answers = {"/no/such/folder/x.qvxtml"};
    editor.Command(AppFrame::kSaveAs);
    EXPECT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(editor->CurrentPage()->GetPath(), taken);
    EXPECT_TRUE(editor->CurrentPage()->IsModified());
}

// Takes one window through a page close whose save fails, a window close answered with Cancel, and
// a forced close. The first two must leave both pages open; the last must not ask although a page
// is still modified.
TEST(EditorFrame, CloseQuestionsKeepWhatTheUserKeepsAndAForcedCloseAsksNothing)
{
    TestServer server;
    const std::string a = Script(server, "DataView/a.qvxtml", "a\n");
    Editor editor(server, "DataView/a.qvxtml");
    // The page that changes is one that cannot be saved; a.qvxtml stays unmodified beside it.
    ASSERT_TRUE(editor->OpenDocument("/proc/version"));
    editor.Type("changed");
    {
        // A save in the question that fails keeps the page open and marked.
        ModalDialogAnswerer answers;
        // wxID_YES chooses to save. The save fails and shows its own message, which takes the
        // second answer, and the close has to be given up or the text would be lost.
        answers.Answer(wxID_YES);
        answers.Answer(wxID_OK); // the failure's message
        editor.Command(AppFrame::kClosePage);
        EXPECT_EQ(answers.Seen().size(), 2u);
        EXPECT_EQ(editor->PageCount(), 2u);
        EXPECT_TRUE(editor->CurrentPage()->IsModified());
    }
    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_CANCEL);
        // Close returns false when the window refused to close.
        EXPECT_FALSE(editor->Close(false));
        ProcessEvents();
        EXPECT_TRUE(editor.Alive()) << "Cancel keeps the window";
        EXPECT_EQ(editor->PageCount(), 2u);
    }
    // No message with code 2 may have reached the server while the window stays open.
    EXPECT_TRUE(server.Messages(qvx::testing::WithCode(2)).empty());
    {
        ModalDialogAnswerer answers; // none queued: any question fails the test
        editor->Close(true);
        ProcessEvents();
        EXPECT_TRUE(answers.Seen().empty());
    }
    EXPECT_FALSE(editor.Alive()) << "a forced close ends the window";
    EXPECT_EQ(ReadFile(a), "a\n");
}

// The tab that closes need not be the selected one. Here the changed page is at index 0 and the
// unchanged one is selected, so a handler that looked at the current page would ask nothing.
TEST(EditorFrame, ClosingATabAsksAboutThatTab)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "a\n");
    Script(server, "DataView/b.qvxtml", "b\n");
    Editor editor(server, "DataView/a.qvxtml");
    editor.Type("changed");
    ASSERT_TRUE(editor->ActivateOrOpen(Templates(server) + "/DataView/b.qvxtml")); // b selected, unchanged
    ModalDialogAnswerer answers;
    answers.Answer(wxID_CANCEL);
    // A middle click on the tab of a, which is not selected.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, editor->Notebook()->GetId());
    close.SetSelection(0);
    close.SetEventObject(editor->Notebook());
    editor->Notebook()->GetEventHandler()->ProcessEvent(close);
    ASSERT_EQ(answers.Seen().size(), 1u) << "the changed page a is the one that closes";
    EXPECT_FALSE(close.IsAllowed());
}

// Drives find, replace all and replace through the dialogs and checks the page's text and
// selection after each. The dialogs share the page's find record, so what one step sets is still
// set in the next.
TEST(EditorFrame, FindAndReplaceFromTheDialog)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "Value = value + values\nvalue = 1\n");
    Editor editor(server, "DataView/a.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    ModalDialogAnswerer answers;
    std::vector<std::pair<int, int>> selections;
    // Each dialog as it stands on the screen: its search box's width.
    const auto showDialog = [](wxDialog* dialog, const std::string& shot) {
        dialog->Show();
        SettleWindows();
        Shot(shot);
        dialog->Hide();
        return dynamic_cast<qvx::editor::FindReplaceDialog*>(dialog)->SearchBox()->GetSize().x;
    };
    int findWidth = 0;
    int replaceWidth = 0;
    answers.Answer([&](wxDialog* dialog) {
        // With the wrong dialog the answer is wxID_ABORT, which still ends the modal loop; the
        // checks after the command then fail instead of the test hanging.
        auto* find = dynamic_cast<qvx::editor::FindReplaceDialog*>(dialog);
        if (find == nullptr || find->IsReplaceMode())
            return wxID_ABORT;
        findWidth = showDialog(dialog, "find-dialog");
        find->SearchBox()->SetValue("value");
        find->MatchCaseBox()->SetValue(true);
        find->WholeWordBox()->SetValue(true);
        // Three presses for two matches: the last one finds nothing further and must leave the
        // second match selected instead of starting over.
        for (int i = 0; i < 3; ++i) {
            find->PressFind();
            selections.emplace_back(page->GetSelectionStart(), page->GetSelectionEnd());
        }
        return wxID_CANCEL;
    });
    editor.Command(AppFrame::kFind);
    // "Value" at 0 fails the case option and "values" at 16 the whole-word option; "value" remains
    // at 8 to 13 and, after the newline at 22, at 23 to 28.
    EXPECT_EQ(selections, (std::vector<std::pair<int, int>>{{8, 13}, {23, 28}, {23, 28}}));
    // Three searches for the same word leave one entry in the history.
    EXPECT_EQ(page->FindState().findHistory, std::vector<std::string>{"value"});

    answers.Answer([&](wxDialog* dialog) {
        auto* find = dynamic_cast<qvx::editor::FindReplaceDialog*>(dialog);
        if (find == nullptr || !find->IsReplaceMode())
            return wxID_ABORT;
        replaceWidth = showDialog(dialog, "replace-dialog");
        EXPECT_EQ(find->SearchBox()->GetValue(), "value") << "the page remembers its search";
        EXPECT_TRUE(find->MatchCaseBox()->GetValue());
        find->ReplaceBox()->SetValue("v");
        find->PressReplaceAll();
        return wxID_CANCEL;
    });
    editor.Command(AppFrame::kReplace);
    // The options remembered from the first dialog still hold, so "Value" and "values" stay as
    // they are.
    EXPECT_EQ(page->TextBytes(), "Value = v + values\nv = 1\n");
    page->Undo();
    EXPECT_EQ(page->TextBytes(), "Value = value + values\nvalue = 1\n") << "one step undoes it";
    EXPECT_GE(findWidth, 200);
    EXPECT_EQ(findWidth, replaceWidth) << "both dialogs' search boxes are as wide";

    // "Replace" changes a match only: a search text found nowhere leaves the
    // selected word; a match is replaced and the next one selected.
    page->SetText("-- alpha beta alpha alpha\n");
    // "-- " takes 3 bytes, so the words "alpha" stand at 3, 14 and 20.
    page->SetSelection(14, 19); // the second "alpha"
    answers.Answer([&](wxDialog* dialog) {
        auto* find = dynamic_cast<qvx::editor::FindReplaceDialog*>(dialog);
        if (find == nullptr || !find->IsReplaceMode())
            return wxID_ABORT;
        // Both options are still on from the earlier search and are switched off for this part.
        find->MatchCaseBox()->SetValue(false);
        find->WholeWordBox()->SetValue(false);
        find->SearchBox()->SetValue("zzz");
        find->ReplaceBox()->SetValue("QQ");
        find->PressReplace();
        EXPECT_EQ(page->TextBytes(), "-- alpha beta alpha alpha\n") << "no match, no change";
        // With no match to replace and none to go to, the user's selection must stay as it was.
        EXPECT_EQ(page->GetSelectionStart(), 14);
        EXPECT_EQ(page->GetSelectionEnd(), 19);
        find->SearchBox()->SetValue("alpha");
        find->PressReplace();
        EXPECT_EQ(page->TextBytes(), "-- alpha beta QQ alpha\n");
        // "QQ" is 3 bytes shorter than "alpha", so the third "alpha" moves from 20 to 17 and ends
        // at 22. The selection has to count in the changed text.
        EXPECT_EQ(page->GetSelectionStart(), 17) << "the next match";
        EXPECT_EQ(page->GetSelectionEnd(), 22);
        return wxID_CANCEL;
    });
    editor.Command(AppFrame::kReplace);
    Shot("find");
}

// Runs whole pages, a selection and a bare string, and compares the output text. The output is
// expected to hold the latest run alone, which is why the later checks can look at its first line.
TEST(EditorFrame, TheRunnerPrintsIntoTheOutputWindowAndStopsAnEndlessLoop)
{
    TestServer server;
    Script(server, "Modules/helper.qvxtml", "return { name = 'helper' }\n");
    Script(server, "DataView/run.qvxtml", "print(1, true, nil, 'x')\nprint(require('helper').name, '100%s')\n");
    Editor editor(server, "DataView/run.qvxtml");
    editor.Command(AppFrame::kExecuteBuffer);
    EXPECT_TRUE(editor->OutputWindow()->GetFrame()->IsShown());
    // nil prints as nothing, so two tabs meet between "true" and "x". "100%s" has to come through
    // as plain text and not as a format. The last newline comes on top of the one that ends the
    // second print.
    EXPECT_EQ(editor->OutputText(), "1\ttrue\t\tx\nhelper\t100%s\n\n");

    // pcall catches errors raised inside it, and the loop itself has no end; the runner still has
    // to stop the script and keep the line printed before.
    editor->CurrentPage()->SetText("print('first')\nwhile true do pcall(function() end) end\n");
    editor.Command(AppFrame::kExecuteBuffer);
    const wxString output = editor->OutputText();
    EXPECT_TRUE(output.StartsWith("first\n")) << output;
    EXPECT_NE(output.find("overrun of allowed executions"), wxString::npos) << output;

    editor->CurrentPage()->SetText("print('a')\nprint('b')\nprint('c')\nerror('in line 3 of the selection')\n");
    // Lines count from 0, so the selection starts at print('b') and leaves print('a') out.
    editor->CurrentPage()->SetSelection(editor->CurrentPage()->PositionFromLine(1), editor->CurrentPage()->GetLength());
    editor.Command(AppFrame::kExecuteRegion);
    EXPECT_EQ(editor->OutputText().BeforeFirst('\n'), "b");
    EXPECT_NE(editor->OutputText().find("]:3: in line 3"), wxString::npos) << editor->OutputText();
    // A script that runs through returns an empty string. The lone byte 0xE9 is not valid UTF-8
    // and is shown as the character U+00E9.
    EXPECT_EQ(editor->RunScript("print('\xe9')"), "");
    EXPECT_EQ(editor->OutputText(), wxString(L"\u00e9\n")) << "a byte that is no UTF-8 still shows";
    Shot("output");
}

namespace {

// Looks at the direct children of the output frame and returns the first text control, or nullptr
// if there is none.
wxTextCtrl* OutputControl(AppFrame* frame)
{
    for (wxWindow* child : frame->OutputWindow()->GetFrame()->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            return text;
    return nullptr;
}

// The line of the output that holds `text` lies wholly inside the control.
bool LineInView(wxTextCtrl* output, const wxString& text)
{
    // A text that is not found gives -1 after the cast, which the next check catches.
    const long at = static_cast<long>(output->GetValue().find(text));
    if (at < 0)
        return false;
    const wxPoint top = output->PositionToCoords(at);
    const int height = output->GetCharHeight();
    // The whole row has to fit, not just its top: with rows 17 pixels high in an area of 260, a
    // row may start at 243 but not at 244.
    return top != wxDefaultPosition && top.y >= 0 && top.y + height <= output->GetClientSize().y;
}

// Where the window stands among the desktop's windows, bottom first (-1: not there).
int StackPlace(wxWindow* window)
{
    GdkWindow* wanted = gtk_widget_get_window(window->GetHandle());
    // The list and a reference to each window in it belong to the caller, so both are released. If
    // the window manager reports no order the list is null and the result is -1, which makes the
    // comparisons between two windows fail instead of pass.
    GList* stack = gdk_screen_get_window_stack(gdk_screen_get_default());
    int place = -1;
    int index = 0;
    for (GList* w = stack; w != nullptr; w = w->next, ++index) {
        if (w->data == wanted)
            place = index;
        g_object_unref(w->data);
    }
    g_list_free(stack);
    return place;
}

// PrintLines("first", 5) gives a Lua loop that prints "first1" to "first5", so a line's text shows
// its number.
std::string PrintLines(const char* word, int count)
{
    return "for i = 1, " + std::to_string(count) + " do print('" + word + "' .. i) end\n";
}

} // namespace

// F5 shows the output window above the editor with the newest output in view,
// at the place and size its user gave it.
TEST(EditorFrame, RunningShowsTheOutputWindowOnTopWithItsNewestLine)
{
    TestServer server;
    Script(server, "DataView/five.qvxtml", PrintLines("first", 5));
    // Low on the screen: no room for the output window below it.
    const wxRect screen = wxGetClientDisplayRect();
    // The window is 500 high and starts 600 above the bottom of the usable screen, which leaves
    // about 100 pixels beneath it.
    Editor editor(server, "DataView/five.qvxtml", {}, wxRect(10, screen.GetBottom() - 600, 800, 500));
    wxFrame* output = editor->OutputWindow()->GetFrame();
    wxTextCtrl* text = OutputControl(editor.frame);
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(output->IsShown());

    // The window's first showing. Until the window manager has told the
    // toolkit the frame's size, the toolkit lays the window out a pixel high:
    // text laid out so keeps a view with nothing in sight.
    int lowest = 1 << 20;
    text->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        lowest = std::min(lowest, event.GetSize().y);
        // Skip passes the event on to the control, which still has to lay out its text.
        event.Skip();
    });
    editor.Command(AppFrame::kExecuteBuffer);
    ASSERT_TRUE(output->IsShown());
    SettleWindows();
    EXPECT_GE(lowest, text->GetCharHeight()) << "the text was laid out less than a line high";
    Shot("output-first-run");
    EXPECT_TRUE(LineInView(text, "first5")) << "the newest line";
    EXPECT_TRUE(LineInView(text, "first1")) << "five lines fit";

    // The user puts the window over the editor and a size of their own, then
    // clicks into the editor, which hides it.
    const wxRect placed(editor->GetPosition() + wxPoint(100, 100), wxSize(420, 260));
    output->SetSize(placed);
    SettleWindows();
    editor->Raise();
    // The window manager changes the order in its own time, so the test waits for the editor to be
    // on top. Otherwise the later check for "raised" could pass without anything being raised.
    ASSERT_TRUE(WaitUntil([&] { return StackPlace(editor.frame) > StackPlace(output); }));
    editor->CurrentPage()->SetText(wxString::FromUTF8(PrintLines("second", 100)));
    editor.Command(AppFrame::kExecuteBuffer);
    EXPECT_TRUE(WaitUntil([&] { return StackPlace(output) > StackPlace(editor.frame); })) << "raised";
    SettleWindows();
    EXPECT_TRUE(editor->IsActive()) << "the keys stay with the editor, so F5 runs again";
    Shot("output-second-run");
    EXPECT_TRUE(LineInView(text, "second100")) << "the newest line";
    // The newline belongs to the search: "second1" alone also begins "second10" and "second100".
    EXPECT_FALSE(LineInView(text, "second1\n")) << "the first no longer fits";
    EXPECT_EQ(output->GetRect(), placed) << "the user's place and size";
}

// Changes the theme and the line numbers in the open dialog and reads the page before the dialog
// ends, which shows that changes apply at once. It then ends the dialog by the close box and, in a
// second round, by its button; only the button remembers the page.
TEST(EditorFrame, SettingsApplyLiveAndTheCloseBoxKeepsItsMeaning)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "local x = 1 -- comment\n");
    Editor editor(server, "DataView/a.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    ASSERT_EQ(page->StyleGetBackground(11), wxColour(255, 255, 255));
    // The remembered page lives for the whole process and may come from an earlier test, so later
    // checks compare with this value and not with a fixed one.
    const int before = qvx::editor::SettingsDialog::RememberedPage();
    wxColour duringDialog;
    int marginDuringDialog = -1;
    auto change = [&](qvx::editor::SettingsDialog* dialog) {
        dialog->Book()->SetSelection(2);
        auto* theme =
            dynamic_cast<wxChoice*>(dialog->Book()->GetPage(2)->FindWindow(qvx::editor::ColoursPage::kThemeId));
        ASSERT_NE(theme, nullptr);
        // Setting a choice or a check box from code sends no event, so the test sends the event a
        // user's click would cause; without it the dialog would not learn of the change.
        theme->SetSelection(1);
        wxCommandEvent choice(wxEVT_CHOICE, theme->GetId());
        choice.SetEventObject(theme);
        choice.SetInt(1);
        theme->GetEventHandler()->ProcessEvent(choice);
        dialog->Book()->SetSelection(0);
        auto* numbers =
            dynamic_cast<wxCheckBox*>(dialog->Book()->GetPage(0)->FindWindow(qvx::editor::EditorPage::kLineNumbersId));
        ASSERT_NE(numbers, nullptr);
        numbers->SetValue(false);
        wxCommandEvent click(wxEVT_CHECKBOX, numbers->GetId());
        click.SetEventObject(numbers);
        numbers->GetEventHandler()->ProcessEvent(click);
        // The values are taken while the dialog is open and checked after it has ended.
        duringDialog = page->StyleGetBackground(11);
        marginDuringDialog = page->GetMarginWidth(0);
        Shot("settings-dark");
        // Brings the third page to the front before the dialog ends, so that a close box that
        // remembered its page would be noticed.
        dialog->Book()->SetSelection(2);
    };
    // The command below does not return while the modal dialog is open. The queued call runs
    // inside the dialog's own event loop, and its references to local variables stay valid because
    // the test waits there.
    wxTheApp->CallAfter([&] {
        auto* dialog = FindSettingsDialog();
        ASSERT_NE(dialog, nullptr);
        change(dialog);
        dialog->Close(); // the close box
    });
    editor.Command(AppFrame::kConfigure);
    EXPECT_EQ(duringDialog, wxColour(0x2e, 0x34, 0x36)) << "the dark theme shows while the dialog is open";
    EXPECT_EQ(marginDuringDialog, 0);
    EXPECT_EQ(editor->Settings().theme, 1) << "the close box keeps what was changed";
    EXPECT_EQ(qvx::editor::SettingsDialog::RememberedPage(), before) << "the close box remembers no page";
    ASSERT_TRUE(server.WaitForMessage(qvx::testing::WithCode(kStoreDefaults)));
    qvx::testing::ReceivedMessage stored;
    server.WaitForMessage(qvx::testing::WithCode(kStoreDefaults), std::chrono::seconds(5), &stored);
    EXPECT_NE(stored.message.GetArguments().find("--theme=1"), std::string::npos) << stored.text;
    Shot("dark");

    wxTheApp->CallAfter([&] {
        auto* dialog = FindSettingsDialog();
        ASSERT_NE(dialog, nullptr);
        // The dialog opens on the page remembered before the first round, because the close box
        // has not changed it.
        EXPECT_EQ(dialog->Book()->GetSelection(), before);
        dialog->Book()->SetSelection(2);
        wxCommandEvent close(wxEVT_BUTTON, wxID_OK);
        close.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(close);
    });
    editor.Command(AppFrame::kConfigure);
    EXPECT_EQ(qvx::editor::SettingsDialog::RememberedPage(), 2) << "\"&Close\" remembers the page";
}

// A real Escape in the settings dialog ends it as its close box does: the
// dialog has no Cancel button for the toolkit to press.
TEST(EditorFrame, EscapeEndsTheSettingsDialogAsTheCloseBoxDoes)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "print('a')\n");
    Editor editor(server, "DataView/a.qvxtml");
    // Taken before the dialog opens, for comparison at the end.
    const int before = qvx::editor::SettingsDialog::RememberedPage();
    // A failed ASSERT inside the queued call leaves that call only. This flag tells the test body
    // whether the call got as far as pressing the key.
    bool shown = false;
    bool ended = false;
    wxTheApp->CallAfter([&] {
        qvx::editor::SettingsDialog* dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = FindSettingsDialog(true)) != nullptr; }));
        SettleWindows();
        // Picks a page other than the remembered one, so that a wrongly remembered page would
        // change the value checked at the end.
        dialog->Book()->SetSelection(before == 2 ? 1 : 2);
        dialog->Raise();
        dialog->Book()->GetCurrentPage()->SetFocus();
        // Simulated keys go to whatever window has the keyboard, so the key is pressed only once
        // the focus lies in the dialog.
        ASSERT_TRUE(WaitUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus != nullptr && wxGetTopLevelParent(focus) == dialog;
        })) << "the dialog has the keyboard";
        shown = true;
        Shot("settings-before-escape");
        wxUIActionSimulator().Char(WXK_ESCAPE);
        ended = WaitUntil([&] { return !dialog->IsModal(); });
        // If Escape did nothing, the dialog is ended here, so that the command returns and the
        // test fails instead of hanging.
        if (!ended)
            dialog->EndModal(wxID_CANCEL);
    });
    editor.Command(AppFrame::kConfigure);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(ended) << "Escape ends the dialog";
    Shot("settings-after-escape");
    EXPECT_EQ(qvx::editor::SettingsDialog::RememberedPage(), before) << "as the close box, it remembers no page";
    EXPECT_TRUE(editor.Alive());
    EXPECT_EQ(editor->PageCount(), 1u);
}

// The dialog's OK is pressed with an empty name first and must be refused; then a usable name is
// accepted. The new file takes its text from the file in Defaults that bears the kind's name.
TEST(EditorFrame, TheWizardRefusesAnEmptyNameAndFillsTheNewScriptFromItsKind)
{
    TestServer server;
    WriteFile(server.Folder() + "/Defaults/Trigger.qvxtml", "function trigger() end\n");
    // This name is taken, so the wizard has to suggest the next number, 2.
    Script(server, "DataView/NewDocument1.qvxtml", "");
    Editor editor(server);
    ModalDialogAnswerer answers;
    answers.Answer([&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<qvx::editor::NewFileDialog*>(dialog);
        if (wizard == nullptr)
            return wxID_ABORT;
        EXPECT_EQ(wizard->NameField()->GetValue(), "NewDocument2.qvxtml");
        wizard->KindChoice()->SetSelection(3); // Trigger: no folder yet
        wizard->NameField()->SetValue("");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(wizard->FindWindow(wxID_OK));
        // The message about the empty name opens while this answer is still running. It takes the
        // second queued answer, and as it ends first it is also the first one in Seen().
        wizard->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok); // refused, with a message
        EXPECT_TRUE(wizard->GetFileName().empty());
        wizard->NameField()->SetValue("report.lua");
        return wxID_OK;
    });
    answers.Answer(wxID_OK); // the message about the empty name
    editor.Command(AppFrame::kNew);
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_EQ(answers.Seen()[0].className, "wxMessageDialog") << "the nested message comes first";
    // An empty name with the forced extension would have made a file called ".qvxtml".
    EXPECT_FALSE(std::filesystem::exists(Templates(server) + "/Trigger/.qvxtml"));
    // "report.lua" becomes report.qvxtml, and the Trigger folder, which did not exist, is made
    // along with it.
    const std::string made = Templates(server) + "/Trigger/report.qvxtml";
    EXPECT_EQ(ReadFile(made), "function trigger() end\n");
    ASSERT_NE(editor->CurrentPage(), nullptr);
    EXPECT_EQ(editor->CurrentPage()->GetPath(), made);
}

// The first line of the script lists words of its own, which the editor passes on as the second
// keyword set. The test reads the styles and fold levels the lexer gave the text, then the fold
// command and the status line.
TEST(EditorFrame, TheScriptsKeywordsFoldsAndTheStatusLine)
{
    TestServer server;
    Script(server, "Modules/k.qvxtml",
           "-- __EDITOR_KEYWORDS__=\"alpha beta\" \"not this\"\nalpha = beta\nif alpha then\n  x = 1\nend\n");
    Editor editor(server, "Modules/k.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    // The control lexes text as it comes into view; styling everything here makes the styles and
    // fold levels ready to read.
    page->Colourise(0, -1);
    const int alpha = page->PositionFromLine(1);
    EXPECT_EQ(page->GetStyleAt(alpha), 13) << "a word of the script's own list";
    EXPECT_EQ(page->GetStyleAt(page->PositionFromLine(2)), 5) << "a Lua keyword";

    const int header = 2; // "if alpha then"
    ASSERT_NE(page->GetFoldLevel(header) & ctEditCtrl::kFoldHeaderFlag, 0);
    editor.Command(AppFrame::kFold);
    EXPECT_FALSE(page->GetFoldExpanded(header));
    // The fold command also moves the caret to the last line, whose index is one less than the
    // count.
    EXPECT_EQ(page->GetCurrentLine(), page->GetLineCount() - 1);
    editor.Command(AppFrame::kFold);
    EXPECT_TRUE(page->GetFoldExpanded(header)) << "twice restores the folding";

    page->GotoPos(page->PositionFromLine(1) + 3);
    editor->UpdateStatus();
    EXPECT_EQ(editor->StatusText(), "Line  2    , Col  4    INS");
    page->SetOvertype(true);
    editor->UpdateStatus();
    EXPECT_TRUE(editor->StatusText().EndsWith("OVER"));
}

TEST(EditorFrame, InsertColourPutsTheCodeAtTheCaretAndShowsItsLineAtTheTop)
{
    TestServer server;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "x = " + std::to_string(i) + "\n";
    Script(server, "Modules/colours.qvxtml", text);
    struct Case {
        int answer;
        wxColour picked;
        const char* inserted; // empty: nothing
    };
    // Each colour part becomes two hex digits: 0x0C keeps its zero, so the second code ends in
    // "0C". The codes stay in the text from one case to the next, and the second is put in front
    // of the first: "x 0x12AB0C0xFF0000= 120".
    const Case cases[] = {
        {wxID_OK, wxColour(255, 0, 0), "0xFF0000"},
        {wxID_OK, wxColour(0x12, 0xAB, 0x0C), "0x12AB0C"},
        {wxID_CANCEL, wxColour(0, 0, 255), ""},
    };
    Editor editor(server, "Modules/colours.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    for (const Case& c : cases) {
        // Read anew in each round, because the text has grown by the code inserted before.
        const wxString before = page->GetText();
        const int at = page->PositionFromLine(120) + 2;
        page->GotoPos(at);
        // Scrolls back to the top after the caret was placed, so that a first visible line of 120
        // can only come from the command.
        page->SetFirstVisibleLine(0);
        std::vector<wxString> asked;
        qvx::common::SetColourPicker([&](wxWindow* parent, const wxColour& initial, const wxString& caption) {
            asked.push_back(caption);
            EXPECT_EQ(parent, editor.frame);
            EXPECT_EQ(initial, *wxWHITE) << "white every time";
            // An invalid colour stands for a cancelled chooser; nothing may be inserted then.
            return c.answer == wxID_OK ? c.picked : wxColour();
        });
        editor.Command(AppFrame::kColour);
        // The picker refers to variables of this round and is taken out before they go.
        qvx::common::SetColourPicker({});
        EXPECT_EQ(asked, std::vector<wxString>{"Choose a colour"});
        const wxString inserted = wxString::FromUTF8(c.inserted);
        // The text is plain ASCII, so the byte position also counts characters, and the code has
        // to stand exactly between the two halves.
        EXPECT_EQ(page->GetText(), before.Left(at) + inserted + before.Mid(at)) << c.inserted;
        EXPECT_EQ(page->GetCurrentPos(), at) << "the caret stays in front of the code";
        if (!inserted.empty()) {
            EXPECT_EQ(page->GetFirstVisibleLine(), 120) << "the caret's line at the top";
        }
    }

    // Without a page the chooser still opens; its choice goes nowhere.
    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_NO); // the inserted codes are not saved
        editor.Command(AppFrame::kCloseAll);
    }
    ASSERT_EQ(editor->PageCount(), 0u);
    int asked = 0;
    qvx::common::SetColourPicker([&](wxWindow*, const wxColour&, const wxString&) {
        ++asked;
        return wxColour(255, 0, 0);
    });
    editor.Command(AppFrame::kColour);
    qvx::common::SetColourPicker({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor->PageCount(), 0u);
}

// Takes the page's drop target and calls it directly, without a real drag. The file exists and
// could be opened, so a refusal is the only reason for nothing to happen.
TEST(EditorFrame, FilesDroppedOnTheTextAreRefused)
{
    TestServer server;
    const std::string other = Script(server, "Modules/other.qvxtml", "return 2\n");
    Script(server, "Modules/one.qvxtml", "return 1\n");
    Editor editor(server, "Modules/one.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    auto* target = dynamic_cast<wxFileDropTarget*>(page->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the control's own target would take the drop";
    wxArrayString files;
    files.Add(wxString::FromUTF8(other));
    EXPECT_FALSE(target->OnDropFiles(10, 10, files));
    ProcessEvents();
    EXPECT_EQ(page->GetText(), "return 1\n") << "nothing inserted";
    EXPECT_EQ(editor->PageCount(), 1u) << "nothing opened";
}

namespace {

// The toolkit's own about dialog, which is no window of ours.
GtkAboutDialog* FindAboutDialog()
{
    GtkAboutDialog* found = nullptr;
    // The list has to be freed by the caller, but the windows in it are not referenced for us and
    // must not be released.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next)
        if (GTK_IS_ABOUT_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_ABOUT_DIALOG(w->data);
    g_list_free(windows);
    return found;
}

} // namespace

// Opens the about box once in each language. The program's name is the same in both; the comment
// text below it is translated, and the short and the full version number are added to it.
TEST(EditorFrame, TheAboutBoxNamesTheEditorAndItsVersionsInTheChosenLanguage)
{
    struct Case {
        bool german;
        const char* name;
        const char* prefix;
        const char* shot;
    };
    const Case cases[] = {
        {false, "Editor", "Script Editor for Lintavo QVX-", "about"},
        {true, "Editor", "Skripteditor f\xC3\xBCr Lintavo QVX-", "about-german"},
    };
    TestServer server;
    const std::string shortVersion = qvx::common::GetVersionText(true);
    for (const Case& c : cases) {
        // The language is chosen before the window is built, so that its texts are taken from the
        // right set.
        ASSERT_TRUE(qvx::app::LoadViewTexts(c.german));
        {
            Editor editor(server);
            editor.Command(AppFrame::kAbout);
            GtkAboutDialog* about = nullptr;
            // The toolkit may show the box after the command has returned, so the test waits until
            // it is visible.
            ASSERT_TRUE(WaitUntil([&] { return (about = FindAboutDialog()) != nullptr; })) << c.shot;
            SettleWindows();
            Shot(c.shot);
            EXPECT_STREQ(gtk_about_dialog_get_program_name(about), c.name);
            EXPECT_EQ(gtk_about_dialog_get_version(about), shortVersion);
            EXPECT_EQ(std::string(gtk_about_dialog_get_comments(about)),
                      c.prefix + shortVersion + "\nBuild: " + qvx::common::GetVersionText(false));
            // FindAboutDialog accepts visible boxes only; left open, this one could be taken for
            // the next round's box.
            gtk_widget_hide(GTK_WIDGET(about));
        }
        // The language applies to the whole process, so English is put back for the tests that
        // follow.
        ASSERT_TRUE(qvx::app::LoadViewTexts(false));
    }
}

// Checks the translated texts at the places where a user reads them: menu titles, menu items with
// their shortcuts, tool hints, the status line and the settings pages.
TEST(EditorFrame, GermanTextsInTheMenusToolsAndDialogs)
{
    TestServer server;
    Script(server, "Modules/a.qvxtml", "return 1\n");
    ASSERT_TRUE(qvx::app::LoadViewTexts(true));
    {
        Editor editor(server, "Modules/a.qvxtml");
        wxMenuBar* bar = editor->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        const char* const menus[] = {"&Datei", "&Bearbeiten", "&Einstellungen", "E&xtras",
                                     "&Lua",   "&Fenster",    "&Hilfe"};
        // An ASSERT, because the loop below uses the same index for the menu bar and the array.
        ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
        for (std::size_t i = 0; i < std::size(menus); ++i)
            EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), menus[i]);
        struct Item {
            int id;
            const char* label; // with the accelerator, as the menu holds it
        };
        const Item items[] = {
            {AppFrame::kOpen, "\xC3\x96&ffnen\tCtrl+O"},
            {AppFrame::kColour, "Farbe einf\xC3\xBCgen\tCtrl+Alt+C"},
            {AppFrame::kConfigure, "Editor &konfigurieren..."},
        };
        for (const Item& item : items) {
            ASSERT_NE(bar->FindItem(item.id), nullptr) << item.id;
            EXPECT_EQ(bar->FindItem(item.id)->GetItemLabel().utf8_string(), item.label);
        }
        // The tool bar may be registered with the frame or be an ordinary child window; the second
        // way finds it by its name.
        wxToolBar* tools = editor->GetToolBar() != nullptr
            ? editor->GetToolBar()
            : dynamic_cast<wxToolBar*>(editor->FindWindowByName("toolbar", editor.frame));
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->GetToolShortHelp(AppFrame::kSave).utf8_string(), "Das aktuelle Skript speichern (Strg+S)");
        EXPECT_EQ(tools->GetToolShortHelp(AppFrame::kColour).utf8_string(), "Farbcode einf\xC3\xBCgen");
        editor->UpdateStatus();
        EXPECT_EQ(editor->StatusText().utf8_string(), "Zeile  1    , Spalte  1    EINF");
        Shot("german");

        // The settings dialog and its pages.
        wxTheApp->CallAfter([&] {
            qvx::editor::SettingsDialog* dialog = FindSettingsDialog();
            ASSERT_NE(dialog, nullptr);
            SettleWindows();
            Shot("german-settings");
            EXPECT_EQ(dialog->GetTitle().utf8_string(), "Einstellungen");
            const char* const pages[] = {"Editor", "Schrift", "Farben"};
            ASSERT_EQ(dialog->Book()->GetPageCount(), std::size(pages));
            for (std::size_t i = 0; i < std::size(pages); ++i)
                EXPECT_EQ(dialog->Book()->GetPageText(i).utf8_string(), pages[i]);
            dialog->Close();
        });
        editor.Command(AppFrame::kConfigure);
    }
    ASSERT_TRUE(qvx::app::LoadViewTexts(false));
}

// The two questions about unsaved changes, as the frame opens them: the
// warning sign beside the text, every page listed and ticked.
TEST(EditorFrame, UnsavedChangesQuestionsListThePagesBesideTheWarningSign)
{
    const std::vector<std::string> paths = {"/templates/DataView/a.qvxtml", "/templates/Modules/b.qvxtml"};
    {
        qvx::editor::ctEditVetoDialog several(nullptr, wxID_ANY, "", paths);
        // Shown without a modal loop, so the test can look at the dialog and go on without an
        // answer.
        several.Show();
        qvx::guitest::SettleWindows();
        Shot("unsaved-pages");
        EXPECT_EQ(several.List()->GetCount(), 2u);
        EXPECT_EQ(several.GetSelections(), paths) << "every page is ticked";
        several.Hide();
    }
    qvx::editor::ctEditVetoPageCloseDialog one(nullptr, wxID_ANY, "", "a.qvxtml");
    one.Show();
    qvx::guitest::SettleWindows();
    Shot("unsaved-page");
    EXPECT_NE(one.Question().Find("a.qvxtml"), wxNOT_FOUND) << one.Question();
    one.Hide();
}

// Under German every text of the two questions about unsaved changes is
// German, and they carry the editor's name as their title.
TEST(EditorFrame, UnsavedChangesQuestionsInGerman)
{
    // A label wrapped to the window's width breaks its lines where it has spaces.
    const auto OneLine = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    struct Case {
        const char* shot;
        std::vector<std::string> texts; // title, then the labels in the window's order
    };
    const Case cases[] = {
        {"unsaved-page-german",
         {"QVX Editor", "\xC3\x84nderungen am Dokument \"a.qvxtml\" vor dem Schlie\xC3\x9F" "en speichern?",
          "Wenn Sie nicht speichern, gehen Ihre \xC3\x84nderungen endg\xC3\xBCltig verloren.",
          "Schlie\xC3\x9F" "en ohne Speichern", "Abbrechen", "Speichern"}},
        {"unsaved-pages-german",
         {"QVX Editor",
          "Es gibt Dokumente mit ungespeicherten \xC3\x84nderungen!\n\xC3\x84nderungen vor dem Schlie\xC3\x9F" "en speichern?",
          "W\xC3\xA4hlen Sie die Dokumente, die Sie speichern m\xC3\xB6" "chten:",
          "Wenn Sie nicht speichern, gehen alle Ihre \xC3\x84nderungen endg\xC3\xBCltig verloren.",
          "Schlie\xC3\x9F" "en ohne Speichern", "Abbrechen", "Speichern"}},
    };
    ASSERT_TRUE(qvx::app::LoadViewTexts(true));
    // One page is changed in both cases; the way of closing decides which question comes: the
    // tab's close button asks about that page, the server's close shows the list.
    for (const Case& c : cases) {
        TestServer server;
        Script(server, "DataView/a.qvxtml", "a\n");
        Editor editor(server, "DataView/a.qvxtml");
        // The server can address the view only after the view has reported itself, so the test
        // waits for that message first.
        ASSERT_TRUE(server.WaitForMessage(qvx::testing::WithCode(qvx::app::kViewOpened)));
        editor.Type("typed");
        std::vector<std::string> shown;
        ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* dialog) {
            dialog->Show();
            SettleWindows();
            Shot(c.shot);
            shown.push_back(dialog->GetTitle().utf8_string());
            // Children come in the order in which they were made. Labels and buttons are
            // collected; the warning sign and the list of pages have other types and are passed
            // over.
            for (wxWindow* child : dialog->GetChildren())
                if (dynamic_cast<wxStaticText*>(child) != nullptr || dynamic_cast<wxButton*>(child) != nullptr)
                    shown.push_back(OneLine(child->GetLabel().utf8_string()));
            dialog->Hide();
            return wxID_CANCEL;
        });
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses.
        if (c.shot == std::string("unsaved-page-german")) {
            // The tab's close button.
            wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, editor->Notebook()->GetId());
            close.SetSelection(0);
            close.SetEventObject(editor->Notebook());
            editor->Notebook()->GetEventHandler()->ProcessEvent(close);
        } else {
            server.SendCommand(3); // the server closes its views
        }
        // In the second case the close comes from the server's side and arrives later, so the test
        // waits for the question to have been answered.
        ASSERT_TRUE(WaitUntil([&] { return !answers.Seen().empty(); }, std::chrono::seconds(20))) << c.shot;
        std::vector<std::string> wanted;
        for (const std::string& text : c.texts)
            wanted.push_back(OneLine(text));
        // The title was stored first, then the labels, so one comparison checks the texts as well
        // as their order.
        EXPECT_EQ(shown, wanted) << c.shot;
    }
    ASSERT_TRUE(qvx::app::LoadViewTexts(false));
}

// Real keys (XTest) in the text: the shortcuts reach their commands, and a key
// the control has no command for never becomes a character.
TEST(EditorFrame, ShortcutsWorkFromTheTextAndNoControlCharacterIsTyped)
{
    TestServer server;
    const std::string text = "if a then\n  x = 1\nend\n";
    Script(server, "Modules/keys.qvxtml", text);
    Editor editor(server, "Modules/keys.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    page->Colourise(0, -1);
    editor->Raise();
    page->SetFocus();
    // Real keys reach the window with the focus; pressed too early they would go somewhere else.
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == page; }));
    wxUIActionSimulator keys;

    int asked = 0;
    qvx::common::SetColourPicker([&](wxWindow*, const wxColour&, const wxString&) {
        ++asked;
        // The invalid colour counts as cancelled, so the shortcut is seen to work while the text
        // stays as it is.
        return wxColour();
    });
    keys.Char('c', wxMOD_CONTROL | wxMOD_ALT);
    EXPECT_TRUE(WaitUntil([&] { return asked == 1; })) << "Ctrl+Alt+C opens the colour chooser";
    qvx::common::SetColourPicker({});

    // Pressed twice, so that both directions are seen and the fold is open again for the rest of
    // the test.
    keys.Char('t', wxMOD_ALT);
    EXPECT_TRUE(WaitUntil([&] { return !page->GetFoldExpanded(0); })) << "Alt+T folds";
    keys.Char('t', wxMOD_ALT);
    EXPECT_TRUE(WaitUntil([&] { return page->GetFoldExpanded(0); }));
    keys.Char(WXK_ESCAPE); // closes a menu Alt+T would have opened
    keys.Char('x');
    ASSERT_TRUE(WaitUntil([&] { return page->GetText().Contains("x"); }));
    Shot("keys-from-the-text");
    // Ctrl with a letter gives that letter's number as a control character: C is the 3rd letter, T
    // the 20th. Neither may have been typed.
    EXPECT_EQ(page->GetText().Find(wxUniChar(3)), wxNOT_FOUND);
    EXPECT_EQ(page->GetText().Find(wxUniChar(20)), wxNOT_FOUND);

    // Keys no command takes: nothing but the plain letter reaches the text.
    const wxString before = page->GetText();
    struct Case {
        int keyCode;
        wxChar unicode;
        int modifiers;
    };
    // The second value is the control character that comes with the key: 17 for Q, 11 for K and 27
    // for Escape.
    const Case cases[] = {
        {'C', 3, wxMOD_CONTROL | wxMOD_ALT}, // what the toolkit gives the control for Ctrl+Alt+C
        {'Q', 17, wxMOD_CONTROL | wxMOD_ALT},
        {WXK_ESCAPE, 27, wxMOD_NONE},
        {'K', 11, wxMOD_CONTROL | wxMOD_ALT},
    };
    for (const Case& c : cases)
        PressKey(page, c.keyCode, c.unicode, c.modifiers);
    EXPECT_EQ(page->GetText(), before);
    // The counter-check: a plain letter sent the same way is typed, so the unchanged text above is
    // not due to keys that failed to arrive.
    PressKey(page, 'Y', 'y');
    EXPECT_EQ(page->GetText().length(), before.length() + 1) << "a letter is typed";
}

TEST(EditorFrame, TheWindowAndItsAboutBoxShowTheIcon)
{
    TestServer server;
    Editor editor(server);
    EXPECT_EQ(editor->GetIcons().GetIconCount(), 5u);
    EXPECT_TRUE(editor->GetIcon().IsOk());
    // The about box is checked as well, because it is a window of the toolkit and does not take
    // its picture from the frame by itself.
    editor.Command(AppFrame::kAbout);
    GtkAboutDialog* about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = FindAboutDialog()) != nullptr; }));
    SettleWindows();
    Shot("about-icon");
    EXPECT_NE(gtk_about_dialog_get_logo(about), nullptr);
    gtk_widget_hide(GTK_WIDGET(about));
}

namespace {

// Takes the menu commands that reach the frame from the frame itself (its
// shortcuts), so none of them runs; every menu command is noted.
class FrameCommandTrap : public wxEventFilter {
public:
    // The filter is registered for the whole process and sees events before their handlers do. It
    // has to be removed before the object goes, or the toolkit would call into freed memory.
    explicit FrameCommandTrap(wxWindow* frame) : frame_(frame) { wxEvtHandler::AddFilter(this); }
    ~FrameCommandTrap() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU)
            return Event_Skip;
        // The cast is valid because menu events are command events; other types have been let
        // through above.
        const auto& command = static_cast<wxCommandEvent&>(event);
        // A shortcut of the frame names the frame as the source of its command; a command sent
        // from the dialog names another object.
        const bool fromFrame = event.GetEventObject() == frame_;
        seen.push_back({command.GetId(), command.GetString(), fromFrame});
        // Event_Processed stops the command before a handler runs, so that a shortcut that slips
        // through closes no page and opens no dialog. Commands from elsewhere go on as usual.
        return fromFrame ? Event_Processed : Event_Skip;
    }
    struct Seen {
        int id;
        wxString text;
        bool fromFrame;
    };
    std::vector<Seen> seen;

private:
    wxWindow* frame_;
};

} // namespace

// Every shortcut of the menus, pressed while the settings dialog has the
// keyboard: the dialog's keys are its own. F1 asks for the page's topic.
TEST(EditorFrame, TheFramesShortcutsStayOutOfAModalDialog)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "print('a')\n");
    Editor editor(server, "DataView/a.qvxtml");
    struct Key {
        int code;
        int modifiers;
        const char* name;
    };
    const Key keys[] = {
        {'N', wxMOD_CONTROL, "Ctrl+N"},
        {'O', wxMOD_CONTROL, "Ctrl+O"},
        {'S', wxMOD_CONTROL, "Ctrl+S"},
        {'S', wxMOD_CONTROL | wxMOD_SHIFT, "Ctrl+Shift+S"},
        {'Z', wxMOD_CONTROL, "Ctrl+Z"},
        {'Y', wxMOD_CONTROL, "Ctrl+Y"},
        {'X', wxMOD_CONTROL, "Ctrl+X"},
        {'V', wxMOD_CONTROL, "Ctrl+V"},
        {'C', wxMOD_CONTROL, "Ctrl+C"},
        {'F', wxMOD_CONTROL, "Ctrl+F"},
        {'H', wxMOD_CONTROL, "Ctrl+H"},
        {'T', wxMOD_ALT, "Alt+T"},
        {'C', wxMOD_CONTROL | wxMOD_ALT, "Ctrl+Alt+C"},
        {WXK_F5, wxMOD_SHIFT, "Shift+F5"},
        {WXK_F5, wxMOD_NONE, "F5"},
        {'W', wxMOD_CONTROL, "Ctrl+W"},
        {'W', wxMOD_CONTROL | wxMOD_SHIFT, "Ctrl+Shift+W"},
        {'Q', wxMOD_CONTROL, "Ctrl+Q"},
        {WXK_F1, wxMOD_NONE, "F1"},
    };
    std::optional<FrameCommandTrap> trapped; // from the dialog on, so the frame's own command opens it
    bool shown = false;
    wxTheApp->CallAfter([&] {
        qvx::editor::SettingsDialog* dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = FindSettingsDialog(true)) != nullptr; }));
        SettleWindows();
        dialog->Book()->SetSelection(1); // Font
        dialog->Raise();
        dialog->Book()->GetPage(1)->SetFocus();
        ASSERT_TRUE(WaitUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus != nullptr && wxGetTopLevelParent(focus) == dialog;
        })) << "the dialog has the keyboard";
        shown = true;
        // Installed only now, with the dialog already open and focused; the trap would have
        // swallowed the command that opens it.
        FrameCommandTrap& trap = trapped.emplace(editor.frame);
        wxUIActionSimulator simulator;
        for (const Key& key : keys) {
            const std::size_t before = trap.seen.size();
            simulator.Char(key.code, key.modifiers);
            // The result is not used: for most of these keys no command should come, and the wait
            // merely gives a wrong one 300 milliseconds to show up.
            WaitUntil([&] { return trap.seen.size() > before; }, std::chrono::milliseconds(300));
            for (std::size_t i = before; i < trap.seen.size(); ++i)
                EXPECT_FALSE(trap.seen[i].fromFrame) << key.name << " ran the frame's command " << trap.seen[i].id;
        }
        Shot("shortcuts-in-the-settings-dialog");
        dialog->EndModal(wxID_CANCEL);
    });
    editor.Command(AppFrame::kConfigure);
    ASSERT_TRUE(shown);
    // The trap exists only if the queued call got past its checks, which the ASSERT on shown has
    // just made sure of.
    FrameCommandTrap& trap = *trapped;
    EXPECT_TRUE(editor.Alive());
    EXPECT_EQ(editor->PageCount(), 1u) << "no page closed behind the dialog";
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<qvx::editor::FindReplaceDialog*>(window), nullptr) << "no Find over the dialog";
    const bool fontTopic = std::any_of(trap.seen.begin(), trap.seen.end(), [](const FrameCommandTrap::Seen& seen) {
        // The topic travels with its quotation marks as part of the text, and the server receives
        // it in the same form.
        return seen.id == AppFrame::kHelpCommand && seen.text == "\"Editor - Fonts\"";
    });
    EXPECT_TRUE(fontTopic) << "F1 on the Font page asks for its topic";
    qvx::testing::ReceivedMessage help;
    // The command came from the dialog, so the trap let it run and the request goes on to the
    // server.
    EXPECT_TRUE(server.WaitForMessage(qvx::testing::WithCode(20), std::chrono::seconds(5), &help));
    EXPECT_EQ(help.message.GetArguments(), "\"Editor - Fonts\"");

    // Out of the dialog, the frame's keys are its own again.
    editor->CurrentPage()->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == editor->CurrentPage(); }));
    // The trap is still active: the shortcut is now seen as coming from the frame but is not
    // carried out, so the page stays open.
    const std::size_t before = trap.seen.size();
    wxUIActionSimulator().Char('W', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return trap.seen.size() > before; }));
    EXPECT_TRUE(trap.seen.back().fromFrame);
    EXPECT_EQ(trap.seen.back().id, AppFrame::kClosePage);
}

// The server's close asks what the window's own close asks; the server hears
// that the question is open and, for "Cancel", that the editor stays.
TEST(EditorFrame, TheServersCloseAsksAboutUnsavedPages)
{
    struct Case {
        const char* name;
        int answer;
        bool stays;
        const char* file; // afterwards
    };
    const Case cases[] = {
        {"Cancel", wxID_CANCEL, true, "a\n"},
        {"Close without saving", wxID_NO, false, "a\n"},
        {"Save", wxID_YES, false, "a\ntyped"},
    };
    for (const Case& c : cases) {
        TestServer server;
        const std::string a = Script(server, "DataView/a.qvxtml", "a\n");
        Editor editor(server, "DataView/a.qvxtml");
        ASSERT_TRUE(server.WaitForMessage(qvx::testing::WithCode(qvx::app::kViewOpened)));
        // Goes in behind the newline, which makes the "a\ntyped" expected in the file when the
        // answer is to save.
        editor.Type("typed");
        std::vector<wxString> listed;
        ModalDialogAnswerer answers;
        answers.Answer([&](wxDialog* dialog) {
            // The names are copied while the dialog exists; after the answer it may be gone.
            if (auto* question = dynamic_cast<qvx::editor::ctEditVetoDialog*>(dialog))
                for (unsigned i = 0; i < question->List()->GetCount(); ++i)
                    listed.push_back(question->List()->GetString(i));
            return c.answer;
        });
        // The server closes its views; nothing in this process asks for the close.
        server.SendCommand(3);
        ASSERT_TRUE(WaitUntil([&] { return !answers.Seen().empty(); }, std::chrono::seconds(20))) << c.name;
        EXPECT_EQ(listed, std::vector<wxString>{"a.qvxtml"}) << c.name;
        // The question runs while the server waits, so the server is told that one is open.
        EXPECT_TRUE(server.WaitForMessage([](const qvx::testing::ReceivedMessage& m) {
            return m.message.GetCode() == qvx::app::kCloseQuestion && m.message.GetArguments() == "asking";
        })) << c.name;
        if (c.stays) {
            EXPECT_TRUE(server.WaitForMessage([](const qvx::testing::ReceivedMessage& m) {
                return m.message.GetCode() == qvx::app::kCloseQuestion && m.message.GetArguments() == "kept";
            })) << c.name;
            // Gives a close that was still pending the chance to happen before the window is
            // checked.
            ProcessEvents();
            EXPECT_TRUE(editor.Alive()) << c.name;
            EXPECT_TRUE(editor->CurrentPage()->IsModified()) << c.name;
            Shot("server-close-kept");
        } else {
            EXPECT_TRUE(WaitUntil([&] { return !editor.Alive(); })) << c.name;
            EXPECT_TRUE(server.WaitForMessage(qvx::testing::WithCode(qvx::app::kViewOpened, getpid())))
                << c.name << ": closed by the server, so still one of its open views";
        }
        EXPECT_EQ(ReadFile(a), c.file) << c.name;
        // Copies are for pages nobody was asked about; after an answer there must be none,
        // whichever it was.
        EXPECT_TRUE(qvx::editor::FindRecoveryCopies(Templates(server)).copies.empty())
            << c.name << ": the user answered, nothing is kept behind";
    }
}

// A close that cannot ask (a stop signal) keeps each unsaved page beside the
// sketch buffer; the next start shows it modified and says so.
TEST(EditorFrame, AStopSignalKeepsUnsavedPagesForTheNextStart)
{
    TestServer server;
    const std::string a = Script(server, "DataView/a.qvxtml", "a\n");
    const std::string b = Script(server, "Modules/b.qvxtml", "b\n");
    {
        Editor editor(server, "DataView/a.qvxtml");
        ASSERT_TRUE(editor->ActivateOrOpen(b));
        editor.Type("typed into b");
        editor->ActivateOrOpen(a); // selected; a stays as it is
        // With the file gone the text can only come back from the copy, and the later start has to
        // make a page without a file to read.
        std::filesystem::remove(b); // and b's file goes meanwhile
        ModalDialogAnswerer answers; // none queued: a question fails the test
        editor->RequestClose(); // what a stop signal does
        ASSERT_TRUE(WaitUntil([&] { return !editor.Alive(); }));
        EXPECT_TRUE(answers.Seen().empty());
    }
    const qvx::editor::FoundCopies kept = qvx::editor::FindRecoveryCopies(Templates(server));
    // One copy, because a.qvxtml was unchanged and needs none.
    ASSERT_EQ(kept.copies.size(), 1u);
    EXPECT_EQ(kept.copies[0].path, b);
    EXPECT_EQ(kept.copies[0].utf8, "b\ntyped into b");

    Editor again(server);
    // The recovered page carries the "*", because its text is in no file yet.
    ASSERT_EQ(again.Labels(), (std::vector<std::string>{"a.qvxtml", "*b.qvxtml"}));
    ctEditCtrl* page = again->PageByPath(b);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TextBytes(), "b\ntyped into b");
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(again->PageByPath(a)->IsModified(), false);
    EXPECT_TRUE(again->StatusText(1).Contains("b.qvxtml")) << again->StatusText(1);
    // The copy is used up when it is opened; otherwise each later start would bring the old text
    // back.
    EXPECT_TRUE(qvx::editor::FindRecoveryCopies(Templates(server)).copies.empty()) << "taken back once";
    Shot("recovered-page");
    // Saved, the page is the file again and the status bar has no more to say.
    again->ActivateOrOpen(b);
    // Queued before the command, because the file picker asks within the save.
    again.answers.push_back(wxString::FromUTF8(b)); // the file is gone: Save asks for a name
    again.Command(AppFrame::kSave);
    EXPECT_EQ(ReadFile(b), "b\ntyped into b");
    again->UpdateStatus();
    EXPECT_TRUE(again->StatusText(1).empty());
}

// Names in the state that lie outside the templates folder open nothing, and
// no more names open than the file list reopens.
TEST(EditorFrame, TheStatesPagesAreNamesBelowTheTemplatesOnly)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "a\n");
    WriteFile(server.Folder() + "/outside.qvxtml", "outside\n");
    {
        // "%2F" stands for a slash, so the first name climbs out of the folder and the second is
        // an absolute path. The last holds a "%" with no hex digits behind it. Only the third name
        // is left to open a page.
        Editor editor(server, "", "--files=..%2Foutside.qvxtml,%2Fetc%2Fpasswd,DataView%2Fa.qvxtml,Data%View");
        EXPECT_EQ(editor.Labels(), (std::vector<std::string>{"a.qvxtml"}));
        editor->Close(false);
        ProcessEvents();
    }
    std::string many = "--files=";
    for (int i = 0; i < 25; ++i) {
        Script(server, "Modules/m" + std::to_string(i) + ".qvxtml", "m\n");
        // The comma goes in front of each name but the first, so no empty name is made.
        many += (i == 0 ? "" : ",") + std::string("Modules/m") + std::to_string(i) + ".qvxtml";
    }
    std::filesystem::remove(server.Folder() + "/Defaults/editor.ini"); // only the state's pages
    Editor editor(server, "", many);
    // 25 files exist and are named; 20 pages open and the rest are passed over.
    EXPECT_EQ(editor->PageCount(), 20u);
}

// A stop signal, then the server's close while a dialog still ends: the
// question never comes, the server hears of none, the page is kept.
TEST(EditorFrame, TheServersCloseAfterAStopSignalAsksNothing)
{
    TestServer server;
    Script(server, "DataView/a.qvxtml", "a\n");
    Editor editor(server, "DataView/a.qvxtml");
    editor.Type("typed");
    // Both calls run inside the settings dialog's event loop, while the frame still has to wait
    // for that dialog to end.
    wxTheApp->CallAfter([&] {
        editor->RequestClose(); // what the stop signal does: the settings dialog ends first
        editor->OnServerClose();
    });
    editor.Command(AppFrame::kConfigure); // the settings dialog, shown
    // Set up after the settings dialog has ended, so that it watches for the question about
    // unsaved pages and does not take the settings dialog for one.
    ModalDialogAnswerer answers; // none queued: a question fails the test
    ASSERT_TRUE(WaitUntil([&] { return !editor.Alive(); }));
    EXPECT_TRUE(answers.Seen().empty());
    EXPECT_TRUE(server.Messages(qvx::testing::WithCode(qvx::app::kCloseQuestion)).empty());
    EXPECT_EQ(qvx::editor::FindRecoveryCopies(Templates(server)).copies.size(), 1u);
}

// The view framework sends idle events only to the windows that ask for them;
// the text asks, for the work it does in idle time: wrapping the lines beyond
// the window.
TEST(EditorFrame, TheTextWrapsItsLinesBeyondTheWindowInIdleTime)
{
    TestServer server;
    std::string text;
    // Lines of more than 300 characters are much wider than the window, so each one has to break.
    for (int line = 0; line < 400; ++line)
        text += "local a" + std::to_string(line) + " = " + std::string(300, 'x') + "\n";
    Script(server, "DataView/long.qvxtml", text);
    Editor editor(server, "DataView/long.qvxtml");
    ctEditCtrl* page = editor->CurrentPage();
    ASSERT_NE(page, nullptr);
    // Turning wrapping on only marks the lines as due; the work itself follows in idle time.
    page->SetWrapMode(wxSTC_WRAP_CHAR);
    // The final newline adds an empty line, so 400 written lines count as 401 and the last one
    // with text has index 399. Before wrapping, 399 rows stand above it; with three rows to a line
    // it would be 1197, well over the limit of 798.
    const int last = page->GetLineCount() - 2;
    ASSERT_GT(last, 300);
    // Each line takes three or more rows once wrapped.
    EXPECT_TRUE(WaitUntil([&] { return page->VisibleFromDocLine(last) > 2 * last; }, std::chrono::seconds(30)))
        << "the lines far below the window are wrapped: " << page->VisibleFromDocLine(last);
    Shot("wrapped-long-lines");
}
