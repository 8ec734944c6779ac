#pragma once
// bpack and bunpack: Lua values to and from binary strings under a format string.

#include <lua.hpp>

namespace qvx::app {

// Registers the globals bpack and bunpack.
void LuaOpenPack(lua_State* L);

} // namespace qvx::app
