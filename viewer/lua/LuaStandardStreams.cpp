// The standard streams as scripts see them. Standard input belongs to the host (the
// trigger tool's record stream, the editor's file channel), so every host gives scripts
// an empty one; the trigger tool also sends script output to standard error.
#include "viewer/lua/LuaLibraries.h"
#include "viewer/lua/LuaLibraryParts.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace qvx::app {

namespace {

// A stream that is always at its end, the same for every state of the process.
FILE* EmptyInput()
{
    static FILE* const file = [] {
        cookie_io_functions_t functions{};
        functions.read = [](void*, char*, size_t) -> ssize_t { return 0; };
        return fopencookie(nullptr, "r", functions);
    }();
    return file;
}

// As with the stock standard files, closing it does nothing.
int KeepOpen(lua_State* L)
{
    auto* stream = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    stream->closef = &KeepOpen;
    lua_pushnil(L);
    lua_pushliteral(L, "cannot close standard file");
    return 2;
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

namespace {

// io.open, io.lines, io.input and io.output with a file name: a FIFO (or a
// socket) under that name is refused, since fopen would wait for its other
// end for good, where no budget and no stop signal reaches. Upvalue 1 is the
// stock function, upvalue 2 true when the refusal is an error (else nil and
// the message, as io.open answers).
int RefusePipes(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING) {
        const char* name = lua_tostring(L, 1);
        struct stat info {};
        if (::stat(name, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
            if (lua_toboolean(L, lua_upvalueindex(2)))
                return luaL_error(L, "%s: is a pipe, not a file", name);
            lua_pushnil(L);
            lua_pushfstring(L, "%s: is a pipe, not a file", name);
            lua_pushinteger(L, EINVAL);
            return 3;
        }
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void WrapOpening(lua_State* L, const char* name, bool raises)
{
    lua_getfield(L, -1, name);
    lua_pushboolean(L, raises ? 1 : 0);
    lua_pushcclosure(L, RefusePipes, 2);
    lua_setfield(L, -2, name);
}

} // namespace

void LuaRestrictIo(lua_State* L)
{
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    WrapOpening(L, "open", false);
    WrapOpening(L, "lines", true);
    WrapOpening(L, "input", true);
    WrapOpening(L, "output", true);
    // Scripts may not reach the metatable of file handles: a __gc put there would run
    // with the budget's hook switched off.
    luaL_getmetatable(L, LUA_FILEHANDLE);
    if (lua_istable(L, -1)) {
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_pop(L, 1);
}

void LuaUseEmptyStandardInput(lua_State* L)
{
    FILE* empty = EmptyInput();
    if (empty == nullptr) {
        luaL_error(L, "cannot make an empty standard input");
        return;
    }
    lua_getglobal(L, LUA_IOLIBNAME);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    auto* stream = static_cast<luaL_Stream*>(lua_newuserdata(L, sizeof(luaL_Stream)));
    stream->closef = nullptr; // counts as closed until it is complete
    luaL_setmetatable(L, LUA_FILEHANDLE);
    stream->f = empty;
    stream->closef = &KeepOpen;
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "stdin");
    lua_getfield(L, -2, "input"); // the default input of io.read and io.lines()
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    lua_pop(L, 1);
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
