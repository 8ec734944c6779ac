/*
 * Builds the restricted Lua environment that the script hosts share. LuaOpenHostLibraries opens
 * the stock libraries one by one through Open, which hands each table to a function that replaces
 * or removes entries, then adds the pack functions, the empty standard input and the budget.
 * LuaReplaceToInteger and LuaOpenConfig are separate steps for the hosts that want them, and the
 * former needs the math library to be open.
 */
#include "viewer/lua/LuaLibraries.h"

#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaLibraryParts.h"
#include "viewer/lua/LuaPack.h"
#include "viewer/lua/LuaState.h"

#include <clocale>
#include <cmath>
#include <cstring>

namespace qvx::app {

namespace {

// os.setlocale that only reads: the locale is the host's (every view's number
// formatting), so a request to change it fails as an unknown locale would (nil);
// asking for the locale that is set already, or for none, names it.
int QueryLocale(lua_State* L)
{
    static const int categories[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
    static const char* const names[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
    const char* wanted = luaL_optstring(L, 1, nullptr);
    // The option's index in names selects the constant in categories, so both arrays must keep the
    // same order. An unknown category name raises an error.
    const int category = categories[luaL_checkoption(L, 2, "all", names)];
    const char* current = std::setlocale(category, nullptr);
    if (current != nullptr && (wanted == nullptr || std::strcmp(wanted, current) == 0))
        lua_pushstring(L, current);
    else
        lua_pushnil(L);
    return 1;
}

// os table on top: replaced by a table of the harmless functions only
void RestrictOs(lua_State* L)
{
    static const char* const kept[] = {"clock", "date", "difftime", "time"};
    lua_createtable(L, 0, 5);
    for (const char* name : kept) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_pushcfunction(L, QueryLocale);
    lua_setfield(L, -2, "setlocale");
    lua_pushvalue(L, -1);
    lua_setglobal(L, "os");
    // luaL_requiref has stored the stock table both as the global and in package.loaded; without
    // this second replacement require "os" would still return it.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "os");
    lua_pop(L, 2); // loaded and the reduced table; the stock table stays on top
}

// The restrict function finds the library table on top of the stack and must leave exactly one
// value in its place, because Open pops one afterwards.
void Open(lua_State* L, const char* name, lua_CFunction opener, void (*restrict)(lua_State*) = nullptr)
{
    luaL_requiref(L, name, opener, 1);
    if (restrict != nullptr) {
        restrict(L);
    }
    lua_pop(L, 1);
}

int SetMaxOp(lua_State* L)
{
    int isnum = 0;
    const lua_Integer n = lua_tointegerx(L, 1, &isnum);
    // A missing or non-integral argument such as 20000.5 counts as 0 and so fails the range check.
    const lua_Integer value = isnum ? n : 0;
    if (value < MinSetMaxOps || value > MaxSetMaxOps) {
        return luaL_error(L, "Parameter out of range (10000...1000000)");
    }
    LuaSetMaxOps(static_cast<int>(value));
    return 0;
}

} // namespace

void LuaOpenHostLibraries(lua_State* L)
{
    if (!LuaIsHostState(L)) {
        luaL_error(L, "the Lua state was not made by LuaNewState");
        return;
    }
    Open(L, "_G", luaopen_base);
    // Fetches the globals table itself, so it needs no table on the stack.
    LuaReplaceBaseFunctions(L);
    Open(L, LUA_LOADLIBNAME, luaopen_package, LuaReplaceModuleSearchers);
    Open(L, LUA_COLIBNAME, luaopen_coroutine, LuaReplaceCoroutineFunctions);
    Open(L, LUA_TABLIBNAME, luaopen_table, LuaReplaceTableFunctions);
    Open(L, LUA_IOLIBNAME, luaopen_io, LuaRestrictIo);
    Open(L, LUA_OSLIBNAME, luaopen_os, RestrictOs);
    Open(L, LUA_STRLIBNAME, luaopen_string, LuaReplaceStringFunctions);
    Open(L, LUA_BITLIBNAME, luaopen_bit32);
    Open(L, LUA_MATHLIBNAME, luaopen_math);
    Open(L, LUA_DBLIBNAME, luaopen_debug, LuaReduceDebugLibrary);
    LuaOpenPack(L);
    LuaUseEmptyStandardInput(L);
    LuaInstallBudget(L);
}

int LuaToInteger(lua_State* L)
{
    int isnum = 0;
    const lua_Number value = lua_tonumberx(L, 1, &isnum);
    // The range is tested before the floor: -1.5 gives -2, but 2147483647.5 gives nil. NaN fails
    // both comparisons and gives nil too.
    if (isnum && value >= -2147483648.0 && value <= 2147483647.0) {
        lua_pushinteger(L, static_cast<lua_Integer>(std::floor(value)));
    } else {
        lua_pushnil(L);
    }
    return 1;
}

void LuaReplaceToInteger(lua_State* L)
{
    lua_getglobal(L, LUA_MATHLIBNAME);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, LuaToInteger);
        lua_setfield(L, -2, "tointeger");
    }
    lua_pop(L, 1);
}

void LuaOpenConfig(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, SetMaxOp);
    lua_setfield(L, -2, "setmaxop");
    lua_setglobal(L, "config");
}

} // namespace qvx::app
