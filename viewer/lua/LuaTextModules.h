#pragma once
// base16 and the replacement of string.dump (byte values as readable text).

#include <lua.hpp>

namespace qvx::app {

// string.dump(s [, base [, sep]]): the byte values of s as two hex digits (base 16,
// the default and the fallback) or three decimal digits (base 10), joined by sep
// (default " "). The bytecode dump of stock Lua is not available to scripts.
int LuaHexDump(lua_State* L);
void LuaReplaceStringDump(lua_State* L);

// The table base16 with encode (upper-case hex text) and decode.
void LuaOpenBase16(lua_State* L);

} // namespace qvx::app
