#pragma once
// Instruction budget of every script host and the one way a host calls into Lua.
//
// Error handling across C and C++: we link Debian's C build of Lua 5.3, so a Lua
// error unwinds with longjmp. Our lua_CFunctions therefore never keep a C++ object
// with a destructor (string, lock, container) alive across a Lua call that may raise:
// C++ work is done in helper functions whose objects are gone before control returns
// to the Lua API, and exceptions are caught inside those helpers.

#include <lua.hpp>

#include <string>

namespace qvx::app {

// Process-wide instruction limit, shared by every Lua state (atomic: the protocol view
// runs an export thread beside the GUI thread).
constexpr int DefaultMaxOps = 10000;
constexpr int MinSetMaxOps = 10000;
constexpr int MaxSetMaxOps = 1000000;
void LuaSetMaxOps(int limit);
int LuaMaxOps();

// Message of the budget error (after the position of the running function).
extern const char* const BudgetErrorText;

// Installs the count hook that enforces the budget (done by the library opener).
void LuaInstallBudget(lua_State* L);

// Calls the function below nargs arguments in protected mode with a fresh budget:
// the contract of lua_pcall. One budget per call, shared by nested protected calls,
// callbacks and coroutines; once spent it stays spent until this call returns.
int LuaCallWithBudget(lua_State* L, int nargs, int nresults, int msgh = 0);

// Loads a script as text only (a binary chunk is refused); the chunk name defaults
// to the text itself, as Lua names a chunk loaded from a string.
int LuaLoadText(lua_State* L, const std::string& text, const char* chunkname = nullptr);

// Loads and runs a chunk with a fresh budget; the error message is left on the stack.
int LuaRunText(lua_State* L, const std::string& text, int nresults = 0, const char* chunkname = nullptr);

// Pushes the raw global name (no metamethod of _G runs: a script cannot make this fail).
int LuaGetGlobalRaw(lua_State* L, const char* name);
// Pops a value and stores it as the raw global name.
void LuaSetGlobalRaw(lua_State* L, const char* name);

// Calls the global function name with the nargs arguments on top of the stack (through
// LuaCallWithBudget); a missing function gives Lua's error for calling nil.
int LuaCallGlobal(lua_State* L, const char* name, int nargs, int nresults);

// Text of the error value at index: a string or number as is, else a short description.
std::string LuaErrorText(lua_State* L, int index = -1);

} // namespace qvx::app
