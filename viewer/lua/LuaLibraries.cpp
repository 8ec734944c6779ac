#include "viewer/lua/LuaLibraries.h"

#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaPack.h"

#include <cmath>
#include <cstdio>

namespace qvx::app {

namespace {

// ---- text-only loading -------------------------------------------------------------

// load with its mode forced to "t"; upvalue 1 is the stock load.
int LoadTextOnly(lua_State* L)
{
    if (lua_gettop(L) < 3) {
        lua_settop(L, 3);
    }
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int LoadFileTextOnly(lua_State* L)
{
    const char* fname = luaL_optstring(L, 1, nullptr);
    luaL_optstring(L, 2, nullptr); // the mode is checked but always "t"
    const int env = !lua_isnone(L, 3) ? 3 : 0;
    if (luaL_loadfilex(L, fname, "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (env != 0) {
        lua_pushvalue(L, env);
        if (lua_setupvalue(L, -2, 1) == nullptr) {
            lua_pop(L, 1);
        }
    }
    return 1;
}

int DoFileContinue(lua_State* L, int, lua_KContext)
{
    return lua_gettop(L) - 1;
}

int DoFileTextOnly(lua_State* L)
{
    const char* fname = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, fname, "t") != LUA_OK) {
        return lua_error(L);
    }
    lua_callk(L, 0, LUA_MULTRET, 0, DoFileContinue);
    return DoFileContinue(L, 0, 0);
}

// The searcher of Lua modules, loading text only; upvalue 1 is the package table,
// upvalue 2 the stock package.searchpath.
int SearchLuaModuleTextOnly(lua_State* L)
{
    luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    if (lua_type(L, -1) != LUA_TSTRING) {
        return luaL_error(L, "'package.path' must be a string");
    }
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 2);
    if (lua_type(L, -2) != LUA_TSTRING) {
        return 1; // the "no file" list
    }
    lua_pop(L, 1);
    const char* filename = lua_tostring(L, -1);
    if (luaL_loadfilex(L, filename, "t") == LUA_OK) {
        lua_pushstring(L, filename);
        return 2;
    }
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), filename,
                      lua_tostring(L, -1));
}

void RestrictBase(lua_State* L)
{
    lua_getglobal(L, "load");
    lua_pushcclosure(L, LoadTextOnly, 1);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, LoadFileTextOnly);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, DoFileTextOnly);
    lua_setglobal(L, "dofile");
}

// package table on top
void RestrictPackage(lua_State* L)
{
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_createtable(L, 2, 0);
    lua_getfield(L, -2, "searchers");
    lua_rawgeti(L, -1, 1); // the preload searcher stays first
    lua_rawseti(L, -3, 1);
    lua_pop(L, 1);
    lua_pushvalue(L, -2);
    lua_getfield(L, -3, "searchpath");
    lua_pushcclosure(L, SearchLuaModuleTextOnly, 2);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -2, "searchers");
}

// io table on top
void RestrictIo(lua_State* L)
{
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
}

// os table on top: replaced by a table of the harmless functions only
void RestrictOs(lua_State* L)
{
    static const char* const kept[] = {"clock", "date", "difftime", "setlocale", "time"};
    lua_createtable(L, 0, 5);
    for (const char* name : kept) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "os");
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "os");
    lua_pop(L, 3); // loaded, the reduced and the stock table
}

int RefuseSetHook(lua_State* L)
{
    return luaL_error(L, "debug.sethook is not available: the instruction budget hook cannot be changed");
}

// debug table on top
void RestrictDebug(lua_State* L)
{
    lua_pushcfunction(L, RefuseSetHook);
    lua_setfield(L, -2, "sethook");
}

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
    const lua_Integer value = isnum ? n : 0;
    if (value < MinSetMaxOps || value > MaxSetMaxOps) {
        return luaL_error(L, "Parameter out of range (10000...1000000)");
    }
    LuaSetMaxOps(static_cast<int>(value));
    return 0;
}

// print of the trigger tool: stock formatting, written to standard error.
int PrintToStderr(lua_State* L)
{
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (text == nullptr) {
            return luaL_error(L, "'tostring' must return a string to 'print'");
        }
        if (i > 1) {
            std::fputc('\t', stderr);
        }
        std::fwrite(text, 1, length, stderr);
        lua_pop(L, 1);
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return 0;
}

} // namespace

void LuaOpenHostLibraries(lua_State* L)
{
    Open(L, "_G", luaopen_base);
    RestrictBase(L);
    Open(L, LUA_LOADLIBNAME, luaopen_package, RestrictPackage);
    Open(L, LUA_COLIBNAME, luaopen_coroutine);
    Open(L, LUA_TABLIBNAME, luaopen_table);
    Open(L, LUA_IOLIBNAME, luaopen_io, RestrictIo);
    luaL_requiref(L, LUA_OSLIBNAME, luaopen_os, 1);
    RestrictOs(L);
    Open(L, LUA_STRLIBNAME, luaopen_string);
    Open(L, LUA_BITLIBNAME, luaopen_bit32);
    Open(L, LUA_MATHLIBNAME, luaopen_math);
    Open(L, LUA_DBLIBNAME, luaopen_debug, RestrictDebug);
    LuaOpenPack(L);
    LuaInstallBudget(L);
}

int LuaToInteger(lua_State* L)
{
    int isnum = 0;
    const lua_Number value = lua_tonumberx(L, 1, &isnum);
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

void LuaRedirectOutputToStderr(lua_State* L)
{
    lua_pushcfunction(L, PrintToStderr);
    lua_setglobal(L, "print");
    lua_getglobal(L, LUA_IOLIBNAME);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "stderr");
        lua_setfield(L, -2, "stdout");
        lua_getfield(L, -1, "output");
        lua_getfield(L, -2, "stderr");
        lua_call(L, 1, 0);
    }
    lua_pop(L, 1);
}

} // namespace qvx::app
