// Chunk loading of the script hosts: load, loadfile, dofile and require accept text
// only. Built on lua_load with mode "t", never on the stock functions, so no stock
// loader is ever on the call stack. Without a file name loadfile and dofile read the
// empty standard input of the hosts (an empty chunk), never the program's own input.
// Also setmetatable, which refuses finalizers: Lua runs __gc metamethods with every
// hook switched off, so a finalizer would run outside the instruction budget.
#include "viewer/lua/LuaLibraryParts.h"

#include "libqvxcommon/files/ReadWholeFile.h"
#include "viewer/lua/ScriptText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unistd.h>

namespace qvx::app {

namespace {

// load keeps the reader function at 1 and the last piece it returned here.
constexpr int ReaderSlot = 5;

const char* ReadPiece(lua_State* L, void*, size_t* size)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) {
        luaL_error(L, "reader function must return a string");
    }
    lua_replace(L, ReaderSlot); // keeps the piece alive while the parser reads it
    return lua_tolstring(L, ReaderSlot, size);
}

// The loaded chunk, or nil and the message; env (a stack index, 0 for none) becomes
// the chunk's first upvalue.
int LoadResult(lua_State* L, int status, int env)
{
    if (status != LUA_OK) {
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

int LoadText(lua_State* L)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    luaL_optstring(L, 3, "bt"); // the mode is checked, but only text ever loads
    const int env = !lua_isnone(L, 4) ? 4 : 0;
    int status = LUA_OK;
    if (text != nullptr) {
        const char* chunkname = luaL_optstring(L, 2, text);
        status = luaL_loadbufferx(L, text, length, chunkname, "t");
    } else {
        const char* chunkname = luaL_optstring(L, 2, "=(load)");
        luaL_checktype(L, 1, LUA_TFUNCTION);
        lua_settop(L, ReaderSlot);
        status = lua_load(L, ReadPiece, nullptr, chunkname, "t");
    }
    return LoadResult(L, status, env);
}

// A script file read whole, never through fopen: a FIFO, a device or a folder
// under a script's name is refused before anything can block (the stock
// loader would wait in fopen for a FIFO's writer, out of the budget's reach).
// The first line is dropped when it starts with "#" (its line end stays, so
// line numbers hold), as the stock loader does.
int LoadScriptFile(lua_State* L, const char* fname)
{
    const qvx::common::WholeFile file = qvx::common::ReadWholeFile(fname, MaxScriptFileBytes);
    if (!file.ok) {
        lua_pushfstring(L, "cannot open %s: %s", fname, file.error.c_str());
        return LUA_ERRFILE;
    }
    std::string_view text = file.bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(std::min(text.find('\n'), text.size()));
    const std::string chunkname = std::string("@") + fname;
    return luaL_loadbufferx(L, text.data(), text.size(), chunkname.c_str(), "t");
}

int LoadFile(lua_State* L, const char* fname)
{
    if (fname == nullptr) {
        return luaL_loadbufferx(L, "", 0, "=stdin", "t");
    }
    return LoadScriptFile(L, fname);
}

// package.searchpath without its fopen probe: a name is taken when it is a
// file that ReadWholeFile would read and we may read.
int SearchPath(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const char* path = luaL_checkstring(L, 2);
    const char* sep = luaL_optstring(L, 3, ".");
    const char* rep = luaL_optstring(L, 4, LUA_DIRSEP);
    if (*sep != '\0')
        name = luaL_gsub(L, name, sep, rep);
    luaL_Buffer tried;
    luaL_buffinit(L, &tried);
    const std::string templates = path;
    for (std::size_t at = 0; at <= templates.size();) {
        std::size_t end = templates.find(';', at);
        if (end == std::string::npos)
            end = templates.size();
        std::string candidate = templates.substr(at, end - at);
        at = end + 1;
        if (candidate.empty())
            continue;
        for (std::size_t q; (q = candidate.find('?')) != std::string::npos;)
            candidate.replace(q, 1, name);
        if (qvx::common::WhyNotReadable(candidate).empty() && ::access(candidate.c_str(), R_OK) == 0) {
            lua_pushlstring(L, candidate.data(), candidate.size());
            return 1;
        }
        lua_pushfstring(L, "\n\tno file '%s'", candidate.c_str());
        luaL_addvalue(&tried);
    }
    luaL_pushresult(&tried);
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadFileText(lua_State* L)
{
    const char* fname = luaL_optstring(L, 1, nullptr);
    luaL_optstring(L, 2, nullptr); // the mode is checked, but only text ever loads
    const int env = !lua_isnone(L, 3) ? 3 : 0;
    const int status = LoadFile(L, fname);
    return LoadResult(L, status, env);
}

int DoFileContinue(lua_State* L, int, lua_KContext)
{
    return lua_gettop(L) - 1;
}

int DoFileText(lua_State* L)
{
    const char* fname = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (LoadFile(L, fname) != LUA_OK) {
        return lua_error(L);
    }
    lua_callk(L, 0, LUA_MULTRET, 0, DoFileContinue);
    return DoFileContinue(L, 0, 0);
}

// The searcher of Lua modules, loading text only; upvalue 1 is the package table,
// upvalue 2 package.searchpath.
int SearchLuaModule(lua_State* L)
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
    if (LoadScriptFile(L, filename) == LUA_OK) {
        lua_pushstring(L, filename);
        return 2;
    }
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), filename,
                      lua_tostring(L, -1));
}

int SetMetatable(lua_State* L)
{
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    if (type == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        luaL_argcheck(L, !finalizer, 2, "finalizers (__gc) are not available to scripts");
    }
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) {
        return luaL_error(L, "cannot change a protected metatable");
    }
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

} // namespace

void LuaReplaceBaseFunctions(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"dofile", DoFileText},         {"load", LoadText}, {"loadfile", LoadFileText},
        {"setmetatable", SetMetatable}, {nullptr, nullptr},
    };
    lua_pushglobaltable(L);
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

void LuaReplaceModuleSearchers(lua_State* L)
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
    lua_pushcfunction(L, SearchPath);
    lua_setfield(L, -3, "searchpath");
    lua_pushvalue(L, -2);
    lua_getfield(L, -3, "searchpath");
    lua_pushcclosure(L, SearchLuaModule, 2);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -2, "searchers");
}

} // namespace qvx::app
