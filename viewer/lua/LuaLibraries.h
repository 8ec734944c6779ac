#pragma once
// The interpreter set-up that every script host shares.

#include <lua.hpp>

namespace qvx::app {

// Opens the standard libraries of the script hosts in this order: base, package,
// coroutine, table, io, os, string, bit32, math, debug, then the pack functions, and
// installs the instruction budget. Differences from stock Lua: no utf8; os keeps only
// clock, date, difftime, setlocale (which reads the host's locale, never changes it)
// and time; io.popen, package.loadlib and the C
// searchers are gone (package.cpath is empty); load, loadfile, dofile and require
// accept text chunks only; debug keeps only traceback, getinfo (without C functions
// from the call stack) and a sethook that cannot replace the budget hook; standard
// input is empty (LuaUseEmptyStandardInput); setmetatable refuses finalizers; the
// pattern functions of string, string.rep, table.move and the table functions whose
// loops a metatable can lengthen pay for their work from the budget; coroutines are
// charged for every instruction.
// Raises an error for a state that LuaNewState did not make. Never calls luaL_openlibs.
void LuaOpenHostLibraries(lua_State* L);

// math.tointeger of the data view, the protocol view and the trigger tool: the floor of
// a number (or numeric text) within the 32-bit range as an integer, else nil.
int LuaToInteger(lua_State* L);
void LuaReplaceToInteger(lua_State* L);

// The table config with setmaxop(n), 10000..1000000.
void LuaOpenConfig(lua_State* L);

// io.read, io.lines() without a file, io.stdin, and loadfile and dofile without a file
// read an empty input, never the host's standard input (done by the library opener).
void LuaUseEmptyStandardInput(lua_State* L);

// print, io.write and io.stdout write to standard error (the trigger tool, whose
// standard output carries the binary record stream).
void LuaRedirectOutputToStderr(lua_State* L);

} // namespace qvx::app
