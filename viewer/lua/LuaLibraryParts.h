#pragma once
// The pieces of the host library opener (LuaOpenHostLibraries); internal to qvxlua.
// Each one replaces stock functions by our own versions that a script cannot use to
// load binary chunks, escape the instruction budget or reach the host's streams. None
// of them calls the stock function it replaces.

#include <lua.hpp>

namespace qvx::app {

// load, loadfile and dofile (globals), and setmetatable without finalizers.
void LuaReplaceBaseFunctions(lua_State* L);
// The package table on top: no C loaders, a text-only Lua searcher.
void LuaReplaceModuleSearchers(lua_State* L);
// The coroutine table on top: create and wrap charge every instruction of a coroutine.
void LuaReplaceCoroutineFunctions(lua_State* L);
// The table library on top: move, insert, remove, concat and sort pay for the elements
// they visit when a metatable decides the length or the elements.
void LuaReplaceTableFunctions(lua_State* L);
// The string table on top: find, match, gmatch and gsub on our counted matcher, and rep.
void LuaReplaceStringFunctions(lua_State* L);
// The debug table on top is replaced by one with traceback, getinfo (which hands out
// no C function from the call stack) and a sethook that refuses.
void LuaReduceDebugLibrary(lua_State* L);
// The io table on top: no popen; file handles' metatable hidden from scripts.
void LuaRestrictIo(lua_State* L);

} // namespace qvx::app
