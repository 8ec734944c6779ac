#include "viewer/lua/LuaBudget.h"

#include "viewer/lua/LuaHostCall.h"
#include "viewer/lua/LuaState.h"
#include "viewer/lua/LuaStateRecord.h"

#include <atomic>

namespace qvx::app {

const char* const BudgetErrorText = "overrun of allowed executions";

namespace {

std::atomic<int> g_maxOps{DefaultMaxOps};
std::atomic<int> g_maxOpsCeiling{0};

// The main thread's hook fires at most every HookStep instructions and charges what it
// counted; a coroutine's fires at every instruction (LuaBudgetNewThread), because Lua
// cannot tell how far a thread got since its last hook.
constexpr int HookStep = 1000;

// The hook counts the instruction about to run, so allowing n more instructions
// means firing at the (n + 1)-th.
int NextStep(long long remaining)
{
    return remaining + 1 < HookStep ? static_cast<int>(remaining + 1) : HookStep;
}

void BudgetHook(lua_State* L, lua_Debug*);

void Spend(LuaStateRecord& record)
{
    record.spent = true;
    record.remaining = 0;
    // Every further instruction fails at once, so an error caught by the script's own
    // pcall buys it nothing (coroutines fire at every instruction already).
    lua_sethook(record.mainThread, BudgetHook, LUA_MASKCOUNT, 1);
}

void BudgetHook(lua_State* L, lua_Debug*)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr) {
        return;
    }
    const int counted = lua_gethookcount(L);
    if (!record->spent && counted <= record->remaining) {
        record->remaining -= counted;
        if (L == record->mainThread) {
            lua_sethook(L, BudgetHook, LUA_MASKCOUNT, NextStep(record->remaining));
        }
        return;
    }
    Spend(*record);
    LuaRaiseBudgetError(L, 0);
}

void Renew(LuaStateRecord& record)
{
    record.remaining = LuaMaxOps();
    record.spent = false;
    record.limitReached = false;
    lua_sethook(record.mainThread, BudgetHook, LUA_MASKCOUNT, NextStep(record.remaining));
}

} // namespace

void LuaSetMaxOps(int limit)
{
    g_maxOps.store(limit, std::memory_order_relaxed);
}

int LuaMaxOps()
{
    const int limit = g_maxOps.load(std::memory_order_relaxed);
    const int ceiling = g_maxOpsCeiling.load(std::memory_order_relaxed);
    return ceiling > 0 && ceiling < limit ? ceiling : limit;
}

void LuaSetMaxOpsCeiling(int ceiling)
{
    g_maxOpsCeiling.store(ceiling, std::memory_order_relaxed);
}

void LuaInstallBudget(lua_State* L)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr) {
        luaL_error(L, "the Lua state was not made by LuaNewState");
        return;
    }
    record->remaining = LuaMaxOps();
    record->spent = false;
    lua_sethook(record->mainThread, BudgetHook, LUA_MASKCOUNT, NextStep(record->remaining));
}

void LuaBudgetNewThread(lua_State* thread)
{
    lua_sethook(thread, BudgetHook, LUA_MASKCOUNT, 1);
}

int LuaCallWithBudget(lua_State* L, int nargs, int nresults, int msgh)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr) {
        lua_pop(L, nargs + 1);
        lua_pushliteral(L, "the Lua state was not made by LuaNewState");
        return LUA_ERRRUN;
    }
    if (record->depth == 0) {
        Renew(*record);
    }
    // A host function that calls back into Lua while a script runs gets no fresh budget.
    ++record->depth;
    const int status = lua_pcall(L, nargs, nresults, msgh); // catches every error: depth stays right
    --record->depth;
    return LuaExplainMemoryError(L, status);
}

void LuaRenewBudget(lua_State* L)
{
    if (LuaStateRecord* record = LuaRecordOf(L)) {
        Renew(*record);
    }
}

LuaItemCalls::LuaItemCalls(lua_State* L) : record_(LuaRecordOf(L)) {}

void LuaItemCalls::Next(const qvx::common::LogEvent& event) const noexcept
{
    if (record_ == nullptr)
        return;
    Renew(*record_);
    record_->currentEvent = event;
    record_->currentEventShown = true;
}

void LuaItemCalls::NextUnhooked(const qvx::common::LogEvent& event) const noexcept
{
    if (record_ == nullptr)
        return;
    record_->remaining = LuaMaxOps();
    record_->spent = false;
    record_->limitReached = false;
    if (lua_gethook(record_->mainThread) != nullptr)
        lua_sethook(record_->mainThread, nullptr, 0, 0);
    record_->currentEvent = event;
    record_->currentEventShown = true;
}

void LuaItemCalls::Rehook() const noexcept
{
    if (record_ != nullptr && lua_gethook(record_->mainThread) == nullptr)
        Renew(*record_);
}

bool LuaChargeBudget(lua_State* L, long long count)
{
    LuaStateRecord* record = LuaRecordOf(L);
    if (record == nullptr) {
        return false;
    }
    if (count <= 0) {
        return true;
    }
    if (record->spent || count > record->remaining) {
        Spend(*record);
        return false;
    }
    record->remaining -= count;
    return true;
}

int LuaRaiseBudgetError(lua_State* L, int level)
{
    luaL_where(L, level);
    lua_pushstring(L, BudgetErrorText);
    lua_concat(L, 2);
    return lua_error(L);
}

} // namespace qvx::app
