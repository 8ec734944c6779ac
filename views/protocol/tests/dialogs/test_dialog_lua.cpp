// The template's own setup dialog: the whole template runs in the dialog's state, its
// dialog function builds controls through widgets, and the controls' events call the
// template back. The templates here are small and some of them hostile.
#include "DialogTestSupport.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/lua/LuaBudget.h"
#include "views/protocol/core/TemplateBox.h"
#include "views/protocol/core/WidgetStore.h"
#include "views/protocol/gui/LuaProtocolDialog.h"
#include "views/protocol/gui/LuaWidgets.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <filesystem>
#include <memory>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;
using namespace qvx::guitest;

namespace {

// Every template of these tests keeps a log of its callbacks.
const std::string kLog = "log = {}\n"
                         "function note(s) log[#log + 1] = s end\n"
                         "function getlog() return table.concat(log, ' ') end\n";

// Each test hands a template text to Make and then looks at the dialog from two sides: through the
// wx controls, and through Lua functions called in the dialog's own state. The frame stands in for
// the view and collects the dialog's events and help commands. Callbacks leave their traces in the
// Lua log, which getlog joins with blanks.
class LuaDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The operation limit is set by a free function and not per dialog, so it is put back
        // before each test. The endless loops below end only because of it.
        qvx::app::LuaSetMaxOps(qvx::app::DefaultMaxOps);
        wxTheApp->SetTopWindow(top_.Get());
        top_->Bind(EVT_LUA_DIALOG, [this](wxCommandEvent& e) { news.push_back(e.GetInt()); });
        top_->Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { help.push_back(e.GetString()); }, qvx::app::QvxFrame::kHelpCommand);
    }
    void TearDown() override
    {
        // The dialog goes first, then the pending events are handled while the frame, its parent,
        // still exists.
        dialog_.reset();
        ProcessEvents();
        wxTheApp->SetTopWindow(nullptr);
    }

    wxLuaDialog& Make(const std::string& text)
    {
        // Assigning alone would build the new dialog while the old one was still alive. The events
        // are cleared as well, so that a loop over several templates sees those of the current
        // one.
        dialog_.reset();
        news.clear();
        // The log functions stand before the text, so the template can call note from its top
        // level on.
        dialog_ = std::make_unique<wxLuaDialog>(top_.Get(), wxID_ANY, "Template setup", kLog + text, "");
        dialog_->Show();
        SettleWindows();
        return *dialog_;
    }
    std::string Log() { return dialog_->CallFunction("getlog", ""); }
    template <class T>
    T* Widget(const wxString& name)
    {
        // Null means either that no control has the name or that it is of another type, so a check
        // against null covers both.
        return dynamic_cast<T*>(dialog_->FindWidget(name));
    }
    // A Lua expression's value as text, in the dialog's state.
    std::string Eval(const std::string& expression) { return dialog_->CallFunction("eval", expression); }

    TestFrame top_{"protocol", wxSize(200, 100)};
    std::unique_ptr<wxLuaDialog> dialog_;
    // The number each EVT_LUA_DIALOG carried: 1 when apply asked for a reload, else 0.
    std::vector<int> news;
    std::vector<wxString> help;
};

// tostring takes the first result of the expression, so later ones need select. It raises an error
// when it gets no value at all; an expected "nil" from select(3, ...) thus also shows that the
// function returned at least three results.
const std::string kEval = "function eval(e) local f = load('return ' .. e) return tostring(f()) end\n";

// The event does not change the control. A test sets the control's value first, because a callback
// that asks widgets.GetValue must find the new one.
void Send(wxWindow* control, wxEventType type, int value, const wxString& text = wxString())
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    event.SetString(text);
    control->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST_F(LuaDialog, WithoutControlsTheDefaultTextAndTheManualLinkShow)
{
    struct Case {
        const char* what;
        std::string text;
        bool error;
    };
    // The second case shows that apply alone earns no Apply button: without a control there is
    // nothing to apply. The last two fail at different times, one while compiling and one while
    // running.
    const Case cases[] = {
        {"no template", "", false},
        {"apply but no control", "function apply() return 'RELOAD' end", false},
        {"a syntax error", "function dialog( widgets.Button{}", true},
        {"an endless top level", "while true do end", true},
    };
    for (const Case& c : cases) {
        wxLuaDialog& dialog = Make(c.text);
        EXPECT_FALSE(dialog.ApplyButton()->IsShown()) << c.what;
        // The panel holds the text and the link after it, which is why index 1 is used here and
        // below.
        ASSERT_EQ(dialog.Panel()->GetChildren().size(), 2u) << c.what;
        EXPECT_TRUE(dynamic_cast<wxHyperlinkCtrl*>(dialog.Panel()->GetChildren()[1])) << c.what;
        EXPECT_EQ(!dialog.LastError().empty(), c.error) << c.what << ": " << dialog.LastError();
        if (std::string(c.what) == "no template")
            Shot("lua-default");
        if (std::string(c.what) == "an endless top level") {
            EXPECT_TRUE(dialog.LastError().Contains(qvx::app::BudgetErrorText)) << dialog.LastError();
            Shot("lua-error");
        }
    }
    // The dialog left over from the loop is the one whose template ran out of its budget, so the
    // manual link is shown to work after an error as well.
    wxHyperlinkEvent link(dialog_->Panel()->GetChildren()[1], dialog_->Panel()->GetChildren()[1]->GetId(), "");
    dialog_->Panel()->GetChildren()[1]->GetEventHandler()->ProcessEvent(link);
    EXPECT_EQ(help, std::vector<wxString>{"\"Lua Protocol dialogs\""});
}

TEST_F(LuaDialog, AButtonCallsItsCallbackThenTheCommonOnes)
{
    // The callback's name is callback_ followed by the control's name. For the nameless button
    // that leaves callback_ alone.
    Make("function dialog() widgets.Button{name = 'b', label = 'Go', row = 2, col = 3}\n"
         "  widgets.Button{label = 'nameless'} end\n"
         "function callback_b(v) note('b:' .. v) end\n"
         "function callback_all(n) note('all:' .. n) end\n"
         "function callback_all_buttons(v) note('buttons:' .. v) return 'skip.callback_all' end\n"
         "callback_ = function(v) note('empty:' .. v) return 'skip.callback_all' end\n");
    auto* button = Widget<wxButton>("b");
    ASSERT_NE(button, nullptr);
    // Rows and columns count from 1 in the template and from 0 in the sizer: row 2, column 3 is
    // (1, 2).
    EXPECT_EQ(dialog_->GetWidgetPosition("b"), wxGBPosition(1, 2));
    EXPECT_EQ(dialog_->GetWidgetPosition(""), wxGBPosition(0, 0)) << "no name, no row, no column";
    Press(button);
    // The order is the control's own callback, callback_all, then callback_all_buttons. When the
    // last one returns its skip, callback_all has already run.
    EXPECT_EQ(Log(), "b:Go all:b buttons:Go") << "the skip of callback_all_buttons spares only its own";
    EXPECT_EQ(news, (std::vector<int>{0, 0}));
    Press(Widget<wxButton>(""));
    // Here the control's own callback returns the skip. It runs first, so callback_all is left
    // out, while callback_all_buttons is still called.
    EXPECT_EQ(Log(), "b:Go all:b buttons:Go empty:nameless buttons:nameless");
    EXPECT_FALSE(dialog_->ApplyButton()->IsShown());
}

TEST_F(LuaDialog, ControlsReportTheirValuesAndTakeNewOnes)
{
    // One control of each kind that holds a value, with the cases that need care: a choice list of
    // mixed numbers and strings, a radio value in another case, a start value against the entry's
    // pattern, and a table with three contents for four cells.
    Make(kEval +
         "function dialog()\n"
         "  widgets.SetTitle('Modbus setup')\n"
         "  widgets.Label{text = 'Baud rate', row = 1, col = 1}\n"
         "  widgets.Choice{name = 'baud', choices = {1200, '9600', 19200.5}, value = '9600', row = 1, col = 2}\n"
         "  widgets.CheckBox{name = 'crc', label = 'Check CRC', value = true, row = 2, col = 1, span = 2}\n"
         "  widgets.RadioBox{name = 'parity', label = 'Parity', choices = {'None', 'Even', 'Odd'},\n"
         "                   value = 'even', orientation = 'horizontal', row = 3, col = 1, span = 2}\n"
         "  widgets.SpinCtrl{name = 'addr', min = 1, max = 247, value = 17, row = 4, col = 2}\n"
         "  widgets.Label{text = 'Address', row = 4, col = 1}\n"
         "  widgets.TextCtrl{name = 'mask', value = 'zz', datatype = HEX_STRING, datalen = 4, row = 5, col = 2, fill = "
         "true}\n"
         "  widgets.Line{row = 6, col = 1, span = 2}\n"
         "  widgets.Table{name = 'map', rows = 2, cols = 2, content = {'a', 'b', 'c'}, preset = 'x', row = 7, col = 1, "
         "span = 2}\n"
         "end\n"
         "function callback_all(n) note(n .. '=' .. tostring(widgets.GetValue(n))) end\n"
         "function apply() return 'RELOAD' end\n");
    EXPECT_EQ(dialog_->GetTitle(), "Modbus setup");
    EXPECT_TRUE(dialog_->ApplyButton()->IsShown());
    EXPECT_EQ(Widget<wxChoice>("baud")->GetCount(), 3u);
    EXPECT_EQ(Widget<wxChoice>("baud")->GetString(2), "19200.5") << "numbers as their text";
    EXPECT_EQ(Widget<wxRadioBox>("parity")->GetSelection(), 1) << "the value ignoring case";
    EXPECT_EQ(Widget<wxTextCtrl>("mask")->GetValue(), "zz") << "the pattern is not applied to the value";
    SettleWindows();
    Shot("lua-controls");

    struct Case {
        std::string expression;
        std::string value;
    };
    // The rows run in order in one dialog and later ones rely on earlier ones. The address 300 is
    // brought down to its maximum 247, the next row reads that back, and {1, 2} given to a table
    // of four cells empties the other two. A refused value, such as 1 for the check box, must give
    // false.
    const Case reads[] = {
        {"widgets.GetValue('baud')", "9600"},
        {"select(2, widgets.GetValue('baud'))", "0"},
        {"widgets.GetValue('crc')", "true"},
        {"widgets.GetValue('parity')", "Even"},
        {"math.type(widgets.GetValue('addr'))", "integer"},
        {"widgets.GetValue('addr')", "17"},
        {"select(2, widgets.GetValue('addr'))", "1"},
        {"select(3, widgets.GetValue('addr'))", "3"},
        {"select(3, widgets.GetValue('mask'))", "1"},
        {"table.concat(widgets.GetValue('map'), ',')", "a,b,c,x"},
        {"select('#', widgets.GetValue('map'))", "3"},
        {"select(2, widgets.GetValue('map'))", "nil"},
        {"widgets.GetValue('Baud rate')", "nil"},
        {"select(3, widgets.GetValue('nothing'))", "nil"},
        {"widgets.GetValue({})", "nil"},
        {"table.concat({widgets.GetPosition('addr')}, ',')", "2,4"},
        {"widgets.GetPosition('nothing')", "nil"},
        {"widgets.IsEnabled('crc')", "true"},
        {"widgets.IsEnabled(true)", "nil"},
        {"widgets.SetValue('baud', '19200.5')", "true"},
        {"widgets.GetValue('baud')", "19200.5"},
        {"widgets.SetValue('baud', 'BAUD')", "false"},
        {"widgets.SetValue('crc', 1)", "false"},
        {"widgets.SetValue('crc', false)", "true"},
        {"widgets.SetValue('parity', 'ODD')", "true"},
        {"widgets.SetValue('addr', 300)", "true"},
        {"widgets.GetValue('addr')", "247"},
        {"widgets.SetValue('mask', 'nope')", "true"},
        {"widgets.GetValue('mask')", "nope"},
        {"widgets.SetValue('map', '0')", "false"},
        {"table.concat(widgets.GetValue('map'), ',')", "0,0,0,0"},
        {"widgets.SetValue('map', {1, 2})", "true"},
        {"table.concat(widgets.GetValue('map'), ',')", "1,2,,"},
        {"widgets.SetValue('map', true)", "false"},
        {"table.concat(widgets.GetValue('map'), ',')", ",,,"},
        {"widgets.SetValue('nothing', 1)", "false"},
        {"widgets.SetValue('crc')", "false"},
        {"widgets.Enable('crc', false)", "true"},
        {"widgets.IsEnabled('crc')", "false"},
        {"widgets.Enable('crc', 0)", "false"},
        {"widgets.Enable('crc')", "false"},
    };
    for (const Case& c : reads)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
    // The last two Enable calls were refused for their arguments, so the box must still be
    // disabled by the one before them.
    EXPECT_FALSE(Widget<wxCheckBox>("crc")->IsEnabled());
    EXPECT_TRUE(news.empty()) << "a value set by the template reports nothing";

    // The user's changes, as the controls send them.
    Widget<wxCheckBox>("crc")->SetValue(true);
    // Value first, event second, as with a real click: callback_all reads the control and would
    // otherwise log the old state.
    Send(Widget<wxCheckBox>("crc"), wxEVT_CHECKBOX, 1);
    Widget<wxChoice>("baud")->SetSelection(0);
    Send(Widget<wxChoice>("baud"), wxEVT_CHOICE, 0, "1200");
    Widget<wxRadioBox>("parity")->SetSelection(0);
    Send(Widget<wxRadioBox>("parity"), wxEVT_RADIOBOX, 0, "None");
    Widget<wxSpinCtrl>("addr")->SetValue(5);
    Send(Widget<wxSpinCtrl>("addr"), wxEVT_SPINCTRL, 5);
    Widget<wxTextCtrl>("mask")->SetFocus();
    // ChangeValue empties the entry without an event, where SetValue would send one and add an
    // entry to the log.
    Widget<wxTextCtrl>("mask")->ChangeValue("");
    TypeText(Widget<wxTextCtrl>("mask"), "x");
    // Of these keys a, 1, 2 and b get in. G is no hex digit, and 3 and c come when the four places
    // are taken.
    TypeText(Widget<wxTextCtrl>("mask"), "a1G2b3c");
    EXPECT_EQ(Widget<wxTextCtrl>("mask")->GetValue(), "a12b") << "hex digits only, four at most";
    const std::string log = Log();
    // The entry reports while it is being typed in, so the log is cut at the first mask entry and
    // the rest is searched instead of compared whole.
    EXPECT_EQ(log.substr(0, log.find(" mask=")), "crc=true baud=1200 parity=None addr=5");
    EXPECT_NE(log.find("mask=a12b"), std::string::npos) << log;
    EXPECT_EQ(log.find("mask=x"), std::string::npos) << "a key the pattern refuses changes nothing: " << log;

    // The changes above may have sent events of their own; what remains after the click is
    // Apply's.
    news.clear();
    Press(dialog_->ApplyButton());
    EXPECT_EQ(news, std::vector<int>{1});
}

TEST_F(LuaDialog, ApplyAsksForAReloadOnlyWithReload)
{
    struct Case {
        const char* body;
        int flag;
    };
    // The word must match exactly, in capitals. Another string, another type, nil or an error in
    // apply all give 0, yet the frame is still told once.
    const Case cases[] = {{"return 'RELOAD'", 1}, {"return 'reload'", 0}, {"return 1", 0},
                          {"return nil", 0},      {"error('no')", 0},     {"return {}", 0}};
    for (const Case& c : cases) {
        // A label is enough to make the Apply button appear once apply is defined.
        Make(std::string("function dialog() widgets.Label{text = 'x'} end\nfunction apply() ") + c.body + " end\n");
        ASSERT_TRUE(dialog_->ApplyButton()->IsShown()) << c.body;
        Press(dialog_->ApplyButton());
        EXPECT_EQ(news, std::vector<int>{c.flag}) << c.body;
    }
}

TEST_F(LuaDialog, TheGridPlacesReplacesAndBoundsControls)
{
    // Collects the limits of the grid: a position used twice, a maximum below the minimum, sizes
    // far too large or fractional, and calls without a table. The function Clear is saved in a
    // global before the field of that name is overwritten.
    Make(kEval +
         "function dialog()\n"
         "  widgets.Label{name = 'zero', text = 'row zero', row = 0, col = 4}\n"
         "  widgets.Label{name = 'first', text = 'first', row = 3, col = 3}\n"
         "  widgets.Button{name = 'second', label = 'second', row = 3, col = 3}\n"
         "  widgets.SpinCtrl{name = 'narrow', min = 10, max = 5, row = 4}\n"
         "  widgets.SpinCtrl{name = 'wide', max = 300, row = 4, col = 2}\n"
         "  widgets.Table{name = 'big', rows = 1e9, cols = 40, preset = 'p', row = 5, span = 3}\n"
         "  widgets.Table{name = 'half', rows = 2.5, cols = 2, row = 6}\n"
         "  widgets.Spacer{name = 'gap', row = 7}\n"
         "  widgets.TextCtrl('no table')\n"
         "  widgets.Line('no table')\n"
         "  widgets.Button('no table')\n"
         "  Clear = widgets.Clear\n"
         "  widgets.Clear = 5\n"
         "end\n");
    // A row of 0 that is given lands on index 1, unlike a row left out, which gives index 0.
    // Column 4 is index 3 as usual.
    EXPECT_EQ(dialog_->GetWidgetPosition("zero"), wxGBPosition(1, 3)) << "row 0 counts as the second";
    EXPECT_EQ(Widget<wxWindow>("first"), nullptr) << "replaced";
    EXPECT_EQ(dialog_->GetWidgetPosition("second"), wxGBPosition(2, 2));
    EXPECT_EQ(Widget<wxSpinCtrl>("narrow")->GetMin(), 10);
    // The maximum 5 lies below the minimum 10 and is raised to it, which leaves one possible
    // value.
    EXPECT_EQ(Widget<wxSpinCtrl>("narrow")->GetMax(), 10);
    EXPECT_EQ(Eval("select(2, widgets.GetValue('narrow'))"), "1");
    // The second result depends on the range: 2 with a maximum of 300, but 1 for the ranges up to
    // 10 here and up to 247 in the test of the values.
    EXPECT_EQ(Eval("select(2, widgets.GetValue('wide'))"), "2");
    EXPECT_EQ(Widget<wxGrid>("big")->GetNumberCols(), 32);
    EXPECT_EQ(Widget<wxGrid>("big")->GetNumberRows(), 255);
    // The last cell of the bounded table, 255 rows by 32 columns, shows that the preset reaches
    // the far corner.
    EXPECT_EQ(Widget<wxGrid>("big")->GetCellValue(254, 31), "p");
    EXPECT_EQ(Widget<wxGrid>("half")->GetNumberRows(), 1) << "a fraction counts as 0, at least one row";
    EXPECT_NE(Widget<wxWindow>("gap"), nullptr);
    EXPECT_EQ(dialog_->GetWidgetPosition(""), wxGBPosition(1, 1)) << "the button without a table";
    EXPECT_EQ(Eval("widgets.Clear"), "5") << "a field of the table, not of the store";
    EXPECT_EQ(Eval("type(widgets.Button)"), "function");
    SettleWindows();
    Shot("lua-grid");

    // Goes through the saved global, since widgets.Clear is the number 5 by now.
    dialog_->CallFunction("Clear", "");
    EXPECT_EQ(Widget<wxWindow>("second"), nullptr);
    EXPECT_TRUE(dialog_->Grid()->GetChildren().empty());
}

TEST_F(LuaDialog, ControlsAreFoundOnlyInTheDialogsPanel)
{
    // A control of the frame and the dialog's own buttons share names a template may try.
    auto* secret = new wxTextCtrl(top_.Get(), wxID_ANY, "frame text", wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "secret");
    // Its label is one of the names tried below, so a search by label beyond the panel would
    // disable it.
    auto* frameButton = new wxButton(top_.Get(), wxID_ANY, "Close");
    Make(kEval + "function dialog() widgets.Label{name = 'mine', text = 'mine'} end\n");
    // Each attempt is paired with the expected text at the same index: reading a control that is
    // not found gives nil, changing it gives false.
    const char* attempts[] = {"widgets.GetValue('secret')",      "widgets.SetValue('secret', 'x')",
                              "widgets.Enable('secret', false)", "widgets.Enable('button', false)",
                              "widgets.Enable('Close', false)",  "widgets.IsEnabled('staticLine')",
                              "widgets.GetPosition('panel')",    "widgets.Enable('dialog', false)"};
    const char* expected[] = {"nil", "false", "false", "false", "false", "nil", "nil", "false"};
    for (std::size_t i = 0; i < std::size(attempts); ++i)
        EXPECT_EQ(Eval(attempts[i]), expected[i]) << attempts[i];
    // A refusal in Lua does not prove that nothing happened, so the controls themselves are looked
    // at too.
    EXPECT_EQ(secret->GetValue(), "frame text");
    EXPECT_TRUE(secret->IsEnabled());
    EXPECT_TRUE(frameButton->IsEnabled());
    EXPECT_TRUE(dialog_->FindWindow(wxID_CANCEL)->IsEnabled());
    EXPECT_TRUE(dialog_->IsEnabled());
    // The counterpart: the same call works on a control of the panel, so the refusals above are
    // not due to a broken Enable.
    EXPECT_EQ(Eval("widgets.Enable('mine', false)"), "true");
}

TEST_F(LuaDialog, TheHostPointersAreOutOfTheScriptsReach)
{
    // The top level runs before the dialog function, so both globals are already overwritten when
    // the button is made.
    Make(kEval +
         "seen = type(__widgets__) .. ' ' .. type(__dialog__)\n"
         "__widgets__ = io.stdout\n__dialog__ = 42\n"
         "function dialog() widgets.Button{name = 'b', label = 'still here'} end\n");
    EXPECT_EQ(Eval("seen"), "nil nil");
    ASSERT_NE(Widget<wxButton>("b"), nullptr) << "the functions find their dialog whatever the globals hold";
    EXPECT_EQ(Eval("widgets.GetValue('b') == nil"), "true");
    // The answer nil also shows that the table debug is there, as indexing a missing one would be
    // an error.
    EXPECT_EQ(Eval("debug.getregistry"), "nil") << "no way into the registry";
}

TEST_F(LuaDialog, ACallbackMayTakeAwayTheControlThatCalledIt)
{
    // Both callbacks replace the control whose event is still being handled: the button through
    // Clear, the entry by a new one at its position.
    Make("function dialog() widgets.Button{name = 'b', label = 'first'}\n"
         "  widgets.TextCtrl{name = 't', row = 2} end\n"
         "function callback_b(v) note('b:' .. v) widgets.Clear() widgets.Button{name = 'b', label = 'second'}\n"
         "  widgets.TextCtrl{name = 't', row = 2} end\n"
         "function callback_all_buttons(v) note('buttons:' .. v) end\n"
         "function callback_t(v) note('t:' .. v) widgets.TextCtrl{name = 't', row = 2, value = v .. '!'} end\n");
    // A weak reference turns null when the window is destroyed, so the test can tell a hidden
    // control from a deleted one without touching freed memory.
    wxWeakRef<wxWindow> first = Widget<wxButton>("b");
    ASSERT_TRUE(first);
    Press(first.get());
    EXPECT_TRUE(first) << "destroyed only after its event";
    EXPECT_FALSE(first->IsShown());
    // The old button still exists at this point, but the name must already lead to the new one.
    EXPECT_EQ(Widget<wxButton>("b")->GetLabel(), "second");
    // callback_all_buttons runs after the replacement and still gets "first", the label from the
    // time of the click.
    EXPECT_EQ(Log(), "b:first buttons:first") << "the copies of name and label";
    ASSERT_TRUE(WaitUntil([&] { return !first; }));

    // The entry's own key handler goes on with the entry after the change it reported.
    wxWeakRef<wxWindow> entry = Widget<wxTextCtrl>("t");
    ASSERT_TRUE(entry);
    // The key event is made by hand and handled within ProcessEvent, so the entry can be checked
    // right after its handler returns, before the event loop gets to delete it. Both the key code
    // and the Unicode character are filled in.
    wxKeyEvent key(wxEVT_CHAR);
    key.SetEventObject(entry.get());
    key.m_keyCode = 'a';
    key.m_uniChar = 'a';
    entry->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(entry) << "destroyed only after its event";
    ASSERT_TRUE(WaitUntil([&] { return !entry; }));
    // One t:a and no t:a! shows that the start value of the new entry does not call the callback
    // again.
    EXPECT_EQ(Log(), "b:first buttons:first t:a");
    EXPECT_EQ(Widget<wxTextCtrl>("t")->GetValue(), "a!");
    SettleWindows();
    Shot("lua-replaced");
}

TEST_F(LuaDialog, TheTimerCallsRefreshAndTheStackStaysFlat)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // The three ways a tick can end: with a result, without a function to call, and with an error.
    // In the second, count gives 9, so the wait ends at once.
    const Case cases[] = {
        {"counts", "n = 0 function callback_refresh() n = n + 1 return n end function count() return n end"},
        {"undefined", "function count() return 9 end"},
        {"failing",
         "n = 0 function callback_refresh() n = n + 1 error('refresh ' .. n) end function count() return n end"},
    };
    for (const Case& c : cases) {
        Make(c.text + "\nfunction dialog() widgets.Label{text = 'ticks'} end\n");
        ASSERT_TRUE(WaitUntil([&] { return std::stoi(dialog_->CallFunction("count", "")) >= 3; })) << c.what;
        // A result left behind by the first template or an error message by the third would pile
        // up with each tick and show here.
        EXPECT_EQ(lua_gettop(dialog_->State()), 0) << c.what;
        EXPECT_TRUE(news.empty()) << c.what << ": the timer tells the frame nothing";
    }
    // The dialog is still that of the failing template, and its error is kept for the user to see.
    EXPECT_TRUE(dialog_->LastError().Contains("refresh")) << dialog_->LastError();
}

TEST_F(LuaDialog, TheTemplateRunsWithItsLineEndsAndItsStore)
{
    // Put there before the dialog exists, to show that the store is shared and that making a
    // dialog empties it.
    WidgetStore().SetInt("stale", 1);
    // Line ends are mixed here: LF in the parts put before, CR LF in the rest. The label's text
    // has a backslash before the line end, so the break becomes part of the string, as a single
    // LF.
    Make(kEval +
         "widgets.Label{name = 'top', text = 'made at the top'}\r\n"
         "widgets.baud = 9600\r\nwidgets.name = '12'\r\n"
         "function dialog()\r\n  widgets.Label{name = 'inside', text = 'a\\\r\nb', row = 2}\r\nend\r\n");
    EXPECT_NE(Widget<wxWindow>("top"), nullptr) << "top-level controls show too";
    EXPECT_EQ(Widget<wxStaticText>("inside")->GetLabel(), "a\nb") << "CR LF reads as LF";
    std::int32_t baud = 0;
    EXPECT_TRUE(WidgetStore().GetInt("baud", baud));
    EXPECT_EQ(baud, 9600);
    std::string name;
    // '12' was assigned as a string and is read back as one, although it looks like a number.
    EXPECT_TRUE(WidgetStore().GetString("name", name));
    EXPECT_EQ(name, "12");
    std::int32_t stale = 0;
    EXPECT_FALSE(WidgetStore().GetInt("stale", stale)) << "each dialog starts with an empty store";
    EXPECT_EQ(Eval("widgets.baud"), "9600");
    // Joined in this order, the constants show their values 0 to 5 in one comparison.
    EXPECT_EQ(Eval("ASCII_STRING .. HEX_STRING .. BIN_NUMBER .. DEC_NUMBER .. HEX_NUMBER .. FLOAT_NUMBER"), "012345");
    // The store outlives the dialog, so later tests must not find these values.
    WidgetStore().Clear();
}

TEST_F(LuaDialog, HostileTemplatesEndInAnErrorNeverACrash)
{
    // Each text runs inside the dialog function, after the top level has defined the log. They try
    // metamethods that raise errors or never return, sizes and counts far out of range, values of
    // the wrong type, invalid UTF-8 and strings that are very long.
    const char* cases[] = {
        "widgets.Button(setmetatable({}, {__index = function() error('boom') end}))",
        "widgets.Choice{choices = setmetatable({}, {__index = function() while true do end end})}",
        "widgets.Label{text = ('x'):rep(1 << 20), name = 'long'}",
        "widgets.SetDialogSize{width = 1e300, height = -5}",
        "widgets.Table{rows = -3, cols = math.mininteger, content = {1, true, {}, print}}",
        "widgets.RadioBox{choices = {}}",
        "widgets.GetValue(setmetatable({}, {__tostring = function() while true do end end}))",
        "local t = {} for i = 1, 100 do t[i] = i end widgets.Choice{choices = t, span = 1e9}",
        "widgets.SpinCtrl{min = math.maxinteger, max = math.mininteger, value = 0/0}",
        "widgets.TextCtrl{datalen = -1, datatype = 99, value = '\\xff\\xfe'}",
        "for i = 1, 50 do widgets.Button{name = 'b', row = 1, col = 1} end",
        "widgets.SetTitle(nil) widgets.SetTitle({}) widgets.SetTitle(('t'):rep(1 << 16))",
        "string.rep('x', 1 << 30)",
    };
    for (const char* text : cases) {
        Make(std::string("function dialog() ") + text + " end\n");
        // Whether the call failed or was put up with, it must leave the Lua stack empty; getlog
        // then shows that the state can still run functions.
        EXPECT_EQ(lua_gettop(dialog_->State()), 0) << text;
        EXPECT_EQ(dialog_->CallFunction("getlog", ""), "") << text << ": the state goes on";
    }
}

// The dialog's state offers fewer modules than the view's engines: a shipped template
// must still run there, else its Setup greets every user with a Lua error.
TEST_F(LuaDialog, EveryShippedTemplateOpensItsSetupWithoutAnError)
{
    const std::string data = qvx::testsupport::SourceDataFolder();
    // The default template lies outside the template folder and is added by hand. The others are
    // found by their extension, so a new template is tested without a change here.
    std::vector<std::filesystem::path> paths{data + "/Defaults/ProtocolView.qvxtml"};
    for (const auto& entry : std::filesystem::directory_iterator(data + "/Templates/ProtocolView"))
        if (entry.path().extension() == ".qvxtml")
            paths.push_back(entry.path());
    // Guards against a wrong or empty folder, with which the loop would check next to nothing and
    // still pass.
    ASSERT_GE(paths.size(), 3u);
    for (const auto& path : paths) {
        const auto file = qvx::common::ReadWholeFile(path.string(), 1 << 20);
        // An empty text opens without an error as well, so a file that could not be read would
        // otherwise pass.
        ASSERT_FALSE(file.bytes.empty()) << path;
        wxLuaDialog& dialog = Make(file.bytes);
        EXPECT_TRUE(dialog.LastError().empty()) << path.filename() << ": " << dialog.LastError();
        if (path.stem() == "ModbusRtu")
            Shot("lua-setup-modbus-rtu");
    }
}

TEST_F(LuaDialog, TopLevelBoxCallsLeaveTheViewsBoxSettings)
{
    // This must be a copy: a reference would follow a change, and the settings would be compared
    // with themselves.
    const BoxSettings before = ProcessBoxSettings();
    wxLuaDialog& dialog = Make(kEval +
                               "box.setup{lines = 4, alpha = 30, colours = {Addr = 0xFF0000}}\n"
                               "box.colours{fg = 0x0000FF, bg = 0xFFFF00}\n"
                               "box.text{caption = 'c', text = 't'}\n"
                               "function dialog() widgets.Button{name = 'b', label = 'Go'} end\n");
    EXPECT_TRUE(dialog.LastError().empty()) << dialog.LastError();
    EXPECT_NE(Widget<wxButton>("b"), nullptr);
    // The box functions must exist in the dialog's state, because a template may call them at its
    // top level, and that part runs here too.
    EXPECT_EQ(Eval("type(box.setup)"), "function");
    // Read after the dialog has run the template, these are the settings the view draws with. Line
    // count, alpha, colours and default background are the ones the template tried to change.
    const BoxSettings& after = ProcessBoxSettings();
    EXPECT_EQ(after.lineCount, before.lineCount);
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.colours, before.colours);
    EXPECT_EQ(after.defaultBg, before.defaultBg);
    Shot("lua-box-at-top-level");
}
