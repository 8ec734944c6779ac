/*
 * Owns one Lua state and runs a trigger script in it: Open loads the script, Call asks it about
 * one event, and Finalize runs its optional closing function. Failures leave their text in error_.
 * If the host cannot be set up the state is closed at once, so each method checks L_ before using
 * it.
 */
#include "tools/trigger/TriggerInterpreter.h"

#include "viewer/lua/LuaHost.h"

namespace qvx::app {

namespace {

const char* const TriggerFunction = "trigger";

// One trigger call, run protected under the budget: arguments data, dt, dir, changed
// and the --debug flag, which becomes the global DEBUG first.
int TriggerStep(lua_State* L)
{
    // Raw access to the globals table keeps a metatable set by the script from running code here.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "DEBUG");
    lua_pushvalue(L, 5);
    lua_rawset(L, -3);
    lua_pushstring(L, TriggerFunction);
    if (lua_rawget(L, -2) != LUA_TFUNCTION) {
        lua_pushfstring(L, "attempt to call a %s value (global '%s')", luaL_typename(L, -1), TriggerFunction);
        return lua_error(L);
    }
    // The function moves below the arguments, and cutting the stack to 5 leaves it with data, dt,
    // dir and changed; the debug flag and the globals table are dropped.
    lua_insert(L, 1);
    lua_settop(L, 5);
    lua_call(L, 4, 1);
    return 1;
}

} // namespace

TriggerInterpreter::TriggerInterpreter(const RecordValueSource& header, bool debugFlag)
    : L_(LuaNewState()), debug_(debugFlag)
{
    if (L_ && LuaOpenTriggerHost(L_, header) != LUA_OK) {
        error_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        lua_close(L_);
        L_ = nullptr;
    }
}

TriggerInterpreter::~TriggerInterpreter()
{
    if (L_)
        lua_close(L_);
}

bool TriggerInterpreter::Open(const std::string& script, const std::string& chunkName)
{
    loaded_ = false;
    if (!L_) {
        // A message from the constructor is kept, as it names the real cause.
        if (error_.empty())
            error_ = "cannot create a Lua state";
        return false;
    }
    if (script.empty()) {
        error_ = "the script is empty";
        return false;
    }
    if (LuaRunText(L_, script, 0, chunkName.c_str()) != LUA_OK) {
        error_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        return false;
    }
    loaded_ = true;
    return true;
}

bool TriggerInterpreter::RunChunk(const std::string& chunk, const std::string& chunkName)
{
    if (!L_)
        return false;
    // Restoring the old height discards the chunk's results as well as an error value.
    int top = lua_gettop(L_);
    bool ok = LuaRunText(L_, chunk, LUA_MULTRET, chunkName.c_str()) == LUA_OK;
    if (!ok)
        error_ = LuaErrorText(L_);
    lua_settop(L_, top);
    return ok;
}

// Returns 1 or 0 for the script's answer and -1 for an error, so the result must not be used as a
// plain bool. Lua truth applies: a returned 0 counts as a trigger.
int TriggerInterpreter::Call(const LogEvent& event, const LogEvent& slot, const LogEvent& last)
{
    if (!L_)
        return -1;
    LuaSetCurrentEvent(L_, &event);
    lua_pushcfunction(L_, TriggerStep);
    lua_pushinteger(L_, event.Data());
    // Nanoseconds become seconds: 4000000 after a slot at time 0 gives 0.004. The time is measured
    // from slot, while changed compares the type with last.
    lua_pushnumber(L_, static_cast<double>(event.Timestamp() - slot.Timestamp()) / 1e9);
    lua_pushinteger(L_, event.Type() + 1);
    lua_pushboolean(L_, event.Type() != last.Type());
    lua_pushboolean(L_, debug_);
    const int status = LuaCallWithBudget(L_, 5, 1);
    // Cleared before the status check, so a failed call leaves no pointer to the caller's event
    // behind either.
    LuaSetCurrentEvent(L_, nullptr);
    if (status != LUA_OK) {
        error_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        return -1;
    }
    int result = lua_toboolean(L_, -1) ? 1 : 0;
    lua_pop(L_, 1);
    return result;
}

bool TriggerInterpreter::Finalize()
{
    if (!L_)
        return true;
    LuaSetCurrentEvent(L_, nullptr);
    // A script without finalize is no error, so the name is looked up before it is called.
    LuaGetGlobalRaw(L_, "finalize");
    bool absent = lua_isnil(L_, -1);
    lua_pop(L_, 1);
    if (absent)
        return true;
    if (LuaCallGlobal(L_, "finalize", 0, 0) != LUA_OK) {
        error_ = LuaErrorText(L_);
        lua_settop(L_, 0);
        return false;
    }
    return true;
}

} // namespace qvx::app
