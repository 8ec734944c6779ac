/*
 * Builds the global table checksum, whose functions turn bytes from Lua into an integer and give
 * nil when no bytes can be read. The named checksums share one template that takes argument 1; the
 * generic CRC-16 takes its parameters and data from the fields of a table. Both work on a view
 * into a value on the Lua stack, so that value has to stay there until the result is computed.
 */
#include "viewer/lua/LuaChecksum.h"

#include "viewer/lua/Checksum.h"

namespace qvx::app {

namespace {

bool BytesAt(lua_State* L, int index, std::string_view& out)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    size_t length = 0;
    // A number is turned into its text in place, so the stack slot then holds the string that the
    // view points into.
    const char* bytes = lua_tolstring(L, index, &length);
    out = std::string_view(bytes, length);
    return true;
}

template <class Result, Result (*Function)(std::string_view)>
int Named(lua_State* L)
{
    std::string_view data;
    if (!BytesAt(L, 1, data)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, Function(data));
    return 1;
}

// Table field name (table at index 1): its low 16 bits when it holds a Lua integer.
void IntegerField(lua_State* L, const char* name, std::uint16_t& value)
{
    lua_getfield(L, 1, name);
    if (lua_isinteger(L, -1)) {
        // Higher bits are dropped: 0x18005 gives 0x8005, and -1 gives 0xFFFF. A float or a missing
        // field leaves the default of the parameters.
        value = static_cast<std::uint16_t>(lua_tointeger(L, -1) & 0xFFFF);
    }
    lua_pop(L, 1);
}

void BooleanField(lua_State* L, const char* name, bool& value)
{
    lua_getfield(L, 1, name);
    if (lua_type(L, -1) == LUA_TBOOLEAN) {
        value = lua_toboolean(L, -1) != 0;
    }
    lua_pop(L, 1);
}

int Generic(lua_State* L)
{
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    // Drops extra arguments, so that the data field lands at index 2.
    lua_settop(L, 1);
    Crc16Parameters p;
    IntegerField(L, "poly", p.poly);
    IntegerField(L, "xorIn", p.xorIn);
    IntegerField(L, "xorOut", p.xorOut);
    BooleanField(L, "reflectIn", p.reflectIn);
    BooleanField(L, "reflectOut", p.reflectOut);
    lua_getfield(L, 1, "data"); // stays at index 2 while its bytes are used
    std::string_view data;
    if (!BytesAt(L, 2, data)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, Crc16Generic(data, p));
    return 1;
}

} // namespace

void LuaOpenChecksum(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"crc16", Generic},
        {"crc16_modbus", Named<std::uint16_t, Crc16Modbus>},
        {"crc16_df1", Named<std::uint16_t, Crc16Df1>},
        {"crc16_ccitt_kermit", Named<std::uint16_t, Crc16Kermit>},
        {"crc16_dnp3", Named<std::uint16_t, Crc16Dnp3>},
        {"crc16_bacnet", Named<std::uint16_t, Crc16Bacnet>},
        {"crc8_bacnet", Named<std::uint8_t, Crc8Bacnet>},
        {"lrc", Named<std::uint8_t, Lrc>},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, "checksum");
}

} // namespace qvx::app
