/*
 * Lets Lua scripts read the bytes of a view and request cell colours through a global table named
 * data. LuaOpenDataModule registers the functions and the datum metatable, and
 * SetDataScriptContext supplies the record and the colour map they work on. Each call of data.at
 * or data.cursorcolours fetches that context again and does nothing useful without it: the first
 * returns nil, the second returns no values. A byte lookup runs through FindViewByte, whose result
 * is copied into a userdata and also kept in the context as the start of the next search.
 */
#include "views/data/script/DataModule.h"

#include "libqvxcommon/core/LogInfo.h"
#include "viewer/frame/core/EventNavigator.h"
#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaHostPointer.h"
#include "views/data/core/ViewBytes.h"

#include <cmath>
#include <limits>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

namespace {

const LuaHostPointerKey kContextKey{"data view script context"};
constexpr const char* kDatumType = "qvx_dump.datum";

const DataScriptContext* Context(lua_State* L)
{
    return LuaHostPointerTo<DataScriptContext>(L, kContextKey);
}

LogEvent& CheckDatum(lua_State* L)
{
    // luaL_checkudata raises a Lua error for a value with another metatable, so the cast only sees
    // blocks made by PushDatum.
    return *static_cast<LogEvent*>(luaL_checkudata(L, 1, kDatumType));
}

int DatumDir(lua_State* L)
{
    lua_pushinteger(L, CheckDatum(L).Type() + 1);
    return 1;
}

int DatumVal(lua_State* L)
{
    lua_pushinteger(L, CheckDatum(L).Data());
    return 1;
}

int DatumTime(lua_State* L)
{
    // Divides by 1e9, so a timestamp of 1500000000 reads as 1.5 in the script.
    lua_pushnumber(L, static_cast<lua_Number>(CheckDatum(L).Timestamp()) / 1e9);
    return 1;
}

// The datum holds its own copy of the event inside the userdata: two datum objects of
// one event are independent, and no finalizer is needed.
void PushDatum(lua_State* L, const LogEvent& event)
{
    auto* copy = static_cast<LogEvent*>(lua_newuserdata(L, sizeof(LogEvent)));
    *copy = event;
    luaL_setmetatable(L, kDatumType);
}

int DataAt(lua_State* L)
{
    int isNumber = 0;
    const lua_Integer number = lua_tointegerx(L, 1, &isNumber);
    const DataScriptContext* context = Context(L);
    if (!isNumber || context == nullptr || context->events == nullptr || context->info == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    const std::optional<LogEvent> byte = FindViewByte(*context->events, *context->info, context->view,
                                                      static_cast<long long>(number), context->lastFound);
    if (byte) {
        // lastFound is mutable, so it can be updated through the const context; a failed lookup
        // leaves the previous hint in place.
        context->lastFound = *byte;
        PushDatum(L, *byte);
    } else
        lua_pushnil(L);
    return 1;
}

// A number as an int key or colour; false when it has none (NaN, out of range).
bool ToInt(lua_State* L, int index, int& out)
{
    int isInteger = 0;
    const lua_Integer integer = lua_tointegerx(L, index, &isInteger);
    if (isInteger) {
        if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(integer);
        return true;
    }
    // Rounds toward minus infinity: a -0.5 that reaches this line becomes -1, not 0.
    const double number = std::floor(static_cast<double>(lua_tonumber(L, index)));
    // The negated form also rejects NaN, for which both comparisons are false.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(number);
    return true;
}

// Turns an exception from the map into a result, so none travels through Lua's C frames; the
// caller raises the Lua error instead.
bool StoreTag(ColourTags* tags, int key, int colour) noexcept
{
    try {
        (*tags)[key] = colour;
        return true;
    } catch (...) {
        return false;
    }
}

int DataCursorColours(lua_State* L)
{
    // The table is taken from the last argument; earlier arguments are ignored.
    const int top = lua_gettop(L);
    const DataScriptContext* context = Context(L);
    if (top == 0 || !lua_istable(L, top) || context == nullptr || context->colourTags == nullptr)
        return 0;
    lua_pushnil(L);
    while (lua_next(L, top) != 0) {
        // Each pair costs an instruction, so a huge table cannot outrun the budget.
        if (!LuaChargeBudget(L, 1))
            return LuaRaiseBudgetError(L);
        int key = 0;
        int colour = 0;
        // Testing the types first leaves out numeric strings, which ToInt would convert.
        // Unsuitable pairs are skipped, and only a failed store stops the script. Keys 1 and 1.5
        // both end as 1, so the pair visited later wins.
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER && ToInt(L, -2, key) &&
            ToInt(L, -1, colour) && !StoreTag(context->colourTags, key, colour))
            return luaL_error(L, "not enough memory for the colour requests");
        // Drops the value but keeps the key, which lua_next needs to find the following pair.
        lua_pop(L, 1);
    }
    return 0;
}

const luaL_Reg kDatumMethods[] = {{"dir", DatumDir}, {"val", DatumVal}, {"time", DatumTime}, {nullptr, nullptr}};
const luaL_Reg kDataFunctions[] = {{"at", DataAt}, {"cursorcolours", DataCursorColours}, {nullptr, nullptr}};

} // namespace

bool SetDataScriptContext(lua_State* L, const DataScriptContext* context)
{
    // Scripts work on this very object, so it must outlive every call made while it is set.
    return LuaSetHostPointer(L, kContextKey, context);
}

void LuaOpenDataModule(lua_State* L)
{
    luaL_newmetatable(L, kDatumType);
    luaL_setfuncs(L, kDatumMethods, 0);
    // The metatable is its own __index, so d:val() finds the methods in it; the copy is needed
    // because lua_setfield pops the value it stores.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    luaL_newlib(L, kDataFunctions);
    lua_setglobal(L, "data");
}

std::optional<LogEvent> FindViewByte(EventArray& events, const qvx::common::LogInfo& info, int view, long long number,
                                     const LogEvent& near) noexcept
{
    if (view < 0 || view > 2 || number < 0)
        return std::nullopt;
    try {
        const std::uint32_t count = ViewByteCount(info, events.Count(), view);
        // Compares in the wide type before narrowing: 4294967296 would otherwise wrap to 0 and
        // match the first byte. A count of 0 rejects every number.
        if (static_cast<unsigned long long>(number) >= count)
            return std::nullopt;
        const auto wanted = static_cast<std::uint32_t>(number);
        EventNavigator navigator(&events, view, &info);
        // Only an event this array still holds: another record's event could match the
        // number and would be given back as it is.
        if (near.IsValid() && near.Number() < events.Count() && *events.At(near.Number()) == near)
            navigator.SetCurrent(near);
        const LogEvent found = navigator.FindByNumberNear(wanted, view);
        // A search may end on a neighbour: only the byte itself counts.
        if (!IsViewByte(found, view) || ViewBytesBefore(found, view) != wanted)
            return std::nullopt;
        return found;
    } catch (...) {
        // The function is noexcept, so a failure while reading the array becomes the same empty
        // result as a byte not found.
        return std::nullopt;
    }
}

} // namespace qvx::app::dataview
