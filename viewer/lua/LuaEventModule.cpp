/*
 * Gives scripts two global tables: event, which reads the event the host has set, and shared,
 * which reads and writes the process-wide store. The host places a copy of an event in the state's
 * record, and each event function fetches it from there through one helper that also reports when
 * none is shown. The shared functions check the key first, then choose how to store a value by its
 * Lua type. Bad arguments mostly give nil or are ignored; a store that refuses a value raises a
 * Lua error.
 */
#include "viewer/lua/LuaEventModule.h"

#include "viewer/lua/LuaHostPointer.h"
#include "viewer/lua/LuaNumbers.h"
#include "viewer/lua/LuaSharedValue.h"
#include "viewer/lua/LuaStateRecord.h"
#include "viewer/lua/SharedStore.h"

#include <string>

namespace qvx::app {

using qvx::common::LogEvent;

namespace {

constexpr std::uint16_t BreakError = 3; // the error code of a break

// ---- event ---------------------------------------------------------------------------

// The host's copy in the state's record (LuaSetCurrentEvent): a template asks once an
// event, so no registry look-up.
bool CurrentEvent(lua_State* L, LogEvent& event)
{
    const LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr || !record->currentEventShown) {
        return false;
    }
    event = record->currentEvent;
    return true;
}

int Data(lua_State* L)
{
    LogEvent e;
    if (!CurrentEvent(L, e)) {
        lua_pushnil(L);
    } else {
        lua_pushinteger(L, e.Data());
    }
    return 1;
}

int Dir(lua_State* L)
{
    LogEvent e;
    if (!CurrentEvent(L, e)) {
        lua_pushnil(L);
    } else {
        // Scripts count from 1: type 0 is reported as 1.
        lua_pushinteger(L, e.Type() + 1);
    }
    return 1;
}

int IsBreak(lua_State* L)
{
    LogEvent e;
    // Without a current event the result is false, not nil, since the error code is read only
    // after the copy succeeded.
    lua_pushboolean(L, CurrentEvent(L, e) && e.Error() == BreakError);
    return 1;
}

int IsError(lua_State* L)
{
    LogEvent e;
    // Without a current event this gives 0, where data and dir give nil.
    lua_pushinteger(L, CurrentEvent(L, e) ? e.Error() : 0);
    return 1;
}

int Level(lua_State* L)
{
    // The line number is the last argument, so values passed before it are ignored.
    const int top = lua_gettop(L);
    LogEvent e;
    if (top == 0 || lua_type(L, top) != LUA_TNUMBER || !CurrentEvent(L, e)) {
        lua_pushnil(L);
        return 1;
    }
    // The range is checked on the 64-bit value, before the cast to int below: 4294967297 would
    // otherwise shrink to 1 and pass as a valid line. Here it becomes 0, which gives nil.
    const std::int64_t line = lua_isinteger(L, top)
        ? (lua_tointeger(L, top) >= 1 && lua_tointeger(L, top) <= 8 ? lua_tointeger(L, top) : 0)
        : TruncateInRange(lua_tonumber(L, top), 1, 8, 0);
    if (line < 1 || line > 8) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, qvx::common::LineLevel(e.GetLineState(), static_cast<int>(line - 1)));
    return 1;
}

int Number(lua_State* L)
{
    LogEvent e;
    if (!CurrentEvent(L, e)) {
        lua_pushnil(L);
    } else {
        lua_pushinteger(L, static_cast<lua_Integer>(e.Number()));
    }
    return 1;
}

int Time(lua_State* L)
{
    LogEvent e;
    if (!CurrentEvent(L, e)) {
        lua_pushnil(L);
    } else {
        // A timestamp of 1500000000 gives 1.5. A double has 53 bits of precision, so the last
        // digits of a very large timestamp are rounded.
        lua_pushnumber(L, static_cast<lua_Number>(e.Timestamp()) / 1000000000.0);
    }
    return 1;
}

// ---- shared --------------------------------------------------------------------------

int Get(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top == 0 || !IsSharedKey(L, top)) {
        lua_pushnil(L);
        return 1;
    }
    size_t keyLength = 0;
    const char* key = lua_tolstring(L, top, &keyLength);
    PushSharedValue(L, SharedStore::Instance(), key, keyLength);
    return 1;
}

int Set(lua_State* L)
{
    // Exactly two arguments are needed; any other call returns without a result or an error and
    // leaves the store as it was.
    if (lua_gettop(L) != 2 || !IsSharedKey(L, 1)) {
        return 0;
    }
    size_t keyLength = 0;
    const char* key = lua_tolstring(L, 1, &keyLength);
    SharedStore& store = SharedStore::Instance();
    // Stays true for the types that are not stored, so passing nil or a table raises no error and
    // does not remove an existing value.
    bool stored = true;
    switch (lua_type(L, 2)) {
        case LUA_TBOOLEAN:
            stored = StoreSharedValue(store, key, keyLength, SharedValue::Boolean, lua_toboolean(L, 2) != 0, 0, 0,
                                      nullptr, 0);
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, 2)) {
                // kept as a 32-bit integer: the low 32 bits
                const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(lua_tointeger(L, 2)));
                // 4294967295 is kept as -1, and 4294967301 as 5.
                stored = StoreSharedValue(store, key, keyLength, SharedValue::Integer, false, 0,
                                          static_cast<std::int32_t>(bits), nullptr, 0);
            } else {
                stored = StoreSharedValue(store, key, keyLength, SharedValue::Double, false, lua_tonumber(L, 2), 0,
                                          nullptr, 0);
            }
            break;
        case LUA_TSTRING: {
            int isnum = 0;
            // Text that Lua can read as a number is stored as a double, not as text: "10" becomes
            // 10.0 and "0x10" becomes 16.0.
            const lua_Number number = lua_tonumberx(L, 2, &isnum);
            if (isnum) {
                stored = StoreSharedValue(store, key, keyLength, SharedValue::Double, false, number, 0, nullptr, 0);
            } else {
                size_t length = 0;
                const char* text = lua_tolstring(L, 2, &length);
                stored = StoreSharedValue(store, key, keyLength, SharedValue::Text, false, 0, 0, text, length);
            }
            break;
        }
        default: break; // nil, tables, functions and userdata are not stored
    }
    if (!stored) {
        // The error leaves this function by longjmp, which skips destructors; the locals here are
        // plain pointers, numbers and a reference, so nothing is lost.
        return luaL_error(L, "the shared values may hold at most %d MiB of keys and texts",
                          static_cast<int>(MaxSharedStoreBytes >> 20));
    }
    return 0;
}

} // namespace

void RegisterEventModule(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"data", Data},   {"dir", Dir},       {"isbreak", IsBreak}, {"iserror", IsError},
        {"level", Level}, {"number", Number}, {"time", Time},       {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, "event");
}

bool LuaSetCurrentEvent(lua_State* L, const LogEvent* event)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr) {
        return false;
    }
    // Clearing only lowers the flag below. The old copy stays in the record, but CurrentEvent no
    // longer hands it out.
    if (event != nullptr) {
        record->currentEvent = *event;
    }
    // Outside the Lua heap, where no script reaches it: setting one event after another
    // (a split per event) costs a copy, and nothing can fail.
    record->currentEventShown = event != nullptr;
    return true;
}

void RegisterSharedModule(lua_State* L)
{
    static const luaL_Reg functions[] = {{"get", Get}, {"set", Set}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    lua_setglobal(L, "shared");
}

} // namespace qvx::app
