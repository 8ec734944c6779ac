#pragma once
// The tables transmission and record: line parameters and record information.

#include "viewer/lua/RecordValueSource.h"

#include <lua.hpp>

namespace qvx::app {

// Over the viewers' LogInfo (LuaSetSharedInfo); nil while no record is attached.
void LuaOpenTransmission(lua_State* L);
void LuaOpenRecord(lua_State* L);

// Over another source (the trigger tool's stream header); it must outlive the state.
void LuaOpenTransmission(lua_State* L, const RecordValueSource& source);
void LuaOpenRecord(lua_State* L, const RecordValueSource& source);

} // namespace qvx::app
