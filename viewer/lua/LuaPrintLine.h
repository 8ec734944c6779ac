#pragma once
// The line a script's print writes: its arguments joined by tabs, booleans as
// "true" and "false", strings and numbers as their text, any other value as
// nothing. The script editor's print and debug.print of the viewers share it.

#include <lua.hpp>

namespace qvx::app {

// Keep: the texts go whole. EndText: each text ends at its first zero byte (the
// editor's output window holds text lines).
enum class PrintZeroBytes { Keep, EndText };

// Pushes the line of the function's arguments (1 to lua_gettop) as a string. It
// turns number arguments into strings in their own slots.
void PushPrintLine(lua_State* L, PrintZeroBytes zeros);

} // namespace qvx::app
