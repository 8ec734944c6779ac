/*
 * Publishes two global Lua tables of C functions that read line parameters and record information
 * from a RecordValueSource. OpenTable stores the source's integer id in every closure, and each
 * call finds the source again through that id before it reads anything. A source that is not
 * found, or a value it does not have, reaches the script as nil rather than as an error. The
 * openers without a source argument hand LogInfoValueSource to the ones that take one.
 */
#include "viewer/lua/LuaRecordModules.h"

namespace qvx::app {

namespace {

// Upvalue 1 of every function is the id of its source.
const RecordValueSource* Source(lua_State* L)
{
    int isnum = 0;
    const lua_Integer id = lua_tointegerx(L, lua_upvalueindex(1), &isnum);
    // The upper bound keeps the cast to int below from cutting a larger id down to some other,
    // valid-looking one.
    if (!isnum || id <= 0 || id > 0x7FFFFFFF) {
        return nullptr;
    }
    return RecordValueSource::Find(static_cast<int>(id));
}

// Calls the getter given as a member pointer. The test is on the optional, not on the number, so a
// stored 0 is pushed as 0 and only an absent value becomes nil.
int PushOptional(lua_State* L, std::optional<std::int64_t> (RecordValueSource::*getter)() const)
{
    const RecordValueSource* source = Source(L);
    const std::optional<std::int64_t> value = source != nullptr ? (source->*getter)() : std::nullopt;
    if (value) {
        lua_pushinteger(L, static_cast<lua_Integer>(*value));
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int BitRate(lua_State* L)
{
    return PushOptional(L, &RecordValueSource::BitRate);
}
int DataBits(lua_State* L)
{
    return PushOptional(L, &RecordValueSource::DataBits);
}
int Parity(lua_State* L)
{
    return PushOptional(L, &RecordValueSource::Parity);
}
int Analyzer(lua_State* L)
{
    return PushOptional(L, &RecordValueSource::Analyzer);
}
int BusWiring(lua_State* L)
{
    return PushOptional(L, &RecordValueSource::BusWiring);
}
int StartTime(lua_State* L)
{
    return PushOptional(L, &RecordValueSource::StartTime);
}

// Duration in seconds of n units of unitBits bits each; 0 when the bit rate is 0.
int PushPause(lua_State* L, bool perCharacter)
{
    const RecordValueSource* source = Source(L);
    // lua_isnumber also accepts a string that converts to a number, so "10" works like 10.
    if (source == nullptr || !lua_isnumber(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    const std::optional<std::int64_t> bitRate = source->BitRate();
    if (!bitRate) {
        lua_pushnil(L);
        return 1;
    }
    double bits = 1;
    if (perCharacter) {
        const std::optional<std::int64_t> dataBits = source->DataBits();
        const std::optional<std::int64_t> parity = source->Parity();
        if (!dataBits || !parity) {
            lua_pushnil(L);
            return 1;
        }
        // With 8 data bits and a nonzero parity a unit is 8 + 1 + 2 = 11 bits, so 10 units at bit
        // rate 9600 give 110 / 9600, about 0.0115 seconds.
        bits = static_cast<double>(*dataBits) + (*parity != 0 ? 1 : 0) + 2;
    }
    const lua_Number n = lua_tonumber(L, 1);
    lua_pushnumber(L, *bitRate == 0 ? 0.0 : n * bits / static_cast<double>(*bitRate));
    return 1;
}

int BitPause(lua_State* L)
{
    return PushPause(L, false);
}
int BytePause(lua_State* L)
{
    return PushPause(L, true);
}

// All names are fetched before the first push, so a script gets either eight strings or a single
// nil, never a partial list.
int SignalNames(lua_State* L)
{
    const RecordValueSource* source = Source(L);
    SignalNameText names[8];
    for (int i = 0; i < 8; ++i) {
        if (source == nullptr || !source->SignalName(i, names[i])) {
            lua_pushnil(L);
            return 1;
        }
    }
    luaL_checkstack(L, 8, nullptr);
    for (const SignalNameText& name : names) {
        lua_pushlstring(L, name.bytes, name.length);
    }
    return 8;
}

void OpenTable(lua_State* L, const char* name, const luaL_Reg* functions, int sourceId)
{
    lua_newtable(L);
    for (const luaL_Reg* f = functions; f->name != nullptr; ++f) {
        // lua_pushcclosure pops this id and makes it upvalue 1, which Source reads.
        lua_pushinteger(L, sourceId);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -2, f->name);
    }
    lua_setglobal(L, name);
}

// The null pair ends the loop in OpenTable, so it must stay last.
const luaL_Reg TransmissionFunctions[] = {
    {"baudrate", BitRate},  {"bitrate", BitRate}, {"bitpause", BitPause}, {"bytepause", BytePause},
    {"databits", DataBits}, {"parity", Parity},   {nullptr, nullptr},
};

const luaL_Reg RecordFunctions[] = {
    {"analyzer", Analyzer},   {"buswiring", BusWiring}, {"signalnames", SignalNames},
    {"starttime", StartTime}, {nullptr, nullptr},
};

} // namespace

void LuaOpenTransmission(lua_State* L, const RecordValueSource& source)
{
    OpenTable(L, "transmission", TransmissionFunctions, source.Id());
}

void LuaOpenRecord(lua_State* L, const RecordValueSource& source)
{
    OpenTable(L, "record", RecordFunctions, source.Id());
}

void LuaOpenTransmission(lua_State* L)
{
    LuaOpenTransmission(L, LogInfoValueSource::Instance());
}

void LuaOpenRecord(lua_State* L)
{
    LuaOpenRecord(L, LogInfoValueSource::Instance());
}

} // namespace qvx::app
