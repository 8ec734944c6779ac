#pragma once
// The Lua script host library: every header a script host needs.
//
//   lua_State* L = qvx::app::LuaNewState();               // never luaL_newstate
//   qvx::app::HeaderValueSource header(recordHeader);     // lives as long as L
//   if (qvx::app::LuaOpenTriggerHost(L, header) != LUA_OK) { ... message on the stack }
//   qvx::app::LuaRunText(L, scriptText);                  // text only, fresh budget
//   qvx::app::LuaSetCurrentEvent(L, &event);              // a copy the state keeps
//   ... push arguments (numbers, booleans) ...
//   qvx::app::LuaCallGlobal(L, "trigger", 4, 1);          // every host call: fresh budget
//   qvx::app::LuaSetCurrentEvent(L, nullptr);
//
// Every call from a host into Lua goes through LuaCallWithBudget (or LuaCallGlobal,
// LuaRunText, which use it); other work on the state follows the rule of LuaHostCall.h.

#include "viewer/lua/HeaderValueSource.h"
#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaChecksum.h"
#include "viewer/lua/LuaDebugOutput.h"
#include "viewer/lua/LuaEventModule.h"
#include "viewer/lua/LuaHostCall.h"
#include "viewer/lua/LuaHostPointer.h"
#include "viewer/lua/LuaHostSets.h"
#include "viewer/lua/LuaLibraries.h"
#include "viewer/lua/LuaPack.h"
#include "viewer/lua/LuaRecordModules.h"
#include "viewer/lua/LuaState.h"
#include "viewer/lua/LuaTextModules.h"
#include "viewer/lua/RecordValueSource.h"
#include "viewer/lua/SharedStore.h"
