// The reduced table widgets of the template's engine and renderer states: SaveSettings,
// LoadSettings and every other field read from and written to the widget store.

#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"
#include "views/protocol/core/WidgetStore.h"

#include <cmath>

namespace qvx::protocol {

using qvx::app::SharedValue;

namespace {

struct Found {
    SharedValue::Kind kind = SharedValue::Empty;
    bool boolValue = false;
    double doubleValue = 0;
    std::int32_t intValue = 0;
};

bool Lookup(const char* key, std::size_t length, Found& found) noexcept
{
    try {
        SharedValue value;
        if (!WidgetStore().Get(std::string(key, length), value)) {
            return false;
        }
        found.kind = value.kind;
        found.boolValue = value.boolValue;
        found.doubleValue = value.doubleValue;
        found.intValue = value.intValue;
        if (value.kind == SharedValue::Text) {
            ScratchText().swap(value.textValue);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void Store(const char* key, std::size_t keyLength, const SharedValue::Kind kind, bool b, double d, std::int32_t i,
           const char* text, std::size_t textLength) noexcept
{
    try {
        SharedValue value;
        value.kind = kind;
        value.boolValue = b;
        value.doubleValue = d;
        value.intValue = i;
        if (kind == SharedValue::Text) {
            value.textValue.assign(text, textLength);
        }
        WidgetStore().Set(std::string(key, keyLength), value);
    } catch (...) {
        // out of memory: the value is not stored
    }
}

bool IsKey(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// __index(table, key)
int Index(lua_State* L)
{
    if (!IsKey(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2); // tolstring on a copy: a number key stays a number
    std::size_t length = 0;
    const char* key = lua_tolstring(L, -1, &length);
    Found found;
    if (!Lookup(key, length, found)) {
        lua_pushnil(L);
        return 1;
    }
    switch (found.kind) {
        case SharedValue::Boolean: lua_pushboolean(L, found.boolValue); break;
        case SharedValue::Integer: lua_pushinteger(L, found.intValue); break;
        case SharedValue::Double: lua_pushnumber(L, found.doubleValue); break;
        case SharedValue::Text: {
            const std::string& text = ScratchText();
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        default: lua_pushnil(L); break;
    }
    return 1;
}

// __newindex(table, key, value): a boolean as a boolean, an integer within 32 bits as
// an integer, any other number as a number, a text as a text (digits included: what
// the dialog's text field held); nil, tables and functions store nothing.
int NewIndex(lua_State* L)
{
    if (!IsKey(L, 2)) {
        return 0;
    }
    lua_pushvalue(L, 2);
    std::size_t keyLength = 0;
    const char* key = lua_tolstring(L, -1, &keyLength);
    switch (lua_type(L, 3)) {
        case LUA_TBOOLEAN:
            Store(key, keyLength, SharedValue::Boolean, lua_toboolean(L, 3) != 0, 0, 0, nullptr, 0);
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, 3) && lua_tointeger(L, 3) >= INT32_MIN && lua_tointeger(L, 3) <= INT32_MAX) {
                Store(key, keyLength, SharedValue::Integer, false, 0, static_cast<std::int32_t>(lua_tointeger(L, 3)),
                      nullptr, 0);
            } else {
                Store(key, keyLength, SharedValue::Double, false, lua_tonumber(L, 3), 0, nullptr, 0);
            }
            break;
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, 3, &length);
            Store(key, keyLength, SharedValue::Text, false, 0, 0, text, length);
            break;
        }
        default: break;
    }
    return 0;
}

bool SafeLoad() noexcept
{
    try {
        return LoadWidgetSettings();
    } catch (...) {
        return false;
    }
}

bool SafeSave() noexcept
{
    try {
        return SaveWidgetSettings();
    } catch (...) {
        return false;
    }
}

int LoadSettings(lua_State* L)
{
    lua_pushboolean(L, SafeLoad());
    return 1;
}

int SaveSettings(lua_State* L)
{
    lua_pushboolean(L, SafeSave());
    return 1;
}

} // namespace

void LuaOpenWidgetSettings(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"SaveSettings", SaveSettings}, {"LoadSettings", LoadSettings}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    if (luaL_newmetatable(L, "widgets.meta")) {
        lua_pushcfunction(L, Index);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, NewIndex);
        lua_setfield(L, -2, "__newindex");
    }
    lua_setmetatable(L, -2);
    lua_setglobal(L, "widgets");
}

} // namespace qvx::protocol
