#pragma once
// The tables event (the event the host hands to the script) and shared (the
// process-wide SharedStore).

#include "libqvxcommon/core/LogEvent.h"

#include <lua.hpp>

namespace qvx::app {

// The table event: data, dir, isbreak, iserror, level, number, time over the current
// event that the host set with LuaSetCurrentEvent. No global is read: a script cannot
// forge or keep the event.
void RegisterEventModule(lua_State* L);

// Makes a copy of the event the current event of the state (null: none). The copy
// belongs to the state; the host clears it when the call that may read it returns.
// False for a state that LuaNewState did not make.
bool LuaSetCurrentEvent(lua_State* L, const qvx::common::LogEvent* event);

// The table shared: get(key) and set(key, value) over SharedStore::Instance().
void RegisterSharedModule(lua_State* L);

} // namespace qvx::app
