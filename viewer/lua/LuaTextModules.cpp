/*
 * Lets scripts turn bytes into digit text and back. The conversions work with explicit lengths, so
 * zero bytes count like any others, and they collect their result in a luaL_Buffer. Encoding and
 * dumping share one digit table, while decoding reads digit pairs until one fails. The setup
 * functions place the conversions in Lua globals, so the string library must be open before its
 * dump entry can be replaced.
 */
#include "viewer/lua/LuaTextModules.h"

#include "libqvxcommon/core/NumberText.h"
#include "viewer/lua/LuaNumbers.h"

namespace qvx::app {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

bool IsStringOrNumber(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// Without a usable argument both functions hand back their last argument unchanged
// (nil when there is none).
int ReturnLastArgument(lua_State* L)
{
    if (lua_gettop(L) == 0) {
        lua_pushnil(L);
    }
    return 1;
}

int Encode(lua_State* L)
{
    if (!IsStringOrNumber(L, 1)) {
        return ReturnLastArgument(L);
    }
    size_t length = 0;
    // A number is converted to a string in its stack slot first, so the integer 12 is encoded as
    // the text "12" and gives "3132".
    const auto* bytes = reinterpret_cast<const unsigned char*>(lua_tolstring(L, 1, &length));
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < length; ++i) {
        luaL_addchar(&b, HexDigits[bytes[i] >> 4]);
        luaL_addchar(&b, HexDigits[bytes[i] & 0x0F]);
    }
    luaL_pushresult(&b);
    return 1;
}

int Decode(lua_State* L)
{
    if (!IsStringOrNumber(L, 1)) {
        return ReturnLastArgument(L);
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // Testing i + 1 keeps the pair inside the text and cannot wrap for length 0. An odd last digit
    // is dropped: "4A4" yields the single byte 0x4A.
    for (size_t i = 0; i + 1 < length; i += 2) {
        const int high = qvx::common::HexDigitValue(text[i]);
        const int low = qvx::common::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            // The bytes decoded so far are still returned: "41zz42" gives "A".
            break;
        }
        luaL_addchar(&b, static_cast<char>(high << 4 | low));
    }
    luaL_pushresult(&b);
    return 1;
}

} // namespace

int LuaHexDump(lua_State* L)
{
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &length));
    int base = 16;
    // Only a real number selects the base: the string "10" leaves it at 16, and so does a number
    // such as 2.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        base = lua_isinteger(L, 2) ? (lua_tointeger(L, 2) == 10 ? 10 : 16)
                                   : (TruncateInRange(lua_tonumber(L, 2), -1000, 1000, 16) == 10 ? 10 : 16);
    }
    size_t sepLength = 1;
    const char* sep = " ";
    if (IsStringOrNumber(L, 3)) {
        sep = lua_tolstring(L, 3, &sepLength);
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < length; ++i) {
        if (i > 0) {
            luaL_addlstring(&b, sep, sepLength);
        }
        const unsigned value = bytes[i];
        if (base == 10) {
            // Leading zeros keep every byte three digits wide: 7 becomes "007".
            luaL_addchar(&b, static_cast<char>('0' + value / 100));
            luaL_addchar(&b, static_cast<char>('0' + value / 10 % 10));
            luaL_addchar(&b, static_cast<char>('0' + value % 10));
        } else {
            luaL_addchar(&b, HexDigits[value >> 4]);
            luaL_addchar(&b, HexDigits[value & 0x0F]);
        }
    }
    luaL_pushresult(&b);
    return 1;
}

void LuaReplaceStringDump(lua_State* L)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, LuaHexDump);
        lua_setfield(L, -2, "dump");
    }
    // Pops whatever lua_getglobal pushed, table or not, so the stack stays balanced.
    lua_pop(L, 1);
}

void LuaOpenBase16(lua_State* L)
{
    static const luaL_Reg functions[] = {{"decode", Decode}, {"encode", Encode}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    lua_setglobal(L, "base16");
}

} // namespace qvx::app
