#pragma once
// Whether a template function ever reads one of its parameters, told from its bytecode:
// split's bytes argument is a new Lua string for every event, which the engine need not
// make for a split that never looks at it (a template can see a parameter only by
// reading it: the scripts' debug table has no getlocal).

#include <lua.hpp>

namespace qvx::protocol {

// For the Lua function on top of the stack (left there): false only when none of its
// instructions reads register `parameter` (0-based) and it makes no closure that could
// capture it; true when it may, and for anything that is not a plain Lua 5.3 function
// this reader knows.
bool FunctionMayReadParameter(lua_State* L, int parameter);

// For the Lua function on top of the stack (left there): true only when it runs each
// of its instructions at most once and nothing else can run inside it, so that it ends
// within its own length (in instructions) whatever it meets: no loop or backward jump,
// no call, no table, closure, vararg, length or concatenation, no string constant,
// and none of its parameters from `firstUnread` on is read. What it works with is
// then its numbers, booleans and nils and those of its upvalues, which have no
// metamethods a script could set; the caller checks its upvalues' types before it
// relies on that.
bool FunctionRunsStraight(lua_State* L, int firstUnread, int& instructions);

} // namespace qvx::protocol
