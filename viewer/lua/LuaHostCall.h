#pragma once
// How a host talks to a Lua state without ever raising an error outside a protected
// call: a script may fill the state's memory, so any push that allocates (a string, a
// table, a closure) can fail.
//
// Rule for hosts: outside these functions push only numbers, booleans, nil, light
// userdata and C functions without upvalues, and read values; do the rest in a
// lua_CFunction or a body run through LuaRunProtected or LuaCallWithBudget.

#include <lua.hpp>

#include <string>

namespace qvx::app {

// Runs body(L, context) in protected mode over the nargs values on top of the stack,
// without touching the budget (opening libraries, setting globals); the results as
// with lua_pcall. Only the host can enter: the body's entry refuses any other caller.
using LuaProtectedBody = int (*)(lua_State* L, void* context);
int LuaRunProtected(lua_State* L, LuaProtectedBody body, void* context, int nargs, int nresults);

// Loads a script as text only (a binary chunk is refused); the chunk name defaults
// to the text itself, as Lua names a chunk loaded from a string.
int LuaLoadText(lua_State* L, const std::string& text, const char* chunkname = nullptr);

// Loads and runs a chunk with a fresh budget; the error message is left on the stack.
int LuaRunText(lua_State* L, const std::string& text, int nresults = 0, const char* chunkname = nullptr);

// Pushes the raw global name (no metamethod of _G runs: a script cannot make this fail)
// and returns its type; nil when even that fails.
int LuaGetGlobalRaw(lua_State* L, const char* name);
// Pops a value and stores it as the raw global name; false when the state is out of memory.
bool LuaSetGlobalRaw(lua_State* L, const char* name);

// Calls the global function name with the nargs arguments on top of the stack (through
// LuaCallWithBudget); a missing function gives Lua's error for calling nil.
int LuaCallGlobal(lua_State* L, const char* name, int nargs, int nresults);

// Text of the error value at index: a string or number as is, else a short description.
std::string LuaErrorText(lua_State* L, int index = -1);

// A memory error that the state's limit caused gets a message that says so.
int LuaExplainMemoryError(lua_State* L, int status);

} // namespace qvx::app
