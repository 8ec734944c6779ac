// The data view's user script in the frame over the test server: the first script
// and "-t", the watch window, the debug output, the status button and its error
// line, the reload of a changed file, colours in the dump, a dropped script file and
// a script that never ends.
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/frame/gui/AppLogWindow.h"
#include "viewer/frame/gui/wxScriptSelector.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/app/FindExDialog.h"
#include "views/data/app/GotoDialog.h"
#include "views/data/app/WatchWindow.h"
#include "views/data/dump/wxDump.h"
#include "views/data/script/ScriptRunner.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

using namespace qvx::guitest;
using namespace qvx::dataviewtest;
using qvx::app::dataview::AppFrame;
using qvx::app::dataview::WatchWindow;
using qvx::testing::TestServer;
namespace fs = std::filesystem;

namespace {

std::string ScriptFolderOf(TestServer& server)
{
    return server.Folder() + "/Templates/DataView";
}

// The server's data folder as a user's gets it: the shipped scripts copied in.
void CopyShippedScripts(TestServer& server)
{
    const std::string shipped = qvx::app::ScriptFolder(qvx::common::GetInstalledDataFolder(), "DataView").utf8_string();
    for (const auto& entry : fs::directory_iterator(shipped))
        fs::copy_file(entry.path(), ScriptFolderOf(server) + "/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing);
}

void AppendMixedBytes(TestServer& server, int count)
{
    for (int i = 0; i < count; ++i)
        server.AppendData(i % 5 == 4 ? 1 : 0, static_cast<std::uint16_t>(0x30 + i % 64), 1000 + 1000u * i);
}

void ClickDataCell(const DataFrame& frame, int row, int column)
{
    qvx::app::dataview::wxDump* dump = frame->Dump();
    const qvx::app::dataview::DumpCell* cell = dump->GetCell(row, column);
    ASSERT_NE(cell, nullptr);
    const wxPoint at(cell->x + 5 - dump->GetScrollOffset().x, cell->y + 5);
    SendMouse(dump, wxEVT_LEFT_DOWN, at);
    SendMouse(dump, wxEVT_LEFT_UP, at);
    ProcessEvents();
}

void PressButton(wxWindow* frame, int id)
{
    auto* button = dynamic_cast<wxButton*>(frame->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsShown() && button->IsEnabled()) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    ProcessEvents();
}

wxString StatusLabel(const DataFrame& frame)
{
    return frame->ScriptStatusButton()->IsShown() ? frame->ScriptStatusButton()->GetLabel() : wxString("<hidden>");
}

// Names and values of the watch window's rows, in order.
std::vector<std::pair<wxString, wxString>> WatchRows(const DataFrame& frame)
{
    std::vector<std::pair<wxString, wxString>> rows;
    const WatchWindow* watch = frame->GetWatchWindow();
    if (watch == nullptr)
        return rows;
    for (int r = 0; r < watch->Grid()->GetNumberRows(); ++r)
        rows.emplace_back(watch->Grid()->GetCellValue(r, 0), watch->Grid()->GetCellValue(r, 1));
    return rows;
}

// Waits for the reload check (about every half second) to load a changed file.
bool WaitForReload(const std::function<bool()>& done)
{
    return WaitUntil(done, std::chrono::seconds(20));
}

// The data cells (by index) that carry a script's highlight.
std::vector<int> HighlightedCells(const DataFrame& frame)
{
    std::vector<int> cells;
    for (int i = 0; i < frame->Dump()->GetVisibleBytes(); ++i) {
        const int columns = frame->Dump()->GetColumns() - 1;
        const qvx::app::dataview::DumpCell* cell = frame->Dump()->GetCell(i / columns, i % columns);
        if (cell != nullptr && cell->highlight.IsOk())
            cells.push_back(i);
    }
    return cells;
}

} // namespace

TEST(DataScripts, TheFirstScriptAndMinusTKeepTheLoadedName)
{
    TestServer server;
    CopyShippedScripts(server);
    AppendMixedBytes(server, 40);
    WriteScript(server, "other", "function onchange(p) return 'other ' .. p end");
    struct Case {
        std::vector<std::string> arguments;
        const char* loaded;
    };
    const Case cases[] = {
        {{}, "hex-converter"},
        {{"-t", "missing"}, "hex-converter"},
        {{"-t", "other"}, "other"},
        {{"-t", "../DataView/other"}, "hex-converter"}, // a name, never a path
    };
    for (const Case& c : cases) {
        DataFrame frame(server, c.arguments);
        EXPECT_EQ(frame->GetLoadedScript(), c.loaded);
        EXPECT_EQ(frame->ScriptSelector()->GetValue(), c.loaded);
        EXPECT_EQ(StatusLabel(frame), "<hidden>");
        qvx::app::ArgumentMap saved;
        frame->SaveArguments(saved);
        EXPECT_EQ(saved.Get("-t"), c.loaded);
    }

    // The selector's list is read again (and keeps its selection) without changing
    // which script is loaded or what "-t" says.
    DataFrame frame(server, {"-t", "other"});
    frame->ScriptSelector()->SetStringSelection("hex-converter"); // shown, not chosen
    frame->ScriptSelector()->Reload();
    qvx::app::ArgumentMap saved;
    frame->SaveArguments(saved);
    EXPECT_EQ(saved.Get("-t"), "other");
    EXPECT_EQ(frame->GetLoadedScript(), "other");

    // Choosing loads; a choice that cannot be read keeps the loaded script.
    frame->ScriptSelector()->SetStringSelection("hex-converter");
    wxCommandEvent chosen(wxEVT_COMBOBOX, qvx::app::dataview::kScriptChoice);
    frame->ScriptSelector()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(frame->GetLoadedScript(), "hex-converter");
}

TEST(DataScripts, TheWatchWindowShowsTheResultAndTheDumpItsColours)
{
    TestServer server;
    AppendMixedBytes(server, 60);
    WriteScript(server, "rows", R"(
        function onchange(p, s, e, first, last)
            data.cursorcolours({[2] = 0x00FF00})
            local d = data.at(p)
            return {["2\tMax"] = 9, ["1\tMin"] = 1, ["3\tvalue"] = d and d:val() or "none",
                    ["4\tselection"] = tostring(s) .. ".." .. tostring(e), plain = "caf\xE9",
                    ["5\tshown"] = first .. ".." .. last, ["6\ttwo\ttabs"] = "x"}
        end)");
    DataFrame frame(server, {"-t", "rows", "-m", "0", "-s", "0"});
    EXPECT_EQ(frame->GetWatchWindow(), nullptr);
    PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
    ASSERT_NE(frame->GetWatchWindow(), nullptr);
    EXPECT_FALSE(frame->FindWindow(qvx::app::dataview::kOpenLuaOutput)->IsShown());

    ClickDataCell(frame, 1, 3); // view A, 16 columns: byte 19 of A
    const std::uint32_t address = frame->GetCursorAddress();
    const auto rows = WatchRows(frame);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], std::make_pair(wxString("Min"), wxString("1")));
    EXPECT_EQ(rows[1], std::make_pair(wxString("Max"), wxString("9")));
    EXPECT_EQ(rows[3], std::make_pair(wxString("selection"), wxString("nil..nil")));
    EXPECT_EQ(rows[4].second, wxString::Format("0..%d", frame->Dump()->GetVisibleBytes() - 1));
    EXPECT_EQ(rows[5], std::make_pair(wxString("two\ttabs"), wxString("x")));
    EXPECT_EQ(rows[6], std::make_pair(wxString("plain"), wxString::FromUTF8("caf\xC3\xA9")));
    const WatchWindow* watch = frame->GetWatchWindow();
    EXPECT_EQ(watch->Grid()->GetCellBackgroundColour(0, 0), wxColour(255, 255, 255));
    EXPECT_EQ(watch->Grid()->GetCellBackgroundColour(1, 1), wxColour(240, 240, 240));
    EXPECT_TRUE(watch->Grid()->IsReadOnly(2, 1));
    EXPECT_EQ(watch->Grid()->GetCellFont(0, 0).GetWeight(), wxFONTWEIGHT_BOLD);

    // The value of the byte under the cursor, and the cell two bytes on is green.
    const qvx::app::dataview::DumpCell* marked = frame->Dump()->GetCell(1, 5);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->highlight, wxColour(0, 255, 0));
    EXPECT_FALSE(frame->Dump()->GetCell(1, 4)->highlight.IsOk());
    EXPECT_NE(address, 0u);
    SettleWindows();
    Shot("watch-window");

    // The cursor moves, the highlight moves with it; a selection reaches the script
    // in the view's numbers.
    ClickDataCell(frame, 0, 0);
    EXPECT_TRUE(frame->Dump()->GetCell(0, 2)->highlight.IsOk());
    EXPECT_FALSE(marked->highlight.IsOk());
    SendCommand(frame.frame, wxEVT_MENU, qvx::app::dataview::kSelectAll);
    ProcessEvents();
    EXPECT_EQ(WatchRows(frame)[3].second, wxString::Format("0..%u", frame->GetViewCount() - 1));

    // Closing the window gives the button back; an empty result leaves no rows.
    wxCommandEvent closeButton(wxEVT_BUTTON, wxID_CANCEL);
    frame->GetWatchWindow()->GetEventHandler()->ProcessEvent(closeButton);
    ProcessEvents();
    EXPECT_EQ(frame->GetWatchWindow(), nullptr);
    EXPECT_TRUE(frame->FindWindow(qvx::app::dataview::kOpenLuaOutput)->IsShown());
    WriteScript(server, "rows", "function onchange() return {} end");
    ASSERT_TRUE(frame->LoadScript("rows"));
    PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
    EXPECT_EQ(WatchRows(frame).size(), 0u);
}

TEST(DataScripts, TheWatchWindowGrowsForItsRowsAndOtherwiseKeepsItsSize)
{
    TestServer server;
    AppendMixedBytes(server, 10);
    WriteScript(server, "one", "function onchange() return {a = 1} end");
    DataFrame frame(server, {"-t", "one"});
    PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
    WatchWindow* watch = frame->GetWatchWindow();
    ASSERT_NE(watch, nullptr);
    SettleWindows();
    const wxSize first = watch->GetClientSize();

    // More and longer rows: the window grows both ways to show them.
    WatchWindow::Results many;
    for (int i = 0; i < 12; ++i)
        many[std::to_string(10 + i) + "\tname " + std::to_string(i)] = std::string(40, 'x');
    watch->SetResults(many);
    SettleWindows();
    const wxSize grown = watch->GetClientSize();
    EXPECT_GT(grown.x, first.x);
    EXPECT_GT(grown.y, first.y);
    Shot("watch-window-grown");

    // Fewer rows, and a size its user gave it: the window keeps the size it has.
    watch->SetResults({{"a", "1"}});
    SettleWindows();
    EXPECT_EQ(watch->GetClientSize(), grown);
    const wxSize enlarged(grown.x + 60, grown.y + 40);
    watch->SetClientSize(enlarged);
    SettleWindows();
    watch->SetResults(many);
    SettleWindows();
    EXPECT_EQ(watch->GetClientSize(), enlarged);
}

// Rows narrower than the title: the window still opens wide enough for the title
// beside the window manager's icon and buttons.
TEST(DataScripts, TheWatchWindowOpensWideEnoughForItsTitle)
{
    TestServer server;
    AppendMixedBytes(server, 10);
    WriteScript(server, "one", "function onchange() return {a = 1} end");
    DataFrame frame(server, {"-t", "one"});
    PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
    WatchWindow* watch = frame->GetWatchWindow();
    ASSERT_NE(watch, nullptr);
    SettleWindows();
    int title = 0;
    int height = 0;
    const wxFont bold = watch->GetFont().Bold();
    watch->GetTextExtent(watch->GetTitle(), &title, &height, nullptr, nullptr, &bold);
    EXPECT_GE(watch->GetClientSize().x, title + 4 * watch->GetCharHeight()) << "title " << title;
    Shot("watch-window-title");
}

TEST(DataScripts, ErrorsShowTheirLineAndAChangedFileIsLoadedAgain)
{
    TestServer server;
    AppendMixedBytes(server, 30);
    // The main chunk loads; the first run fails: that error stays shown.
    WriteScript(server, "broken", "function onchange(p)\n  local t = {}\n  return t.x.y .. '12:30:45'\nend\n");
    DataFrame frame(server, {"-t", "broken"});
    EXPECT_EQ(StatusLabel(frame), "Error at line: 3");
    EXPECT_TRUE(frame->GetScriptErrorText().StartsWith("Line: 3\nscript\n")) << frame->GetScriptErrorText();
    EXPECT_EQ(frame->ScriptStatusButton()->GetForegroundColour(), wxColour(255, 0, 0));
    SettleWindows();
    Shot("script-error-button");

    // The error dialog, its "clear" box ticked: the status goes.
    ModalDialogAnswerer answers;
    answers.Answer([](wxDialog* dialog) {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* box = dynamic_cast<wxCheckBox*>(child))
                box->SetValue(true);
        return wxID_OK;
    });
    PressButton(frame.frame, qvx::app::dataview::kScriptStatus);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(StatusLabel(frame), "<hidden>");

    // Saved again, corrected: loaded within the check interval, the button hidden.
    WriteScript(server, "broken", "function onchange(p) return 'fixed' end");
    const auto time = fs::last_write_time(ScriptFolderOf(server) + "/broken.qvxtml");
    EXPECT_TRUE(WaitForReload([&] { return frame->Runner().Result().count("fixed") == 1; }));
    EXPECT_EQ(StatusLabel(frame), "<hidden>");

    // A change to an older time counts; an empty file is an error without a line,
    // tried once (not on every check) until the file changes again.
    WriteScript(server, "broken", "");
    fs::last_write_time(ScriptFolderOf(server) + "/broken.qvxtml", time - std::chrono::seconds(5));
    EXPECT_TRUE(WaitForReload([&] { return StatusLabel(frame) == "Unknown Lua error!"; }));
    EXPECT_TRUE(frame->GetScriptErrorText().StartsWith("An unexpected error occurs!"));

    // The reload follows the loaded script, not what the selector shows.
    WriteScript(server, "decoy", "function onchange() return 'decoy' end");
    frame->ScriptSelector()->Reload();
    frame->ScriptSelector()->SetStringSelection("decoy");
    WriteScript(server, "broken", "function onchange() return 'again' end");
    EXPECT_TRUE(WaitForReload([&] { return frame->Runner().Result().count("again") == 1; }));
    EXPECT_EQ(frame->GetLoadedScript(), "broken");
}

TEST(DataScripts, AnEndlessScriptIsStoppedAndTheViewGoesOn)
{
    TestServer server;
    AppendMixedBytes(server, 30);
    WriteScript(server, "endless", "function onchange(p)\n  while true do end\nend");
    DataFrame frame(server, {"-t", "endless"});
    EXPECT_EQ(StatusLabel(frame), "Error at line: 2");
    EXPECT_NE(frame->GetScriptErrorText().Find("overrun"), wxNOT_FOUND) << frame->GetScriptErrorText();
    // Still responsive: a click moves the cursor and runs it again, and stdin is empty.
    ClickDataCell(frame, 0, 4);
    EXPECT_EQ(frame->GetCursorAddress(), 4u);
    WriteScript(server, "endless", "function onchange(p) return tostring(io.read('l')) end");
    ASSERT_TRUE(frame->LoadScript("endless"));
    EXPECT_EQ(frame->Runner().Result().count("nil"), 1u);
}

TEST(DataScripts, DebugPrintWritesToTheLuaDebugOutput)
{
    TestServer server;
    AppendMixedBytes(server, 30);
    WriteScript(server, "printer", R"(
        debug.print("loading")
        function onchange(p)
            debug.print("cursor at", p, true, nil)
            return {}
        end)");
    DataFrame frame(server, {"-t", "printer"});
    ASSERT_NE(frame->GetLuaLog(), nullptr);
    ClickDataCell(frame, 0, 2);
    wxLog::FlushActive();
    const wxString text = frame->GetLuaLog()->GetText();
    EXPECT_TRUE(text.StartsWith("loading\n")) << text;
    EXPECT_NE(text.Find("cursor at\t2\ttrue\t\n"), wxNOT_FOUND) << text;
    EXPECT_FALSE(frame->GetLuaLog()->GetFrame()->IsShown());
    SendCommand(frame.frame, wxEVT_MENU, qvx::app::dataview::kLuaDebugOutput);
    ProcessEvents();
    EXPECT_TRUE(frame->GetLuaLog()->GetFrame()->IsShown());
    // Beside its view, never over the server's window at the display's top-left
    // (a window manager places it by its own rule first).
    const wxRect view = frame->GetRect();
    const auto beside = [&] {
        const wxRect output = frame->GetLuaLog()->GetFrame()->GetRect();
        return output.x >= view.GetRight() || output.GetRight() <= view.x || output.y >= view.GetBottom();
    };
    const bool placed = WaitUntil(beside);
    const wxRect output = frame->GetLuaLog()->GetFrame()->GetRect();
    EXPECT_TRUE(placed) << "beside the view: " << output.x << "," << output.y << " view " << view.x << "," << view.y
                        << " " << view.width << "x" << view.height;
    EXPECT_NE(output.GetTopLeft(), wxPoint(0, 0));
    EXPECT_EQ(frame->GetLuaLog()->GetFrame()->GetStatusBar()->GetStatusText(),
              "For Lua output use: debug.print(arg1,arg2,...)");
    SettleWindows();
    Shot("lua-debug-output");
    frame->GetLuaLog()->GetFrame()->Hide();
}

TEST(DataScripts, ADroppedScriptIsCopiedAskedAboutAndLoaded)
{
    TestServer server;
    AppendMixedBytes(server, 30);
    qvx::testsupport::TempFolder drops;
    const std::string dropped = drops.Path() + "/abc.qvxtml";
    std::ofstream(dropped) << "function onchange() return 'dropped' end";
    std::ofstream(drops.Path() + "/abc.QVXTML") << "function onchange() return 'upper' end";
    DataFrame frame(server);
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    const auto drop = [&](std::vector<std::string> files) {
        wxArrayString names;
        for (const std::string& f : files)
            names.Add(wxString::FromUTF8(f));
        const bool taken = target->OnDropFiles(5, 5, names);
        ProcessEvents();
        return taken;
    };

    EXPECT_FALSE(drop({dropped, dropped})) << "two files are refused";
    EXPECT_TRUE(drop({drops.Path() + "/abc.QVXTML"}));
    EXPECT_FALSE(fs::exists(ScriptFolderOf(server) + "/abc.QVXTML"));
    EXPECT_TRUE(drop({dropped}));
    EXPECT_EQ(frame->GetLoadedScript(), "abc");
    EXPECT_EQ(frame->Runner().Result().count("dropped"), 1u);

    // The same name again: asked; No keeps the folder's file, Yes takes the new one.
    WriteScript(server, "abc", "function onchange() return 'kept' end");
    ASSERT_TRUE(frame->LoadScript("abc"));
    std::ofstream(dropped, std::ios::trunc) << "function onchange() return 'newer' end";
    ModalDialogAnswerer answers;
    answers.Answer(wxID_NO);
    EXPECT_TRUE(drop({dropped}));
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message, "File 'abc.qvxtml' already exists, do you really want to overwrite it?");
    EXPECT_EQ(frame->Runner().Result().count("kept"), 1u);
    answers.Answer(wxID_YES);
    EXPECT_TRUE(drop({dropped}));
    EXPECT_EQ(frame->Runner().Result().count("newer"), 1u);
    // The folder's own file dropped: loaded, nothing asked.
    EXPECT_TRUE(drop({ScriptFolderOf(server) + "/abc.qvxtml"}));
    EXPECT_EQ(answers.Seen().size(), 2u);
}

// The script speaks of the position the other views show: every publication
// runs it, in lock and auto mode too.
TEST(DataScripts, EveryPublicationOfAnotherViewRunsTheScriptInEveryMode)
{
    for (const char* mode : {"0", "1", "2"}) {
        TestServer server;
        AppendMixedBytes(server, 60);
        WriteScript(server, "count", "runs = 0\nfunction onchange() runs = runs + 1 return {runs = runs} end");
        DataFrame frame(server, {"-t", "count", "-m", "0", "-s", mode});
        PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
        const auto runs = [&] {
            const auto rows = WatchRows(frame);
            return rows.empty() ? 0L : std::stol(rows[0].second.utf8_string());
        };
        ASSERT_TRUE(WaitUntil([&] { return runs() > 0; })) << mode;
        SettleWindows();
        const long before = runs();
        server.PublishSync(*server.Events().At(40), qvx::app::EventNavigator::None());
        EXPECT_TRUE(WaitUntil([&] { return runs() > before; })) << "mode " << mode;
    }
}

// Another view that follows the record publishes its place several times a
// second, and each publication runs the script: a run draws the cells whose
// marks changed, not the whole dump.
TEST(DataScripts, ARunRedrawsTheCellsOfItsMarksOnly)
{
    TestServer server;
    AppendMixedBytes(server, 600);
    WriteScript(server, "marks",
                "runs = 0\nfunction onchange(p) runs = runs + 1 data.cursorcolours({[0] = 0xFFE08A})"
                " return {runs = runs} end");
    DataFrame frame(server, {"-t", "marks", "-m", "0", "-s", "1"});
    PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
    const auto runs = [&] {
        const auto rows = WatchRows(frame);
        return rows.empty() ? 0L : std::stol(rows[0].second.utf8_string());
    };
    ASSERT_TRUE(WaitUntil([&] { return runs() > 0; }));
    SettleWindows();
    auto* dump = frame->Dump();
    const unsigned whole = static_cast<unsigned>(dump->GetRows() * dump->GetColumns());
    const unsigned drawn = dump->GetCellsDrawn();
    const long before = runs();
    for (int i = 0; i < 20; ++i) {
        server.PublishSync(*server.Events().At(100 + i), qvx::app::EventNavigator::None());
        ASSERT_TRUE(WaitUntil([&] { return runs() >= before + i + 1; })) << i;
    }
    EXPECT_LT(dump->GetCellsDrawn() - drawn, whole) << "20 runs drew less than one whole dump";
    SettleWindows();
    EXPECT_FALSE(CaptureScreen("script-marks-after-publications").empty());
}

// A goto, a found match and the page keys run no script: the marks of the last run
// must not stay on the cells, which show other bytes then. A refill of the same bytes
// keeps them.
TEST(DataScripts, TheMarksGoWhenTheDumpMovesWithoutARun)
{
    TestServer server;
    AppendMixedBytes(server, 3000);
    WriteScript(server, "marks", R"(
        function onchange(p)
            data.cursorcolours({[0] = 0xFFE08A, [1] = 0xFFE08A})
            return {["0\twhere"] = p}
        end)");
    DataFrame frame(server, {"-t", "marks", "-m", "0", "-s", "0"});
    PressButton(frame.frame, qvx::app::dataview::kOpenLuaOutput);
    ASSERT_NE(frame->GetWatchWindow(), nullptr);
    const int columns = frame->Dump()->GetColumns() - 1;
    const int rows = frame->Dump()->GetRows();
    ASSERT_GT(rows, 4);

    const auto gotoAddress = [&](std::int64_t address) {
        qvx::app::dataview::wxGotoEvent go(qvx::app::dataview::wxEVT_GOTO_ABSOLUTE);
        go.value = address;
        frame->ProcessWindowEvent(go);
    };
    const auto findMatch = [&] {
        Menu(frame, qvx::app::dataview::kFind);
        auto* dialog = frame->GetFindDialog();
        ASSERT_NE(dialog, nullptr);
        static_cast<wxNotebook*>(dialog->FindWindow(qvx::app::dataview::FindExDialog::kNotebookId))
            ->SetSelection(qvx::app::dataview::FindExDialog::kPatternPage);
        static_cast<wxTextCtrl*>(dialog->FindWindow(qvx::app::dataview::FindExDialog::kPatternId))
            ->ChangeValue("\\x6F");
        auto* fromCursor =
            static_cast<wxCheckBox*>(dialog->FindWindow(qvx::app::dataview::FindExDialog::kFromCursorId));
        fromCursor->SetValue(true);
        wxCommandEvent start(wxEVT_BUTTON, qvx::app::dataview::FindExDialog::kStartId);
        dialog->FindWindow(qvx::app::dataview::FindExDialog::kStartId)->GetEventHandler()->ProcessEvent(start);
        ASSERT_TRUE(
            WaitUntil([&] { return !dialog->IsSearching() && dialog->MatchCount() == 1; }, std::chrono::seconds(60)));
        dialog->Hide();
    };
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"goto far away", [&] { gotoAddress(0x200); }},
        {"a goto close by", [&] { gotoAddress(frame->GetCursorAddress() + 3); }},
        {"a found match", findMatch},
        {"Ctrl+End", [&] { PressKey(frame->Dump(), WXK_END, 0, wxMOD_CONTROL); }},
        {"Page Down", [&] { PressKey(frame->Dump(), WXK_PAGEDOWN); }},
        {"a line down from the bottom row",
         [&] {
             frame->Dump()->SetCursorCell(rows - 1, 2);
             PressKey(frame->Dump(), WXK_DOWN);
         }},
    };
    for (const Case& c : cases) {
        gotoAddress(100);
        frame.Tick();
        ClickDataCell(frame, 2, 3);
        const std::uint32_t clicked = frame->GetCursorAddress();
        const std::uint32_t offset = frame->Offset();
        ASSERT_EQ(HighlightedCells(frame), (std::vector<int>{2 * columns + 3, 2 * columns + 4})) << c.name;
        ASSERT_EQ(WatchRows(frame)[0].second, wxString::Format("%u", clicked)) << c.name;

        c.move();
        ProcessEvents();
        frame.Tick();
        EXPECT_NE(frame->GetCursorAddress(), clicked) << c.name << ": the cursor moved";
        EXPECT_TRUE(HighlightedCells(frame).empty()) << c.name << ": offset " << offset << " -> " << frame->Offset();
        // The output stays the last run's and says where that was.
        EXPECT_EQ(WatchRows(frame)[0].second, wxString::Format("%u", clicked)) << c.name;
        if (std::string(c.name) == "goto far away") {
            SettleWindows();
            Shot("script-marks-after-goto");
        }
    }

    // Refills that keep the offset keep the marks: new events in lock mode, a repaint.
    ClickDataCell(frame, 1, 0);
    const std::vector<int> marked{columns, columns + 1};
    ASSERT_EQ(HighlightedCells(frame), marked);
    for (int i = 0; i < 50; ++i)
        server.AppendData(0, 0x55, 10'000'000u + 1000u * static_cast<std::uint64_t>(i));
    ASSERT_TRUE(WaitUntil([&] { return frame->GetViewCount() == 2450u; }));
    frame->RequestRedraw();
    frame.Tick();
    EXPECT_EQ(HighlightedCells(frame), marked);
    // A click runs the script: its marks sit beside the new cursor.
    ClickDataCell(frame, 3, 5);
    EXPECT_EQ(HighlightedCells(frame), (std::vector<int>{3 * columns + 5, 3 * columns + 6}));
}
