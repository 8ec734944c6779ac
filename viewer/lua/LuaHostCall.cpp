/*
 * Lets host code work on a Lua state with errors caught and returned as a status. A body and its
 * context travel as an Entry on the C++ stack: its address is announced in the state's record,
 * pushed as the last argument, and checked by one C function before the body runs. Raw access to
 * globals and calls of global functions are such bodies; loading and running text relies on the
 * loader's own protection and on the budgeted call. After a failure the error value is on the
 * stack, except where a function replaces or pops it.
 */
#include "viewer/lua/LuaHostCall.h"

#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaState.h"
#include "viewer/lua/LuaStateRecord.h"

#include <cstdio>
#include <cstring>

namespace qvx::app {

namespace {

// Lives in the frame of the function that starts the call, so its address is valid only until that
// function returns.
struct Entry {
    LuaProtectedBody body;
    void* context;
};

// The one C function through which protected host work enters; its last argument is
// the light userdata of an Entry, trusted only when it is the one the host announced.
int EnterHost(lua_State* L)
{
    LuaStateRecord* record = LuaRecordOf(L);
    const void* token = lua_touserdata(L, -1);
    if (record == nullptr || token == nullptr || token != record->pendingEntry) {
        return luaL_error(L, "this host function cannot be called from a script");
    }
    // Cleared before the body runs, so one announcement admits one entry: a script that gets hold
    // of this function during the call cannot enter with the same token.
    record->pendingEntry = nullptr;
    const Entry entry = *static_cast<const Entry*>(token);
    // Removes the token, so the body sees just its own arguments, starting at index 1.
    lua_pop(L, 1);
    return entry.body(L, entry.context);
}

// Puts EnterHost below the nargs arguments and the entry token above them.
void PushEntry(lua_State* L, const Entry& entry, int nargs)
{
    lua_pushcfunction(L, EnterHost);
    // With two arguments the stack a, b, EnterHost becomes EnterHost, a, b; the token then goes on
    // top.
    lua_insert(L, -(nargs + 1));
    lua_pushlightuserdata(L, const_cast<Entry*>(&entry));
    if (LuaStateRecord* record = LuaRecordOf(L)) {
        record->pendingEntry = &entry;
    }
}

int GetGlobalBody(lua_State* L, void* context)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // Pushing the name may allocate and so may raise an error, which is why even a plain read runs
    // as a protected body.
    lua_pushstring(L, static_cast<const char*>(context));
    lua_rawget(L, -2);
    return 1;
}

int SetGlobalBody(lua_State* L, void* context)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, static_cast<const char*>(context));
    // The value is the body's argument at index 1; rawset wants it above the key.
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    return 0;
}

int CallGlobalBody(lua_State* L, void* context)
{
    const int nargs = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, static_cast<const char*>(context));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    // The function goes below the arguments, as lua_call expects. A missing global is nil here,
    // and the call itself then raises the error.
    lua_insert(L, 1);
    lua_call(L, nargs, LUA_MULTRET);
    // lua_call consumed the function and its arguments, so all that is left on the stack are
    // results.
    return lua_gettop(L);
}

int AppendMemoryNote(lua_State* L, void*)
{
    lua_pushliteral(L, " ");
    lua_pushstring(L, MemoryLimitNote);
    // Joins the message at index 1, the space and the note.
    lua_concat(L, 3);
    return 1;
}

// Lua's own text for a number, made without a Lua call.
std::string NumberText(lua_State* L, int index)
{
    char text[64];
    if (lua_isinteger(L, index)) {
        std::snprintf(text, sizeof(text), LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(L, index)));
        return text;
    }
    std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, index)));
    // 3.0 prints as "3" and becomes "3.0"; "1e+20" and "inf" hold other characters and stay as
    // they are.
    if (text[std::strspn(text, "-0123456789")] == '\0') {
        std::strcat(text, ".0"); // looks like an integer: Lua marks it as a float
    }
    return text;
}

} // namespace

int LuaRunProtected(lua_State* L, LuaProtectedBody body, void* context, int nargs, int nresults)
{
    if (LuaRecordOf(L) == nullptr) {
        // Matches a failed lua_pcall: the arguments are gone and one message is left.
        lua_pop(L, nargs);
        lua_pushliteral(L, "the Lua state was not made by LuaNewState");
        return LUA_ERRRUN;
    }
    const Entry entry{body, context};
    PushEntry(L, entry, nargs);
    const int status = lua_pcall(L, nargs + 1, nresults, 0);
    if (LuaStateRecord* record = LuaRecordOf(L)) {
        // Needed when the call fails before EnterHost clears the token, as the record would
        // otherwise keep the address of an Entry that is about to disappear.
        record->pendingEntry = nullptr;
    }
    return status;
}

int LuaExplainMemoryError(lua_State* L, int status)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (status == LUA_OK || record == nullptr || !record->limitReached) {
        return status;
    }
    // Lua's own "not enough memory", or the buffers' "not enough memory for buffer allocation".
    if (lua_type(L, -1) != LUA_TSTRING || std::strstr(lua_tostring(L, -1), "not enough memory") == nullptr) {
        return status;
    }
    // Works on a copy, so the first message survives if adding the note runs out of memory too.
    // Either way one error value remains.
    lua_pushvalue(L, -1);
    if (LuaRunProtected(L, AppendMemoryNote, nullptr, 1, 1) == LUA_OK) {
        lua_remove(L, -2);
    } else {
        lua_pop(L, 1);
    }
    return status;
}

int LuaLoadText(lua_State* L, const std::string& text, const char* chunkname)
{
    if (LuaStateRecord* record = LuaRecordOf(L)) {
        // Forgets an earlier hit of the limit, so that it is not blamed for an error of this load.
        record->limitReached = false;
    }
    // lua_load protects itself; a memory error comes back as a status.
    const int status =
        luaL_loadbufferx(L, text.data(), text.size(), chunkname != nullptr ? chunkname : text.c_str(), "t");
    return LuaExplainMemoryError(L, status);
}

int LuaRunText(lua_State* L, const std::string& text, int nresults, const char* chunkname)
{
    const int status = LuaLoadText(L, text, chunkname);
    if (status != LUA_OK) {
        return status;
    }
    return LuaCallWithBudget(L, 0, nresults);
}

int LuaGetGlobalRaw(lua_State* L, const char* name)
{
    if (LuaRunProtected(L, GetGlobalBody, const_cast<char*>(name), 0, 1) != LUA_OK) {
        // Swaps the error value for nil, so the caller finds exactly one pushed value in either
        // case.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return lua_type(L, -1);
}

bool LuaSetGlobalRaw(lua_State* L, const char* name)
{
    if (LuaRunProtected(L, SetGlobalBody, const_cast<char*>(name), 1, 0) != LUA_OK) {
        // The failed call already took the value and left an error in its place; popping that
        // makes the stack the same as after success.
        lua_pop(L, 1);
        return false;
    }
    return true;
}

int LuaCallGlobal(lua_State* L, const char* name, int nargs, int nresults)
{
    const Entry entry{CallGlobalBody, const_cast<char*>(name)};
    PushEntry(L, entry, nargs);
    // The extra argument is the token that PushEntry put on top.
    const int status = LuaCallWithBudget(L, nargs + 1, nresults);
    if (LuaStateRecord* record = LuaRecordOf(L)) {
        record->pendingEntry = nullptr;
    }
    return status;
}

std::string LuaErrorText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return std::string(text, length);
        }
        // lua_tolstring would turn the number into a string in place, which allocates and could
        // raise an error outside a protected call.
        case LUA_TNUMBER: return NumberText(L, index);
        case LUA_TNONE: return "no error message";
        default: return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
    }
}

} // namespace qvx::app
