#pragma once
// The table widgets of the template's setup dialog: constructors of the dialog's
// controls, their values, enabling, the dialog's size and title, and the store fields
// and SaveSettings/LoadSettings of every template state. The panel and the dialog are
// host pointers in the registry; without them the functions make and find nothing.

#include <lua.hpp>

#include <wx/clntdata.h>
#include <wx/string.h>

class wxWindow;

namespace qvx::protocol {

class wxLuaDialog;

// Data types of text fields (the globals ASCII_STRING .. FLOAT_NUMBER).
enum WidgetDataType : int {
    kAsciiString = 0,
    kHexString = 1,
    kBinNumber = 2,
    kDecNumber = 3,
    kHexNumber = 4,
    kFloatNumber = 5,
};
// The input pattern of a data type; empty: none.
wxString WidgetDataPattern(int dataType);

// What GetValue reports beside a control's value.
class WidgetDataFormat : public wxClientData {
public:
    WidgetDataFormat(int type, int length) : type(type), length(length) {}
    int type;
    int length;
};
const WidgetDataFormat* GetWidgetDataFormat(wxWindow* window);

// Points the state's widgets functions at the dialog (null: at none).
bool SetWidgetsDialog(lua_State* L, wxLuaDialog* dialog);

// Empties the widget store, sets the global widgets (the 21 functions over the store's
// metatable) and the six data-type globals.
void LuaOpenWidgets(lua_State* L);

} // namespace qvx::protocol
