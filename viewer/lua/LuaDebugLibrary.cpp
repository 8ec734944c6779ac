// The debug table of the script hosts: traceback, getinfo and a sethook that refuses.
// Everything else of the stock library reaches past what a script may touch (upvalues
// of C functions, the registry, metatables of every type, standard input through
// debug.debug), so it is not there. getinfo is our own: it hands out no C function found
// on the call stack (a host function, or a stock function below one of ours, must not
// become callable by the script), and it refuses the '>' option.
#include "viewer/lua/LuaLibraryParts.h"

#include <cstring>

namespace qvx::app {

namespace {

void SetString(lua_State* L, const char* key, const char* value)
{
    lua_pushstring(L, value);
    lua_setfield(L, -2, key);
}

void SetInteger(lua_State* L, const char* key, int value)
{
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
}

void SetBoolean(lua_State* L, const char* key, int value)
{
    lua_pushboolean(L, value);
    lua_setfield(L, -2, key);
}

// Moves the value that lua_getinfo pushed on L1 into the field of the table on L.
void MoveField(lua_State* L, lua_State* L1, const char* key)
{
    if (L == L1) {
        lua_rotate(L, -2, 1); // the value below the table
    } else {
        lua_xmove(L1, L, 1);
    }
    lua_setfield(L, -2, key);
}

int GetInfo(lua_State* L)
{
    lua_State* L1 = L;
    int arg = 0;
    if (lua_isthread(L, 1)) {
        arg = 1;
        L1 = lua_tothread(L, 1);
    }
    const char* options = luaL_optstring(L, arg + 2, "flnStu");
    luaL_argcheck(L, std::strchr(options, '>') == nullptr, arg + 2, "invalid option");
    if (L != L1 && !lua_checkstack(L1, 3)) {
        return luaL_error(L, "stack overflow");
    }
    luaL_checkstack(L, 3, "stack overflow");
    lua_Debug ar;
    bool fromStack = false;
    char what[16];
    if (lua_isfunction(L, arg + 1)) {
        if (std::strlen(options) + 2 > sizeof(what)) {
            return luaL_argerror(L, arg + 2, "invalid option");
        }
        what[0] = '>';
        std::strcpy(what + 1, options);
        lua_pushvalue(L, arg + 1);
        lua_xmove(L, L1, 1);
    } else {
        if (!lua_getstack(L1, static_cast<int>(luaL_checkinteger(L, arg + 1)), &ar)) {
            lua_pushnil(L); // level out of range
            return 1;
        }
        fromStack = true;
        if (std::strlen(options) + 1 > sizeof(what)) {
            return luaL_argerror(L, arg + 2, "invalid option");
        }
        std::strcpy(what, options);
    }
    if (!lua_getinfo(L1, what, &ar)) {
        return luaL_argerror(L, arg + 2, "invalid option");
    }
    // lua_getinfo pushed the function ('f'), then the active lines ('L') on L1.
    const bool function = std::strchr(options, 'f') != nullptr;
    const bool lines = std::strchr(options, 'L') != nullptr;
    if (function && fromStack) {
        const int at = lines ? -2 : -1;
        if (lua_iscfunction(L1, at)) {
            lua_pushnil(L1);
            lua_replace(L1, at - 1);
        }
    }
    lua_newtable(L);
    if (std::strchr(options, 'S') != nullptr) {
        SetString(L, "source", ar.source);
        SetString(L, "short_src", ar.short_src);
        SetInteger(L, "linedefined", ar.linedefined);
        SetInteger(L, "lastlinedefined", ar.lastlinedefined);
        SetString(L, "what", ar.what);
    }
    if (std::strchr(options, 'l') != nullptr) {
        SetInteger(L, "currentline", ar.currentline);
    }
    if (std::strchr(options, 'u') != nullptr) {
        SetInteger(L, "nups", ar.nups);
        SetInteger(L, "nparams", ar.nparams);
        SetBoolean(L, "isvararg", ar.isvararg);
    }
    if (std::strchr(options, 'n') != nullptr) {
        SetString(L, "name", ar.name);
        SetString(L, "namewhat", ar.namewhat);
    }
    if (std::strchr(options, 't') != nullptr) {
        SetBoolean(L, "istailcall", ar.istailcall);
    }
    if (lines) {
        MoveField(L, L1, "activelines");
    }
    if (function) {
        MoveField(L, L1, "func");
    }
    return 1;
}

int RefuseSetHook(lua_State* L)
{
    return luaL_error(L, "debug.sethook is not available: the instruction budget hook cannot be changed");
}

} // namespace

void LuaReduceDebugLibrary(lua_State* L)
{
    lua_createtable(L, 0, 3);
    lua_getfield(L, -2, "traceback");
    lua_setfield(L, -2, "traceback");
    lua_pushcfunction(L, GetInfo);
    lua_setfield(L, -2, "getinfo");
    lua_pushcfunction(L, RefuseSetHook);
    lua_setfield(L, -2, "sethook");
    lua_pushvalue(L, -1);
    lua_setglobal(L, LUA_DBLIBNAME);
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, LUA_DBLIBNAME);
    lua_pop(L, 2); // loaded and the reduced table; the stock table stays on top
}

} // namespace qvx::app
