#pragma once
// The tables event (the event the host hands to the script) and shared (the
// process-wide SharedStore).

#include "libqvxcommon/core/LogEvent.h"

#include <lua.hpp>

namespace qvx::app {

// Name of the global through which the host passes the current event (light userdata).
extern const char* const CurrentEventGlobal;

// The table event: data, dir, isbreak, iserror, level, number, time over the event that
// the global __ev__ points to (anything but a light userdata there means no event).
void RegisterEventModule(lua_State* L);

// Sets __ev__ to the event (null clears it); raw, so no script metamethod runs. The
// event must stay valid while the script can read it.
void LuaSetCurrentEvent(lua_State* L, const qvx::common::LogEvent* event);

// The table shared: get(key) and set(key, value) over SharedStore::Instance().
void RegisterSharedModule(lua_State* L);

} // namespace qvx::app
