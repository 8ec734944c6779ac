/*
 * Defines the keys that tell the host pointers of a Lua state apart, and the helpers that turn Lua
 * values into C++ ones. The field readers fetch a table entry through the stack and check its type
 * without converting it. EntryIndex maps script indexes onto C++ positions.
 */
#include "views/protocol/core/ProtocolPointers.h"

#include "viewer/lua/LuaNumbers.h"

#include <cmath>
#include <cstdint>

namespace qvx::protocol {

namespace pointers {

const qvx::app::LuaHostPointerKey kCurrent{"current telegram"};
const qvx::app::LuaHostPointerKey kPrevious{"previous telegram"};
const qvx::app::LuaHostPointerKey kSequences{"data sequences"};
const qvx::app::LuaHostPointerKey kEvents{"event array"};
const qvx::app::LuaHostPointerKey kBoxes{"box list"};
const qvx::app::LuaHostPointerKey kSettings{"box settings"};
const qvx::app::LuaHostPointerKey kLineCounts{"line change counts"};

} // namespace pointers

std::string& ScratchText()
{
    thread_local std::string text;
    return text;
}

long long FieldInteger(lua_State* L, int index, const char* name, long long fallback, bool* present)
{
    lua_getfield(L, index, name);
    long long value = fallback;
    const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
    // The type test means the text "5" gives the fallback. Integers pass unchanged, while floats
    // must go through TruncateInRange, since casting an out-of-range double is undefined.
    if (isNumber) {
        value = lua_isinteger(L, -1)
            ? static_cast<long long>(lua_tointeger(L, -1))
            : qvx::app::TruncateInRange(lua_tonumber(L, -1), INT64_MIN / 2, INT64_MAX / 2, fallback);
    }
    if (present != nullptr) {
        *present = isNumber;
    }
    lua_pop(L, 1);
    return value;
}

// A found text leaves its value on the stack, so a negative index shifts by one after each
// success.
const char* FieldText(lua_State* L, int index, const char* name, std::size_t& length)
{
    length = 0;
    lua_getfield(L, index, name);
    const char* text = nullptr;
    if (lua_type(L, -1) == LUA_TSTRING) {
        text = lua_tolstring(L, -1, &length);
    }
    // The text stays alive: the table holds it (a metamethod's result may not, so it
    // is kept below the table's index until the caller's function returns).
    if (text == nullptr) {
        lua_pop(L, 1);
    }
    return text;
}

bool EntryIndex(lua_State* L, int arg, std::size_t size, std::size_t& index)
{
    int isnum = 0;
    const lua_Integer i = lua_tointegerx(L, arg, &isnum);
    if (!isnum || i == 0) {
        return false;
    }
    const long long n = static_cast<long long>(size);
    // With size 3, index 1 gives 0, -1 gives 2 and -3 gives 0; 4 and -4 are refused, as is 0
    // above.
    const long long zeroBased = i > 0 ? static_cast<long long>(i) - 1 : n + static_cast<long long>(i);
    if (i > n || zeroBased < 0 || zeroBased >= n) {
        return false;
    }
    index = static_cast<std::size_t>(zeroBased);
    return true;
}

} // namespace qvx::protocol
