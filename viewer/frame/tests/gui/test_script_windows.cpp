// What the views that run user scripts share: the "Lua debug output" window that the
// scripts' debug table writes to through the log, and the drop target of a script file.
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/AppLogWindow.h"
#include "viewer/frame/gui/FileDropTarget.h"
#include "viewer/frame/gui/LuaLogSink.h"
#include "viewer/lua/LuaHost.h"

#include <gtest/gtest.h>
#include <wx/regex.h>
#include <wx/textctrl.h>

using namespace qvx::app;
using namespace qvx::guitest;

namespace {

// Takes the first place in DataViewModules and adds nothing, so the scripts here work with what
// the host and LuaOpenDebug give them.
void NoModule(lua_State*) {}

// Runs one script in a Lua state of its own, so globals never carry over to the next call. What
// does last between calls are the log's own settings, such as time stamps and repetition counting.
void RunScript(const std::string& script)
{
    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenDataViewHost(L, DataViewModules(NoModule, LuaOpenDebug)), LUA_OK);
    EXPECT_EQ(LuaRunText(L, script), LUA_OK) << LuaErrorText(L);
    lua_close(L);
    // The log holds back the count of a repeated line until something ends the repetition. This
    // flush ends it, so a script that stops while still repeating has its count line in the window
    // when the caller reads the text.
    wxLog::FlushActive();
}

// The window as the frames get it: the active log target, verbose, no time stamps.
struct LogWindowScope {
    // Must stay declared above window: members are initialised in this order, and after Acquire
    // the active target would be the window itself, so the destructor's check would compare with
    // the wrong log.
    wxLog* before = wxLog::GetActiveTarget();
    AppLogWindow* window = AppLogWindow::Acquire("Lua debug output");
    LogWindowScope() { LuaLogSink::Install(); }
    ~LogWindowScope()
    {
        // Time stamps and repetition counting are settings of wxLog as a whole, not of this
        // window, so a script that left them on would change the lines of the next test. The sink
        // is taken off before the window is given back.
        wxLog::DisableTimestamp();
        wxLog::SetRepetitionCounting(false);
        LuaSetDebugSink(nullptr);
        AppLogWindow::Release();
        EXPECT_EQ(wxLog::GetActiveTarget(), before) << "the previous target is back";
    }
};

wxTextCtrl* LogFrameText(wxFrame* frame)
{
    // Looks at direct children only and returns the first text control; other children, such as
    // bars, fail the cast and are passed over.
    for (wxWindow* child : frame->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            return text;
    return nullptr;
}

} // namespace

TEST(AppLogWindow, ShowsTheScriptsLinesAndClearsOnTheMark)
{
    LogWindowScope log;
    EXPECT_EQ(wxLog::GetActiveTarget(), log.window);
    // The second Acquire is counted although it makes nothing new. The Release below pairs with
    // it, and only the one in the scope's destructor gives the old target back.
    EXPECT_EQ(AppLogWindow::Acquire("a second frame"), log.window) << "one window for the process";
    AppLogWindow::Release();
    EXPECT_EQ(wxLog::GetActiveTarget(), log.window) << "still in use";
    EXPECT_FALSE(log.window->GetFrame()->IsShown()) << "made hidden";
    // The doubled backslashes leave the escapes to Lua. \xC3\xA9 is valid UTF-8, while the lone
    // \xE9 is not and is read as Latin-1, so both show the same letter. Values are joined by tabs,
    // nil gives an empty text, and %s and %d stay as they are because the line is not used as a
    // format.
    RunScript("debug.print('first', 1, true, nil) debug.print('caf\\xC3\\xA9 caf\\xE9 %s %d')");
    EXPECT_EQ(log.window->GetText(), wxString::FromUTF8("first\t1\ttrue\t\ncaf\xC3\xA9 caf\xC3\xA9 %s %d\n"));

    RunScript("debug.clear() debug.print('after the clear')");
    EXPECT_EQ(log.window->GetText(), "after the clear\n");

    RunScript("debug.timeprompt(true) debug.print('stamped') debug.timeprompt(false) debug.print('plain')");
    const wxString text = log.window->GetText();
    // "plain" has to follow directly after the line break, which shows that the stamp is gone
    // again once it is switched off.
    EXPECT_TRUE(wxRegEx("[0-9]{2}:[0-9]{2}:[0-9]{2}[: ]+stamped\nplain\n$").Matches(text)) << text;

    RunScript("debug.summarize(true) for i = 1, 3 do debug.print('again') end debug.print('other')");
    // Four prints give three lines: "again", the count of its two repeats, and "other".
    EXPECT_EQ(log.window->GetText().Freq('\n'), text.Freq('\n') + 3) << log.window->GetText();

    // A line of megabytes is cut.
    RunScript("debug.clear() debug.print(string.rep('x', 1 << 20))");
    // The window was cleared first, so its whole text is this one line: 1048576 characters were
    // printed, and the limit leaves only a few beyond kMaxLineBytes for the line's end.
    EXPECT_LT(log.window->GetText().length(), LuaLogSink::kMaxLineBytes + 8);

    RunScript("debug.clear() debug.print('For the screenshot:', 42, true) debug.print('byte \\xFF as Latin-1')");
    // The first frame this process shows, as the window may be in a view: it
    // keeps its size and its text fills it.
    log.window->Show();
    SettleWindows();
    wxFrame* frame = log.window->GetFrame();
    const wxTextCtrl* lines = LogFrameText(frame);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetSize(), frame->GetClientSize());
    // Equal sizes alone would also hold for a frame that had collapsed, so the height is checked
    // too.
    EXPECT_GT(lines->GetSize().y, 100);
    CaptureScreen("lua-debug-output");
}

// Summarised lines: one count line in the window, never a message box, however
// the repetition ends (the summary switched off, another line, a flush).
TEST(AppLogWindow, ARepeatedLineEndsInOneCountLineAndNoBox)
{
    LogWindowScope log;
    // Answers a box with OK and records it. Without it, a box that did appear would wait in its
    // own loop and the test would hang instead of failing.
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    struct Case {
        const char* script;
        const char* lines;
    };
    // The count leaves out the first print: three prints are "repeated 2 times", two are "repeated
    // once". The last script never ends its repetition, so its count line comes from the flush in
    // RunScript.
    const Case cases[] = {
        {"debug.summarize(true) for i = 1, 3 do debug.print('same') end debug.summarize(false)",
         "same\nThe previous message repeated 2 times.\n"},
        {"debug.summarize(true) for i = 1, 2 do debug.print('twice') end debug.print('other') debug.summarize(false)",
         "twice\nThe previous message repeated once.\nother\n"},
        {"debug.summarize(true) for i = 1, 4 do debug.print('kept on') end",
         "kept on\nThe previous message repeated 3 times.\n"},
    };
    for (const Case& c : cases) {
        RunScript(std::string("debug.clear() ") + c.script);
        ProcessEvents();
        EXPECT_EQ(log.window->GetText(), c.lines) << c.script;
        // The text after << is built only when the check fails, so front() is reached only when
        // there is a box to name.
        EXPECT_TRUE(answers.Seen().empty()) << c.script << ": " << answers.Seen().front().message;
        wxLog::SetRepetitionCounting(false);
    }
}

TEST(AppLogWindow, ErrorsAreMessageBoxesNotLines)
{
    LogWindowScope log;
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    wxLogError("the view failed: %s", "no such file");
    wxLogMessage("a message line");
    // Read before the flush: the error has not been written as a line while it waits for its box.
    EXPECT_EQ(log.window->GetText().Find("the view failed"), wxNOT_FOUND);
    // The flush brings up the waiting error as a box, which the answerer closes.
    log.window->Flush();
    ProcessEvents();
    EXPECT_NE(log.window->GetText().Find("a message line"), wxNOT_FOUND);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_NE(answers.Seen()[0].message.Find("no such file"), wxNOT_FOUND) << answers.Seen()[0].message;
}

TEST(FileDropTarget, OneFileBecomesTheDropCommandSeveralAreRefused)
{
    TestFrame frame("drop", wxSize(300, 200));
    auto* child = new wxWindow(frame.Get(), wxID_ANY);
    frame.Layout();
    // The target is made for the child but set on the frame, which then owns it. The command
    // therefore has to travel up from the child to reach the recorder on the frame.
    FileDropTarget* target = new FileDropTarget(child);
    frame->SetDropTarget(target);
    CommandRecorder commands(frame.Get(), wxEVT_MENU);

    wxArrayString two;
    two.Add("/tmp/a.qvxtml");
    two.Add("/tmp/b.qvxtml");
    EXPECT_FALSE(target->OnDropFiles(1, 1, two));
    // An empty list is refused like a list of two; neither may send a command.
    EXPECT_FALSE(target->OnDropFiles(1, 1, wxArrayString()));
    EXPECT_EQ(commands.Count(), 0u);

    wxArrayString one;
    one.Add("/tmp/with space/a.qvxtml");
    EXPECT_TRUE(target->OnDropFiles(1, 1, one));
    ASSERT_EQ(commands.Count(), 1u) << "processed at once, up to the frame";
    EXPECT_EQ(commands.Last().id, FileDropTarget::kDropCommand);
    // The path arrives whole and unquoted, with its space.
    EXPECT_EQ(commands.Last().text, "/tmp/with space/a.qvxtml");
}
