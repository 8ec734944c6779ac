// table.move, insert, remove, concat and sort of the script hosts. They behave as the
// stock functions, but a loop whose length a script can choose freely is paid for from
// the instruction budget before it runs: move always (its range is any pair of
// integers), the others when a metatable decides the length or the elements (a __len
// that claims 2^40 elements). Over plain tables their loops stay within the table's
// real size, so they cost nothing extra.
#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaLibraryParts.h"

#include <climits>

namespace qvx::app {

namespace {

constexpr int Read = 1;
constexpr int Write = 2;
constexpr int Length = 4;

bool HasField(lua_State* L, const char* key, int metatable)
{
    lua_pushstring(L, key);
    const bool found = lua_rawget(L, metatable) != LUA_TNIL;
    lua_pop(L, 1);
    return found;
}

// A table, or an object whose metatable offers what the function needs.
void CheckTable(lua_State* L, int arg, int what)
{
    if (lua_type(L, arg) == LUA_TTABLE) {
        return;
    }
    if (lua_getmetatable(L, arg)) {
        const int mt = lua_gettop(L);
        const bool usable = (!(what & Read) || HasField(L, "__index", mt)) &&
            (!(what & Write) || HasField(L, "__newindex", mt)) && (!(what & Length) || HasField(L, "__len", mt));
        lua_pop(L, 1);
        if (usable) {
            return;
        }
    }
    luaL_checktype(L, arg, LUA_TTABLE); // raises the usual error
}

lua_Integer CheckedLength(lua_State* L, int arg, int what)
{
    CheckTable(L, arg, what | Length);
    return luaL_len(L, arg);
}

bool HasMetatable(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index)) {
        return false;
    }
    lua_pop(L, 1);
    return true;
}

// Counts of elements between two integers, without overflow.
long long Span(lua_Integer from, lua_Integer to)
{
    if (to < from) {
        return 0;
    }
    const lua_Unsigned span = static_cast<lua_Unsigned>(to) - static_cast<lua_Unsigned>(from) + 1u;
    return span > static_cast<lua_Unsigned>(LLONG_MAX) || span == 0 ? LLONG_MAX : static_cast<long long>(span);
}

void Charge(lua_State* L, long long count)
{
    if (!LuaChargeBudget(L, count)) {
        LuaRaiseBudgetError(L);
    }
}

int Move(lua_State* L)
{
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int tt = !lua_isnoneornil(L, 5) ? 5 : 1; // destination table
    CheckTable(L, 1, Read);
    CheckTable(L, tt, Write);
    if (e >= f) {
        luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
        const lua_Integer n = e - f + 1;
        luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        Charge(L, n);
        if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < n; i++) {
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
            }
        } else {
            for (lua_Integer i = n - 1; i >= 0; i--) {
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
            }
        }
    }
    lua_pushvalue(L, tt);
    return 1;
}

int Insert(lua_State* L)
{
    const bool pays = HasMetatable(L, 1);
    const lua_Integer e = CheckedLength(L, 1, Read | Write) + 1; // first empty element
    lua_Integer pos = e;
    switch (lua_gettop(L)) {
        case 2: break;
        case 3: {
            pos = luaL_checkinteger(L, 2);
            luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(e), 2,
                          "position out of bounds");
            if (pays) {
                Charge(L, Span(pos + 1, e));
            }
            for (lua_Integer i = e; i > pos; i--) { // move up the elements from pos on
                lua_geti(L, 1, i - 1);
                lua_seti(L, 1, i);
            }
            break;
        }
        default: return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, pos);
    return 0;
}

int Remove(lua_State* L)
{
    const bool pays = HasMetatable(L, 1);
    const lua_Integer size = CheckedLength(L, 1, Read | Write);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    if (pos != size) {
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 1,
                      "position out of bounds");
    }
    if (pays) {
        Charge(L, Span(pos + 1, size));
    }
    lua_geti(L, 1, pos); // the result
    for (; pos < size; pos++) {
        lua_geti(L, 1, pos + 1);
        lua_seti(L, 1, pos);
    }
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

void AddField(lua_State* L, luaL_Buffer* b, lua_Integer i)
{
    lua_geti(L, 1, i);
    if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
                   static_cast<LUAI_UACINT>(i));
    }
    luaL_addvalue(b);
}

int Concat(lua_State* L)
{
    const bool pays = HasMetatable(L, 1);
    lua_Integer last = CheckedLength(L, 1, Read);
    size_t lsep = 0;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    last = luaL_optinteger(L, 4, last);
    if (pays) {
        Charge(L, Span(i, last));
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; i < last; i++) {
        AddField(L, &b, i);
        luaL_addlstring(&b, sep, lsep);
    }
    if (i == last) {
        AddField(L, &b, i);
    }
    luaL_pushresult(&b);
    return 1;
}

// A plain table is sorted by the stock sort (upvalue 1) in place. Anything with a
// metatable is read once, at the length it claims and paid for, into a plain copy,
// which the stock sort orders and which is then written back.
int Sort(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TTABLE && !HasMetatable(L, 1)) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 0);
        return 0;
    }
    const lua_Integer n = CheckedLength(L, 1, Read | Write);
    if (n > 1) {
        luaL_argcheck(L, n < INT_MAX, 1, "array too big");
        if (!lua_isnoneornil(L, 2)) {
            luaL_checktype(L, 2, LUA_TFUNCTION);
        }
        lua_settop(L, 2);
        Charge(L, 2 * n); // every element read and written once
        lua_createtable(L, static_cast<int>(n), 0);
        for (lua_Integer i = 1; i <= n; i++) {
            lua_geti(L, 1, i);
            lua_rawseti(L, 3, i);
        }
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, 3);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 0);
        for (lua_Integer i = 1; i <= n; i++) {
            lua_rawgeti(L, 3, i);
            lua_seti(L, 1, i);
        }
    }
    return 0;
}

} // namespace

void LuaReplaceTableFunctions(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"concat", Concat}, {"insert", Insert}, {"move", Move}, {"remove", Remove}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
    lua_getfield(L, -1, "sort");
    lua_pushcclosure(L, Sort, 1);
    lua_setfield(L, -2, "sort");
}

} // namespace qvx::app
