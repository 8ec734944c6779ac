#pragma once
// The one way to create the Lua state of a script host.
//
// Every host (the trigger tool, the viewers, the editor, tests and benchmarks) calls
// LuaNewState instead of luaL_newstate: the state's allocator refuses to let the
// scripts of the state hold more than the memory limit, and the state carries the
// host's own record (instruction budget, current event) where no script can reach it.
// The host openers refuse a state that did not come from here. Close it with lua_close.

#include <lua.hpp>

#include <cstddef>

namespace qvx::app {

// Memory every Lua state may hold: reaching it raises a Lua memory error, which the
// host reports like any other script error.
constexpr std::size_t LuaMemoryLimit = std::size_t{256} << 20;

// A ceiling over the memory limit of every state made after the call (0: none). The
// fuzz targets set one far below the programs' own, so that a script that fills its
// memory still ends in milliseconds; the programs never set one.
void LuaSetMemoryCeiling(std::size_t bytes);

// A new state with the limited allocator and a panic handler that names the error;
// null when not even the empty state fits.
lua_State* LuaNewState(std::size_t memoryLimit = LuaMemoryLimit);

// True for a state made by LuaNewState.
bool LuaIsHostState(lua_State* L);

// Bytes the state holds now.
std::size_t LuaMemoryInUse(lua_State* L);

// What the host adds to the message of a memory error that the limit caused.
extern const char* const MemoryLimitNote;

} // namespace qvx::app
