// coroutine.create and coroutine.wrap of the script hosts: the same functions, but every
// new coroutine is charged for each instruction it runs (LuaBudgetNewThread).
#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaLibraryParts.h"

namespace qvx::app {

namespace {

lua_State* NewCoroutine(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    LuaBudgetNewThread(co);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    return co;
}

int Create(lua_State* L)
{
    NewCoroutine(L);
    return 1;
}

// Resumes co with the narg values on top of L: the count of results moved to L, or -1
// with the error value on top of L.
int Resume(lua_State* L, lua_State* co, int narg)
{
    if (!lua_checkstack(co, narg)) {
        lua_pushliteral(L, "too many arguments to resume");
        return -1;
    }
    if (lua_status(co) == LUA_OK && lua_gettop(co) == 0) {
        lua_pushliteral(L, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(L, co, narg);
    const int status = lua_resume(co, L, narg);
    if (status == LUA_OK || status == LUA_YIELD) {
        const int nres = lua_gettop(co);
        if (!lua_checkstack(L, nres + 1)) {
            lua_pop(co, nres);
            lua_pushliteral(L, "too many results to resume");
            return -1;
        }
        lua_xmove(co, L, nres);
        return nres;
    }
    lua_xmove(co, L, 1);
    return -1;
}

int Wrapped(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int r = Resume(L, co, lua_gettop(L));
    if (r < 0) {
        if (lua_type(L, -1) == LUA_TSTRING) { // add the position of the caller
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        return lua_error(L);
    }
    return r;
}

int Wrap(lua_State* L)
{
    NewCoroutine(L);
    lua_pushcclosure(L, Wrapped, 1);
    return 1;
}

} // namespace

void LuaReplaceCoroutineFunctions(lua_State* L)
{
    lua_pushcfunction(L, Create);
    lua_setfield(L, -2, "create");
    lua_pushcfunction(L, Wrap);
    lua_setfield(L, -2, "wrap");
}

} // namespace qvx::app
