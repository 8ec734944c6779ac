// The widgets functions. Each reads its arguments first (reads may run a script's
// metamethods and raise), then does the toolkit's work in a function of its own that
// catches everything and raises nothing, then pushes its results: no C++ object lives
// across a Lua call that may raise.

#include "views/protocol/gui/LuaWidgets.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/gui/kvwTextEntry.h"
#include "viewer/lua/LuaHostPointer.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"
#include "views/protocol/core/WidgetStore.h"
#include "views/protocol/gui/LuaProtocolDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qvx::protocol {

namespace {

// Two pointers are kept in the Lua state, one to the panel and one to the dialog. SetWidgetsDialog
// writes both, and Dialog accepts them only as a pair.
const qvx::app::LuaHostPointerKey kPanelKey{"__widgets__"};
const qvx::app::LuaHostPointerKey kDialogKey{"__dialog__"};

// Null when no dialog is registered; the widgets functions then still read their arguments but
// create and change nothing.
wxLuaDialog* Dialog(lua_State* L)
{
    auto* dialog = const_cast<wxLuaDialog*>(qvx::app::LuaHostPointerTo<wxLuaDialog>(L, kDialogKey));
    // The panel's pointer must belong to the same dialog.
    if (dialog == nullptr || qvx::app::LuaHostPointer(L, kPanelKey) != dialog->Panel())
        return nullptr;
    return dialog;
}

// Borrowed bytes: they belong to a Lua string that must stay on the stack, or to a caller's
// buffer. Null data means no text was given, which is different from an empty one. Having no
// destructor, it may live across a Lua call that raises.
struct Text {
    const char* data = nullptr;
    std::size_t size = 0;
};

wxString ToWx(const Text& text)
{
    return text.data == nullptr ? wxString() : qvx::common::Utf8OrLatin1ToWx(std::string_view(text.data, text.size));
}

// The text form of a string or a number at index (Lua's own number formats) into
// buffer; strings point into the state. Raises nothing.
Text ValueText(lua_State* L, int index, char (&buffer)[64])
{
    if (lua_type(L, index) == LUA_TSTRING) {
        Text text;
        text.data = lua_tolstring(L, index, &text.size);
        return text;
    }
    // Formatted here because lua_tolstring would turn the number on the stack into a string and
    // could raise when memory runs out. The integer 5 gives "5".
    if (lua_type(L, index) == LUA_TNUMBER) {
        int n = 0;
        if (lua_isinteger(L, index))
            n = std::snprintf(buffer, sizeof buffer, LUA_INTEGER_FMT,
                              static_cast<LUAI_UACINT>(lua_tointeger(L, index)));
        else
            n = std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT,
                              static_cast<LUAI_UACNUMBER>(lua_tonumber(L, index)));
        return Text{buffer, static_cast<std::size_t>(std::max(0, n))};
    }
    return Text{};
}

// Field readers over the table at index (absolute). A text stays on the stack, so it
// lives until the function returns.
bool FieldBool(lua_State* L, int index, const char* name, bool fallback)
{
    // A field read may run a script's __index and raise, so the field readers belong before the
    // toolkit's part and not inside Safely.
    lua_getfield(L, index, name);
    // Only a real boolean counts: 1 or "true" gives the fallback.
    const bool value = lua_type(L, -1) == LUA_TBOOLEAN ? lua_toboolean(L, -1) != 0 : fallback;
    lua_pop(L, 1);
    return value;
}

// An integer; a number with a fraction counts as 0, anything else as the fallback.
long long FieldInt(lua_State* L, int index, const char* name, long long fallback, bool* present = nullptr)
{
    lua_getfield(L, index, name);
    long long value = fallback;
    const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
    if (isNumber) {
        // Results always fit an int: 3.0 gives 3, 2.5 gives 0, 1e300 gives INT_MAX, and infinity
        // or NaN gives 0. Callers can therefore cast without another check.
        if (lua_isinteger(L, -1)) {
            value = std::clamp<long long>(lua_tointeger(L, -1), INT_MIN, INT_MAX);
        } else {
            const double d = lua_tonumber(L, -1);
            value = std::floor(d) == d && std::isfinite(d)
                ? static_cast<long long>(std::clamp<double>(d, INT_MIN, INT_MAX))
                : 0;
        }
    }
    // Tells whether the field held a number at all, so that a given 0 can be told from a missing
    // field.
    if (present != nullptr)
        *present = isNumber;
    lua_pop(L, 1);
    return value;
}

// Accepts strings only; a number gives no text, which is why the buffer handed to ValueText stays
// unused. A string that is found remains on the stack to keep its bytes valid.
Text FieldString(lua_State* L, int index, const char* name)
{
    lua_getfield(L, index, name);
    char unused[64];
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 1);
        return Text{};
    }
    return ValueText(L, -1, unused);
}

// The stack index of a table field, kept on the stack; 0 when it is no table.
int FieldTable(lua_State* L, int index, const char* name)
{
    lua_getfield(L, index, name);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        return 0;
    }
    // The index counts from the bottom of the stack, so it stays right when more fields are pushed
    // afterwards.
    return lua_gettop(L);
}

// The texts of a table's values in traversal order (raw: no script runs, nothing raises).
void ReadItems(lua_State* L, int table, std::vector<wxString>& items)
{
    if (table == 0)
        return;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        char buffer[64];
        // A value that is neither a string nor a number becomes an empty item, so the items after
        // it keep their places.
        items.push_back(ToWx(ValueText(L, -1, buffer)));
        // Only the value goes; lua_next needs the key to find the next entry.
        lua_pop(L, 1);
    }
}

// The settings shared by all controls. The initial values apply when the function is called
// without a table; ReadCommon uses 1 for a row, column or span missing from a table.
struct Common {
    bool isTable = false;
    Text name;
    long long row = 0; // without a table: 0, so grid index 1
    long long col = 0;
    long long span = 1;
    bool fill = false;
};

Common ReadCommon(lua_State* L)
{
    Common c;
    if (lua_type(L, 1) != LUA_TTABLE)
        return c;
    c.isTable = true;
    // The name stays on the stack until the calling function returns, since c.name points into it.
    c.name = FieldString(L, 1, "name");
    c.row = FieldInt(L, 1, "row", 1);
    c.col = FieldInt(L, 1, "col", 1);
    c.span = FieldInt(L, 1, "span", 1);
    c.fill = FieldBool(L, 1, "fill", false);
    return c;
}

// Scripts count rows and columns from 1, the grid from 0: 1 gives 0 and 3 gives 2. Zero and
// negative values give 1, the second row or column, which is also where a control made without a
// table lands.
int GridIndex(long long value)
{
    return value > 0 ? static_cast<int>(value - 1) : 1;
}

void Place(wxLuaDialog* dialog, wxWindow* window, const Common& c, int flags, int border)
{
    // A span covers columns only and is held between 1 and 64. If the grid refuses the control,
    // AddWidget has already hidden it and the script is not told.
    const int span = static_cast<int>(std::clamp<long long>(c.span, 1, 64));
    dialog->AddWidget(window, wxGBPosition(GridIndex(c.row), GridIndex(c.col)), wxGBSpan(1, span), flags, border);
}

void PlaceControl(wxLuaDialog* dialog, wxWindow* window, const Common& c)
{
    // Without fill the control keeps its natural width and is centred vertically in its cell.
    Place(dialog, window, c, wxALL | wxALIGN_CENTER_VERTICAL | (c.fill ? wxEXPAND : 0), 4);
}

void Attach(wxWindow* window, int type, int length)
{
    // The window owns the object and deletes it when it is destroyed. The cast picks the window's
    // own SetClientObject: wxChoice and wxRadioBox have another one that takes an item index and
    // hides it.
    static_cast<wxEvtHandler*>(window)->SetClientObject(new WidgetDataFormat(type, length));
}

// Selects the first item equal to text, ignoring case; false when there is none.
template <class Control>
bool SelectText(Control* control, const wxString& text)
{
    for (unsigned i = 0; i < control->GetCount(); ++i) {
        // If several items differ only in case, the first one wins. When nothing matches, the
        // selection stays as it was.
        if (control->GetString(i).IsSameAs(text, false)) {
            control->SetSelection(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// Runs the toolkit's part; nothing escapes it.
template <class Body>
void Safely(Body body) noexcept
{
    // The body must not make a Lua call that can raise. Depending on how Lua is built, the error
    // would either jump over the C++ destructors or be swallowed by the handler below.
    try {
        body();
    } catch (...) {
        // out of memory or a toolkit failure: the control is not made or changed
    }
}

// The pattern for the functions that create a control: read the arguments, find the dialog, then
// create, name and place the control inside Safely. They return nothing, so a script can check
// success only by asking for the control afterwards.
int Button(lua_State* L)
{
    const Common c = ReadCommon(L);
    const Text label = c.isTable ? FieldString(L, 1, "label") : Text{};
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            auto* w = new wxButton(dialog->Panel(), wxID_ANY, ToWx(label), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "button");
            // Replaces the toolkit's name, because the name selects the callback and is what
            // FindWidget searches first. Without a name the control can still be found by its
            // label.
            w->SetName(ToWx(c.name));
            Attach(w, 0, 0);
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int CheckBox(lua_State* L)
{
    const Common c = ReadCommon(L);
    const Text label = c.isTable ? FieldString(L, 1, "label") : Text{};
    const bool value = c.isTable && FieldBool(L, 1, "value", false);
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            auto* w = new wxCheckBox(dialog->Panel(), wxID_ANY, ToWx(label), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "check");
            w->SetName(ToWx(c.name));
            // Setting the value from code sends no event, so creating the control does not run its
            // callback.
            w->SetValue(value);
            Attach(w, 0, 0);
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int Choice(lua_State* L)
{
    const Common c = ReadCommon(L);
    const int choices = c.isTable ? FieldTable(L, 1, "choices") : 0;
    const Text value = c.isTable ? FieldString(L, 1, "value") : Text{};
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            std::vector<wxString> items;
            ReadItems(L, choices, items);
            auto* w = new wxChoice(dialog->Panel(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                   wxDefaultValidator, "choice");
            w->SetName(ToWx(c.name));
            for (const wxString& item : items)
                w->Append(item);
            // Without a value the first item is selected. A value that matches no item leaves the
            // choice without a selection: with the items even and odd, "ODD" selects the second
            // and "mark" selects none.
            if (value.size == 0 && !items.empty())
                w->SetSelection(0);
            else
                SelectText(w, ToWx(value));
            Attach(w, 0, 0);
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int RadioBox(lua_State* L)
{
    const Common c = ReadCommon(L);
    const Text label = c.isTable ? FieldString(L, 1, "label") : Text{};
    const Text orientation = c.isTable ? FieldString(L, 1, "orientation") : Text{};
    // Vertical is the default when the orientation is missing or is not a string; any string other
    // than vertical lays the buttons out in a row.
    const bool vertical =
        !c.isTable || orientation.data == nullptr || std::string_view(orientation.data, orientation.size) == "vertical";
    const Text value = c.isTable ? FieldString(L, 1, "value") : Text{};
    const int choices = c.isTable ? FieldTable(L, 1, "choices") : 0;
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            std::vector<wxString> items;
            ReadItems(L, choices, items);
            const wxArrayString array(items.size(), items.data());
            // The 1 is the number of columns or of rows, depending on the style: one column stacks
            // the buttons, one row puts them side by side.
            auto* w = new wxRadioBox(dialog->Panel(), wxID_ANY, ToWx(label), wxDefaultPosition, wxDefaultSize, array, 1,
                                     vertical ? wxRA_SPECIFY_COLS : wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
            w->SetName(ToWx(c.name));
            // A value that matches no item keeps the selection the new radio box starts with.
            SelectText(w, ToWx(value));
            Attach(w, 0, 0);
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int SpinCtrl(lua_State* L)
{
    const Common c = ReadCommon(L);
    const long long min = c.isTable ? FieldInt(L, 1, "min", 1) : 1;
    // A maximum below the minimum is raised to it, as std::clamp below requires an ordered range:
    // min 10 and max 5 give a range of just 10, and the default value of 1 then becomes 10.
    const long long max = std::max(min, c.isTable ? FieldInt(L, 1, "max", 100) : 100);
    const long long value = c.isTable ? FieldInt(L, 1, "value", 1) : 1;
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            auto* w = new wxSpinCtrl(dialog->Panel(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, static_cast<int>(min), static_cast<int>(max),
                                     static_cast<int>(std::clamp(value, min, max)), "wxSpinCtrl");
            w->SetName(ToWx(c.name));
            // The length follows from the maximum: up to 255 it is 1, from 256 on it is 2.
            // GetValue returns it as its second result.
            Attach(w, kDecNumber, max < 256 ? 1 : 2);
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int Table(lua_State* L)
{
    const Common c = ReadCommon(L);
    const long long cols = c.isTable ? FieldInt(L, 1, "cols", 1) : 1;
    const long long rows = c.isTable ? FieldInt(L, 1, "rows", 1) : 1;
    const Text preset = c.isTable ? FieldString(L, 1, "preset") : Text{};
    const int content = c.isTable ? FieldTable(L, 1, "content") : 0;
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            // The cells are filled row by row, first from content and then with the preset. With 2
            // rows, 3 columns, four contents and the preset "0", the last two cells show 0.
            std::vector<wxString> texts;
            ReadItems(L, content, texts);
            // Two negative counts make no table of the product.
            const long long wanted =
                rows > 0 && cols > 0 ? std::min<long long>(rows, 255) * std::min<long long>(cols, 32) : 0;
            // The limits of 255 rows and 32 columns bound this loop to 8160 texts however large
            // the script's numbers are.
            while (static_cast<long long>(texts.size()) < wanted)
                texts.push_back(ToWx(preset));
            // A grid has at least one row and one column, even when the counts are zero or
            // negative.
            const int shownCols = static_cast<int>(std::clamp<long long>(cols, 1, 32));
            const int shownRows = static_cast<int>(std::clamp<long long>(rows, 1, 255));
            auto* w = new wxGrid(dialog->Panel(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
            w->SetName(ToWx(c.name));
            w->CreateGrid(shownRows, shownCols);
            std::size_t next = 0;
            // Stops at whichever ends first, the grid or the texts; contents beyond the last cell
            // are dropped.
            for (int r = 0; r < shownRows && next < texts.size(); ++r)
                for (int col = 0; col < shownCols && next < texts.size(); ++col)
                    w->SetCellValue(r, col, texts[next++]);
            w->SetRowLabelSize(0);
            w->SetColLabelSize(0);
            w->SetMargins(0, 0);
            w->EnableDragGridSize(false);
            w->EnableDragColMove(false);
            w->EnableDragColSize(false);
            w->EnableDragRowSize(false);
            // Up to 8 rows and 8 columns show, more scroll: a wide table keeps the dialog on screen.
            w->SetMinSize(wxSize(w->GetDefaultColSize() * std::min(shownCols, 8),
                                 w->GetDefaultRowSize() * std::min(shownRows + 1, 8)));
            // No data format is attached to a grid, so GetValue returns nil for its length and
            // type.
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int TextCtrl(lua_State* L)
{
    const Common c = ReadCommon(L);
    if (!c.isTable)
        return 0;
    const Text value = FieldString(L, 1, "value");
    bool limited = false;
    const long long length = FieldInt(L, 1, "datalen", 0, &limited);
    const long long type = FieldInt(L, 1, "datatype", kAsciiString);
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            auto* w = new kvwTextEntry(dialog->Panel(), wxID_ANY);
            w->SetName("text");
            // The length is limited only when datalen is a number; a negative one counts as 0.
            if (limited)
                w->SetMaxLength(static_cast<unsigned long>(std::max<long long>(0, length)));
            // Types without a pattern of their own accept any text.
            const wxString pattern = WidgetDataPattern(static_cast<int>(type));
            if (!pattern.empty())
                w->SetPattern(pattern);
            PlaceControl(dialog, w, c);
            w->SetName(ToWx(c.name));
            // ChangeValue sends no text event, unlike SetValue, so the initial text does not run
            // the callback.
            w->ChangeValue(ToWx(value));
            Attach(w, static_cast<int>(type), 0);
        });
    return 0;
}

int Label(lua_State* L)
{
    const Common c = ReadCommon(L);
    const Text text = c.isTable ? FieldString(L, 1, "text") : Text{};
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            auto* w = new wxStaticText(dialog->Panel(), wxID_ANY, ToWx(text), wxDefaultPosition, wxDefaultSize, 0,
                                       "staticText");
            w->SetName(ToWx(c.name));
            // Labels have no data format and no value: GetValue finds them by name but returns nil
            // three times.
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int Line(lua_State* L)
{
    const Common c = ReadCommon(L);
    if (!c.isTable)
        return 0;
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            auto* w = new wxStaticLine(dialog->Panel(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                                       "staticLine");
            // A line always expands across its span, whatever fill says, and does not take the
            // name from the table.
            Place(dialog, w, c, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 8);
        });
    return 0;
}

int Spacer(lua_State* L)
{
    const Common c = ReadCommon(L);
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            // An empty window takes up the cell. Being a real control, it can be found by name,
            // and a later control at the same position replaces it.
            auto* w = new wxWindow(dialog->Panel(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, ToWx(c.name));
            PlaceControl(dialog, w, c);
        });
    return 0;
}

int Clear(lua_State* L)
{
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] { dialog->ClearWidgets(); });
    return 0;
}

// Does nothing and accepts any arguments, so a template that calls it keeps running.
int Debug(lua_State*)
{
    return 0;
}

// The name argument as text (a string or number), else none.
bool NameArg(lua_State* L, int index, Text& name)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    lua_pushvalue(L, index); // tolstring on a copy: a number argument stays a number
    // The copy stays on the stack, as name.data points into it. Callers must therefore address
    // their other arguments by absolute index.
    name.data = lua_tolstring(L, -1, &name.size);
    return true;
}

// Null when there is no dialog, no such control, or the search failed. Retired controls are not
// found.
wxWindow* Find(lua_State* L, const Text& name) noexcept
{
    wxWindow* found = nullptr;
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] { found = dialog->FindWidget(ToWx(name)); });
    return found;
}

int Enable(lua_State* L)
{
    Text name;
    bool ok = false;
    // A second argument that is not a boolean changes nothing and gives false, as does an unknown
    // name.
    if (lua_gettop(L) >= 2 && NameArg(L, 1, name) && lua_type(L, 2) == LUA_TBOOLEAN) {
        const bool on = lua_toboolean(L, 2) != 0;
        if (wxWindow* window = Find(L, name)) {
            Safely([&] { window->Enable(on); });
            ok = true;
        }
    }
    lua_pushboolean(L, ok);
    return 1;
}

int IsEnabled(lua_State* L)
{
    Text name;
    wxWindow* window = NameArg(L, 1, name) ? Find(L, name) : nullptr;
    if (window == nullptr)
        lua_pushnil(L);
    else
        lua_pushboolean(L, window->IsEnabled());
    return 1;
}

int GetPosition(lua_State* L)
{
    Text name;
    wxGBPosition position(-1, -1);
    if (NameArg(L, 1, name))
        if (wxLuaDialog* dialog = Dialog(L))
            Safely([&] { position = dialog->GetWidgetPosition(ToWx(name)); });
    // The column comes first, then the row, both counted from 1 again: a control made with row 3
    // and col 2 gives 2, 3. Unknown controls give nil twice.
    if (position.GetCol() >= 0)
        lua_pushinteger(L, position.GetCol() + 1);
    else
        lua_pushnil(L);
    if (position.GetRow() >= 0)
        lua_pushinteger(L, position.GetRow() + 1);
    else
        lua_pushnil(L);
    return 2;
}

enum class ValueKind { None, Boolean, Text, Grid, Integer };

// The kind tells which member is set. A text is not held here but in ScratchText, so this struct
// needs no destructor and may be alive while GetValue makes Lua calls that raise.
struct Value {
    ValueKind kind = ValueKind::None;
    bool boolean = false;
    long long integer = 0;
    wxGrid* grid = nullptr;
};

void ScratchFrom(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The buffer is shared and overwritten each time, so its content must be pushed to Lua before
    // the next text is read.
    ScratchText().assign(utf8.data(), utf8.length());
}

// Finds the kind of control by trying the types in turn. A window that matches none, such as a
// label or a line, keeps the kind None, which GetValue turns into nil.
Value ReadValue(wxWindow* window) noexcept
{
    Value v;
    Safely([&] {
        if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
            v.kind = ValueKind::Boolean;
            v.boolean = check->GetValue();
        } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
            v.kind = ValueKind::Text;
            ScratchFrom(choice->GetStringSelection());
        } else if (auto* grid = dynamic_cast<wxGrid*>(window)) {
            v.kind = ValueKind::Grid;
            v.grid = grid;
        } else if (auto* radio = dynamic_cast<wxRadioBox*>(window)) {
            v.kind = ValueKind::Text;
            // An empty radio box has no selection to ask for, so it reads as an empty text.
            ScratchFrom(radio->GetCount() > 0 ? radio->GetStringSelection() : wxString());
        } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
            v.kind = ValueKind::Integer;
            v.integer = spin->GetValue();
        } else if (auto* entry = dynamic_cast<wxTextEntry*>(window)) {
            v.kind = ValueKind::Text;
            ScratchFrom(entry->GetValue());
        }
    });
    return v;
}

// Keeps the wxString inside this function, so it is gone before the caller pushes the text, a call
// that may raise.
bool CellText(wxGrid* grid, int row, int col) noexcept
{
    bool ok = false;
    Safely([&] {
        ScratchFrom(grid->GetCellValue(row, col));
        ok = true;
    });
    return ok;
}

int GetValue(lua_State* L)
{
    Text name;
    wxWindow* window = NameArg(L, 1, name) ? Find(L, name) : nullptr;
    // Three results here as well, so a script can always take value, length and type from one
    // call.
    if (window == nullptr) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        return 3;
    }
    const Value v = ReadValue(window);
    switch (v.kind) {
        case ValueKind::Boolean: lua_pushboolean(L, v.boolean); break;
        case ValueKind::Integer: lua_pushinteger(L, v.integer); break;
        case ValueKind::Text: lua_pushlstring(L, ScratchText().data(), ScratchText().size()); break;
        case ValueKind::Grid: {
            const int rows = v.grid->GetNumberRows();
            const int cols = v.grid->GetNumberCols();
            lua_createtable(L, rows * cols, 0);
            lua_Integer n = 0;
            // The cells go into one flat list, row by row and counted from 1: in a grid of 2 rows
            // and 3 columns, the first cell of the second row is entry 4.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    if (CellText(v.grid, r, c))
                        lua_pushlstring(L, ScratchText().data(), ScratchText().size());
                    else
                        lua_pushliteral(L, "");
                    lua_rawseti(L, -2, ++n);
                }
            break;
        }
        default: lua_pushnil(L); break;
    }
    if (const WidgetDataFormat* format = GetWidgetDataFormat(window)) {
        lua_pushinteger(L, format->length);
        lua_pushinteger(L, format->type);
    } else {
        lua_pushnil(L);
        lua_pushnil(L);
    }
    return 3;
}

bool SetGrid(lua_State* L, wxGrid* grid, int valueIndex) noexcept
{
    bool result = false;
    Safely([&] {
        // Cleared first, so a table with fewer texts than cells leaves the rest empty.
        grid->ClearGrid();
        const int rows = grid->GetNumberRows();
        const int cols = grid->GetNumberCols();
        if (lua_type(L, valueIndex) == LUA_TSTRING) {
            char unused[64];
            const wxString text = ToWx(ValueText(L, valueIndex, unused));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    grid->SetCellValue(r, c, text);
        } else if (lua_type(L, valueIndex) == LUA_TTABLE) {
            std::vector<wxString> texts;
            ReadItems(L, valueIndex, texts);
            std::size_t next = 0;
            for (int r = 0; r < rows && next < texts.size(); ++r)
                for (int c = 0; c < cols && next < texts.size(); ++c)
                    grid->SetCellValue(r, c, texts[next++]);
            result = true;
        }
    });
    return result;
}

// Each kind of control takes one type of Lua value: a boolean for a check box, a string for a
// choice, radio box or text, a number for a spin control. Any other type leaves these unchanged
// and gives false.
bool SetControl(lua_State* L, wxWindow* window, int valueIndex) noexcept
{
    const int type = lua_type(L, valueIndex);
    char buffer[64];
    const Text text = type == LUA_TSTRING ? ValueText(L, valueIndex, buffer) : Text{};
    bool result = false;
    Safely([&] {
        if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
            if (type == LUA_TBOOLEAN) {
                check->SetValue(lua_toboolean(L, valueIndex) != 0);
                result = true;
            }
        } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
            result = type == LUA_TSTRING && SelectText(choice, ToWx(text));
        } else if (auto* grid = dynamic_cast<wxGrid*>(window)) {
            result = SetGrid(L, grid, valueIndex);
        } else if (auto* radio = dynamic_cast<wxRadioBox*>(window)) {
            result = type == LUA_TSTRING && SelectText(radio, ToWx(text));
        } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
            if (type == LUA_TNUMBER) {
                const double d = lua_tonumber(L, valueIndex);
                // Converting a double outside the int range is undefined, so it is clamped first,
                // and infinity or NaN becomes 0. A fraction is cut off: 2.7 gives 2.
                spin->SetValue(std::isfinite(d) ? static_cast<int>(std::clamp<double>(d, INT_MIN, INT_MAX)) : 0);
                result = true;
            }
        } else if (auto* entry = dynamic_cast<wxTextEntry*>(window)) {
            if (type == LUA_TSTRING) {
                // Sends no event, so a callback may set its own text without being called again.
                entry->ChangeValue(ToWx(text));
                result = true;
            }
        }
    });
    return result;
}

int SetValue(lua_State* L)
{
    Text name;
    bool result = false;
    if (lua_gettop(L) >= 2) {
        // Drops surplus arguments; the value stays at index 2 while NameArg puts its copy of the
        // name above it.
        lua_settop(L, 2);
        if (NameArg(L, 1, name))
            if (wxWindow* window = Find(L, name))
                result = SetControl(L, window, 2);
    }
    lua_pushboolean(L, result);
    return 1;
}

int SetDialogSize(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE)
        return 0;
    bool hasWidth = false;
    bool hasHeight = false;
    const long long width = FieldInt(L, 1, "width", 0, &hasWidth);
    const long long height = FieldInt(L, 1, "height", 0, &hasHeight);
    if (wxLuaDialog* dialog = Dialog(L))
        Safely([&] {
            // Starts from the present size, so a width or height that is not given stays as it is.
            wxSize size = dialog->GetSize();
            if (hasWidth)
                size.SetWidth(static_cast<int>(std::clamp<long long>(width, 1, 8192)));
            if (hasHeight)
                size.SetHeight(static_cast<int>(std::clamp<long long>(height, 1, 8192)));
            dialog->SetSize(size);
        });
    return 0;
}

int SetTitle(lua_State* L)
{
    char buffer[64];
    const Text title = ValueText(L, 1, buffer);
    // Strings and numbers are accepted; for anything else the title remains unchanged.
    if (title.data != nullptr)
        if (wxLuaDialog* dialog = Dialog(L))
            Safely([&] { dialog->SetTitle(ToWx(title)); });
    return 0;
}

void SetInteger(lua_State* L, const char* name, lua_Integer value)
{
    lua_pushinteger(L, value);
    lua_setglobal(L, name);
}

} // namespace

// The patterns cover the whole text but allow it to be empty or half typed: for a float number "-"
// and "3." fit, so the user can get to -3.5 one character at a time. An empty result means there
// is nothing to check.
wxString WidgetDataPattern(int dataType)
{
    switch (dataType) {
        case kHexString:
        case kHexNumber: return "^([0-9A-Fa-f]*)$";
        case kBinNumber: return "^([01]*)$";
        case kDecNumber: return "^([0-9]*)$";
        case kFloatNumber: return "^(-?[0-9]*[.]?[0-9]*)$";
        default: return wxString();
    }
}

const WidgetDataFormat* GetWidgetDataFormat(wxWindow* window)
{
    // Null for controls that were given no format, such as labels, lines and grids. The cast
    // reaches the window's own client object, as in Attach.
    return dynamic_cast<const WidgetDataFormat*>(static_cast<wxEvtHandler*>(window)->GetClientObject());
}

bool SetWidgetsDialog(lua_State* L, wxLuaDialog* dialog)
{
    const bool ok = qvx::app::LuaSetHostPointer(L, kDialogKey, dialog);
    // The second pointer is written even when the first failed, and the result is true only if
    // both succeeded. A null dialog clears both, after which the widgets functions do nothing.
    return qvx::app::LuaSetHostPointer(L, kPanelKey, dialog != nullptr ? dialog->Panel() : nullptr) && ok;
}

void LuaOpenWidgets(lua_State* L)
{
    // The store lives outside the Lua state, so values from an earlier run would otherwise still
    // be there.
    WidgetStore().Clear();
    LuaOpenWidgetSettings(L); // the table with SaveSettings, LoadSettings and the store metatable
    lua_getglobal(L, "widgets");
    static const luaL_Reg functions[] = {{"Button", Button},
                                         {"CheckBox", CheckBox},
                                         {"Choice", Choice},
                                         {"Clear", Clear},
                                         {"Debug", Debug},
                                         {"Enable", Enable},
                                         {"GetPosition", GetPosition},
                                         {"GetValue", GetValue},
                                         {"IsEnabled", IsEnabled},
                                         {"Label", Label},
                                         {"Line", Line},
                                         {"SetValue", SetValue},
                                         {"Spacer", Spacer},
                                         {"SpinCtrl", SpinCtrl},
                                         {"RadioBox", RadioBox},
                                         {"SetDialogSize", SetDialogSize},
                                         {"Table", Table},
                                         {"TextCtrl", TextCtrl},
                                         {"SetTitle", SetTitle},
                                         {nullptr, nullptr}};
    for (const luaL_Reg* f = functions; f->name != nullptr; ++f) {
        // Raw: the store's __newindex must not take the functions.
        lua_pushstring(L, f->name);
        lua_pushcfunction(L, f->func);
        // The table is at -3, below the name and the function, and rawset removes those two again.
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    // Global names for the datatype field of TextCtrl; GetValue returns the same numbers as its
    // third result.
    SetInteger(L, "ASCII_STRING", kAsciiString);
    SetInteger(L, "HEX_STRING", kHexString);
    SetInteger(L, "BIN_NUMBER", kBinNumber);
    SetInteger(L, "DEC_NUMBER", kDecNumber);
    SetInteger(L, "HEX_NUMBER", kHexNumber);
    SetInteger(L, "FLOAT_NUMBER", kFloatNumber);
}

} // namespace qvx::protocol
