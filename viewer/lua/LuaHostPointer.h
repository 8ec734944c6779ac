#pragma once
// Pointers that a host hands to its modules (the shared record and the viewers' own
// objects) live by the address of a key object in the state's record, outside the Lua
// heap (the registry of a state that has no record, or once the record's slots are
// taken), where no script can reach them (the debug library keeps no way into the
// registry). A global of the same name that a script can see is never read by a module.

#include <lua.hpp>

namespace qvx::app {

// One object per kind of pointer; its address is the registry key.
struct LuaHostPointerKey {
    const char* name; // for messages only
};

// Sets the pointer (null clears it); false when the state had no memory for a new entry.
bool LuaSetHostPointer(lua_State* L, const LuaHostPointerKey& key, const void* pointer);

// The pointer last set under the key, or null.
const void* LuaHostPointer(lua_State* L, const LuaHostPointerKey& key);

template <class T>
const T* LuaHostPointerTo(lua_State* L, const LuaHostPointerKey& key)
{
    return static_cast<const T*>(LuaHostPointer(L, key));
}

} // namespace qvx::app
