#include "viewer/lua/LuaBudget.h"

#include <atomic>

namespace qvx::app {

const char* const BudgetErrorText = "overrun of allowed executions";

namespace {

std::atomic<int> g_maxOps{DefaultMaxOps};

// The hook fires at most every HookStep instructions of a thread and then charges the
// state's one counter; a small step keeps coroutines (each has its own hook count)
// close to the shared budget without a hook call per instruction.
constexpr int HookStep = 1000;

struct Budget {
    long long remaining; // instructions still allowed in this host call
    bool spent; // stays set until the next host call
    int depth; // host calls running; a nested one shares the outer budget
};

// Address used as the registry key of the state's budget.
const char BudgetKey = 0;

Budget* FindBudget(lua_State* L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &BudgetKey);
    auto* budget = static_cast<Budget*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return budget;
}

// The hook counts the instruction about to run, so allowing n more instructions
// means firing at the (n + 1)-th.
int NextStep(long long remaining)
{
    return remaining + 1 < HookStep ? static_cast<int>(remaining + 1) : HookStep;
}

void BudgetHook(lua_State* L, lua_Debug*)
{
    Budget* budget = FindBudget(L);
    if (budget == nullptr) {
        return;
    }
    const int counted = lua_gethookcount(L);
    if (!budget->spent) {
        if (counted <= budget->remaining) {
            budget->remaining -= counted;
            lua_sethook(L, BudgetHook, LUA_MASKCOUNT, NextStep(budget->remaining));
            return;
        }
        budget->spent = true;
    }
    // Every further instruction of this thread fails at once, so an error caught by the
    // script's own pcall buys it nothing.
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
    luaL_where(L, 0);
    lua_pushstring(L, BudgetErrorText);
    lua_concat(L, 2);
    lua_error(L);
}

Budget* EnsureBudget(lua_State* L)
{
    Budget* budget = FindBudget(L);
    if (budget == nullptr) {
        budget = static_cast<Budget*>(lua_newuserdata(L, sizeof(Budget)));
        budget->remaining = 0;
        budget->spent = false;
        budget->depth = 0;
        lua_rawsetp(L, LUA_REGISTRYINDEX, &BudgetKey);
    }
    return budget;
}

} // namespace

void LuaSetMaxOps(int limit)
{
    g_maxOps.store(limit, std::memory_order_relaxed);
}

int LuaMaxOps()
{
    return g_maxOps.load(std::memory_order_relaxed);
}

void LuaInstallBudget(lua_State* L)
{
    Budget* budget = EnsureBudget(L);
    budget->remaining = LuaMaxOps();
    budget->spent = false;
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, NextStep(budget->remaining));
}

int LuaCallWithBudget(lua_State* L, int nargs, int nresults, int msgh)
{
    Budget* budget = EnsureBudget(L);
    if (budget->depth == 0) {
        budget->remaining = LuaMaxOps();
        budget->spent = false;
        lua_sethook(L, BudgetHook, LUA_MASKCOUNT, NextStep(budget->remaining));
    }
    // A host function that calls back into Lua while a script runs gets no fresh budget.
    ++budget->depth;
    const int status = lua_pcall(L, nargs, nresults, msgh); // catches every error: depth stays right
    --budget->depth;
    return status;
}

int LuaLoadText(lua_State* L, const std::string& text, const char* chunkname)
{
    return luaL_loadbufferx(L, text.data(), text.size(), chunkname != nullptr ? chunkname : text.c_str(), "t");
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
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    const int type = lua_rawget(L, -2);
    lua_remove(L, -2);
    return type;
}

void LuaSetGlobalRaw(lua_State* L, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    lua_rotate(L, -3, -1); // globals, name, value
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int LuaCallGlobal(lua_State* L, const char* name, int nargs, int nresults)
{
    LuaGetGlobalRaw(L, name);
    lua_insert(L, -(nargs + 1));
    return LuaCallWithBudget(L, nargs, nresults);
}

std::string LuaErrorText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return std::string(text, length);
        }
        case LUA_TNUMBER: {
            lua_pushvalue(L, index);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            std::string result(text, length);
            lua_pop(L, 1);
            return result;
        }
        case LUA_TNONE: return "no error message";
        default: return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
    }
}

} // namespace qvx::app
