// The reduced table widgets of the template's engine and renderer states: SaveSettings,
// LoadSettings and every other field read from and written to the widget store.

#include "viewer/lua/LuaSharedValue.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"
#include "views/protocol/core/WidgetStore.h"

#include <cmath>

namespace qvx::protocol {

using qvx::app::IsSharedKey;
using qvx::app::PushSharedValue;
using qvx::app::SharedValue;
using qvx::app::StoreSharedValue;

namespace {

// __index(table, key)
int Index(lua_State* L)
{
    if (!IsSharedKey(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2); // tolstring on a copy: a number key stays a number
    std::size_t length = 0;
    const char* key = lua_tolstring(L, -1, &length);
    PushSharedValue(L, WidgetStore(), key, length);
    return 1;
}

// __newindex(table, key, value): a boolean as a boolean, an integer within 32 bits as
// an integer, any other number as a number, a text as a text (digits included: what
// the dialog's text field held); nil, tables and functions store nothing.
int NewIndex(lua_State* L)
{
    if (!IsSharedKey(L, 2)) {
        return 0;
    }
    lua_pushvalue(L, 2);
    std::size_t keyLength = 0;
    const char* key = lua_tolstring(L, -1, &keyLength);
    switch (lua_type(L, 3)) {
        case LUA_TBOOLEAN:
            StoreSharedValue(WidgetStore(), key, keyLength, SharedValue::Boolean, lua_toboolean(L, 3) != 0, 0, 0,
                             nullptr, 0);
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, 3) && lua_tointeger(L, 3) >= INT32_MIN && lua_tointeger(L, 3) <= INT32_MAX) {
                StoreSharedValue(WidgetStore(), key, keyLength, SharedValue::Integer, false, 0,
                                 static_cast<std::int32_t>(lua_tointeger(L, 3)), nullptr, 0);
            } else {
                StoreSharedValue(WidgetStore(), key, keyLength, SharedValue::Double, false, lua_tonumber(L, 3), 0,
                                 nullptr, 0);
            }
            break;
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, 3, &length);
            StoreSharedValue(WidgetStore(), key, keyLength, SharedValue::Text, false, 0, 0, text, length);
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
