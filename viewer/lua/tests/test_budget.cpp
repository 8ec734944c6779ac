// The instruction budget: one counter per host call, shared by everything the call runs.

#include "viewer/lua/LuaHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvx::app;

namespace {

class Budget : public ::testing::Test {
protected:
    void SetUp() override
    {
        LuaSetMaxOps(DefaultMaxOps);
        L_ = LuaNewState();
        ASSERT_EQ(LuaOpenEditorHost(L_), LUA_OK);
    }
    void TearDown() override
    {
        lua_close(L_);
        LuaSetMaxOps(DefaultMaxOps);
    }

    // Runs a chunk; "" on success, else the error text.
    std::string Run(const std::string& text, const char* name = "=test")
    {
        const int status = LuaRunText(L_, text, 0, name);
        std::string error = status == LUA_OK ? "" : LuaErrorText(L_);
        lua_settop(L_, 0);
        return error;
    }

    static bool IsBudgetError(const std::string& error)
    {
        const std::string tail = BudgetErrorText;
        return error.size() >= tail.size() && error.compare(error.size() - tail.size(), tail.size(), tail) == 0;
    }

    lua_State* L_ = nullptr;
};

TEST_F(Budget, ChunkWithinAndBeyondTheDefaultLimit)
{
    EXPECT_EQ(Run("for i = 1, 4000 do end"), "");
    const std::string error = Run("local x = 0\nfor i = 1, 20000 do x = x + 1 end");
    EXPECT_TRUE(IsBudgetError(error)) << error;
    EXPECT_EQ(error.rfind("test:2: ", 0), 0u) << "position of the running function: " << error;
}

TEST_F(Budget, RaisedLimitHoldsForLaterRunsAndStates)
{
    const std::string loop = "for i = 1, 50000 do end";
    EXPECT_TRUE(IsBudgetError(Run(loop)));
    LuaSetMaxOps(MaxSetMaxOps);
    EXPECT_EQ(Run(loop), "");
    lua_State* other = LuaNewState();
    ASSERT_EQ(LuaOpenEditorHost(other), LUA_OK);
    EXPECT_EQ(LuaRunText(other, loop), LUA_OK);
    lua_close(other);
}

TEST_F(Budget, ConfigSetmaxopRaisesTheLimitOfLaterCalls)
{
    lua_State* view = LuaNewState();
    ASSERT_EQ(LuaOpenDataViewHost(view, DataViewModules([](lua_State*) {}, [](lua_State*) {})), LUA_OK);
    ASSERT_EQ(LuaRunText(view, "config.setmaxop(1000000)"), LUA_OK);
    EXPECT_EQ(LuaMaxOps(), 1000000);
    EXPECT_EQ(LuaRunText(view, "for i = 1, 500000 do end"), LUA_OK);
    lua_close(view);
}

TEST_F(Budget, EveryHostCallStartsWithAFullBudget)
{
    ASSERT_EQ(Run("function work() for i = 1, 7000 do end return 1 end for i = 1, 2500 do end"), "");
    for (int call = 0; call < 5; ++call) {
        ASSERT_EQ(LuaCallGlobal(L_, "work", 0, 1), LUA_OK) << LuaErrorText(L_);
        lua_pop(L_, 1);
    }
}

// Nested protected calls, callbacks and coroutines draw on the one counter of the call;
// each case would run if every entry from C got a fresh budget.
TEST_F(Budget, OneCounterForEverythingACallRuns)
{
    const char* cases[] = {
        "while true do pcall(function() end) end",
        "while true do pcall(error, 'x') end",
        "for k = 1, 10 do pcall(function() for i = 1, 3000 do end end) end",
        "for k = 1, 10 do coroutine.wrap(function() for i = 1, 3000 do end end)() end",
        "local co = coroutine.wrap(function() while true do coroutine.yield() end end)\n"
        "while true do co() end",
        "local t = {} for i = 1, 3000 do t[i] = -i end\n"
        "table.sort(t, function(a, b) for i = 1, 3 do end return a < b end)",
        "local t = setmetatable({}, {__index = function(t, k) for i = 1, 500 do end return k end})\n"
        "for i = 1, 100 do local _ = t[i] end",
        "for i = 1, 20 do string.gsub('abcdefghij', '.', function(c) for k = 1, 100 do end end) end",
        "while true do xpcall(function() error('x') end, function(m) return m end) end",
    };
    for (const char* text : cases) {
        const std::string error = Run(text);
        EXPECT_TRUE(IsBudgetError(error)) << text << " -> " << error;
    }
}

// A host function that calls back into the script while it runs (a callback through
// LuaCallWithBudget) shares the running call's budget.
int CallBack(lua_State* L)
{
    lua_settop(L, 1);
    const int status = LuaCallWithBudget(L, 0, 0);
    if (status != LUA_OK) {
        return lua_error(L);
    }
    return 0;
}

TEST_F(Budget, NestedHostCallsShareTheBudget)
{
    lua_register(L_, "callback", CallBack);
    EXPECT_EQ(Run("callback(function() for i = 1, 3000 do end end)"), "");
    const std::string error = Run("for k = 1, 10 do callback(function() for i = 1, 3000 do end end) end");
    EXPECT_TRUE(IsBudgetError(error)) << error;
    EXPECT_TRUE(IsBudgetError(Run("while true do pcall(callback, function() end) end")));
    EXPECT_EQ(Run("callback(function() end)"), "") << "the next host call is fresh";
}

TEST_F(Budget, SpentBudgetStaysSpentAfterTheScriptCatchesTheError)
{
    const std::string error = Run("caught = pcall(function() while true do end end)\nafter = true");
    EXPECT_TRUE(IsBudgetError(error)) << error;
    LuaGetGlobalRaw(L_, "after");
    EXPECT_TRUE(lua_isnil(L_, -1));
    lua_pop(L_, 1);
    // The next host call is fresh again.
    EXPECT_EQ(Run("after = true"), "");
}

TEST_F(Budget, TheHookCannotBeRemoved)
{
    const std::string error = Run("pcall(debug.sethook)\npcall(debug.sethook, print, 'l')\nwhile true do end");
    EXPECT_TRUE(IsBudgetError(error)) << error;
    EXPECT_NE(Run("debug.sethook()").find("budget"), std::string::npos);
}

TEST_F(Budget, BinaryChunksAreRefused)
{
    const std::string binary("\x1bLuaS\0\x19\x93\r\n\x1a\n", 12);
    EXPECT_NE(LuaLoadText(L_, binary, "=bin"), LUA_OK);
    EXPECT_NE(LuaErrorText(L_).find("binary"), std::string::npos) << LuaErrorText(L_);
    lua_settop(L_, 0);
}

// Host access to globals works whatever metatable a script gives _G.
TEST_F(Budget, HostGlobalsIgnoreScriptMetatables)
{
    ASSERT_EQ(Run("function trigger(x) return x + 1 end\n"
                  "setmetatable(_G, {__index = function() error('index') end,"
                  " __newindex = function() error('newindex') end})"),
              "");
    qvx::common::LogEvent event;
    LuaSetCurrentEvent(L_, &event);
    LuaSetCurrentEvent(L_, nullptr);
    lua_pushinteger(L_, 41);
    ASSERT_EQ(LuaCallGlobal(L_, "trigger", 1, 1), LUA_OK) << LuaErrorText(L_);
    EXPECT_EQ(lua_tointeger(L_, -1), 42);
    lua_pop(L_, 1);
    EXPECT_NE(LuaCallGlobal(L_, "missing", 0, 1), LUA_OK);
    lua_pop(L_, 1);
}

// The hosts need the state's own record (budget, memory limit, current event): a state
// from luaL_newstate is refused, with a message that says why.
TEST(HostState, OpenersRefuseAStateNotMadeByLuaNewState)
{
    lua_State* L = luaL_newstate();
    EXPECT_NE(LuaOpenEditorHost(L), LUA_OK);
    EXPECT_NE(LuaErrorText(L).find("LuaNewState"), std::string::npos) << LuaErrorText(L);
    lua_settop(L, 0);
    qvx::common::LogEvent event;
    EXPECT_FALSE(LuaSetCurrentEvent(L, &event));
    lua_close(L);
}

TEST(HostState, MemoryLimitOfTheState)
{
    const std::size_t limit = std::size_t{8} << 20;
    lua_State* L = LuaNewState(limit);
    ASSERT_EQ(LuaOpenEditorHost(L), LUA_OK);
    EXPECT_GT(LuaMemoryInUse(L), 0u);
    EXPECT_EQ(LuaRunText(L, "keep = ('x'):rep(2 << 20)"), LUA_OK) << LuaErrorText(L);
    ASSERT_NE(LuaRunText(L, "local more = keep:rep(3)"), LUA_OK);
    EXPECT_NE(LuaErrorText(L).find(MemoryLimitNote), std::string::npos) << LuaErrorText(L);
    lua_settop(L, 0);
    EXPECT_LE(LuaMemoryInUse(L), limit);
    EXPECT_EQ(LuaRunText(L, "keep = nil collectgarbage() local again = ('x'):rep(3 << 20)"), LUA_OK) << LuaErrorText(L);
    lua_close(L);
}

// What a script with a way into the registry did to the old budget: every entry under a
// light userdata key removed, or replaced by a pointer into read-only memory. The budget
// is not there, so it still stops the script.
TEST_F(Budget, TheBudgetIsOutsideTheRegistry)
{
    static const char readOnly[64] = "not a budget";
    for (bool replace : {false, true}) {
        lua_pushnil(L_);
        while (lua_next(L_, LUA_REGISTRYINDEX) != 0) {
            lua_pop(L_, 1);
            if (lua_type(L_, -1) == LUA_TLIGHTUSERDATA) {
                lua_pushvalue(L_, -1);
                if (replace) {
                    lua_pushlightuserdata(L_, const_cast<char*>(readOnly));
                } else {
                    lua_pushnil(L_);
                }
                lua_rawset(L_, LUA_REGISTRYINDEX);
            }
        }
        EXPECT_TRUE(IsBudgetError(Run("while true do end"))) << (replace ? "replaced" : "removed");
    }
}

// A script that filled its memory to the last byte and keeps it: the host's own work
// (globals, the current event, a large argument, calls) still runs, and the script can
// let go.
int PushLargeArgument(lua_State* L, void*)
{
    const std::string text(std::size_t{1} << 20, 'y');
    lua_pushlstring(L, text.data(), text.size());
    lua_setglobal(L, "argument");
    return 0;
}

TEST(HostState, AFullStateStillTakesTheHostsWork)
{
    LuaSetMaxOps(DefaultMaxOps);
    lua_State* L = LuaNewState(std::size_t{16} << 20);
    ASSERT_EQ(LuaOpenEditorHost(L), LUA_OK);
    ASSERT_NE(LuaRunText(L,
                         "function release() hoard = nil collectgarbage() end\n"
                         "hoard = {}\n"
                         "local size = 1 << 22\n"
                         "while size > 0 do\n"
                         "  local ok, s = pcall(string.rep, 'x', size)\n"
                         "  if ok then hoard[#hoard + 1] = s else size = size // 2 end\n"
                         "end\n"
                         "error('full')"),
              LUA_OK);
    lua_settop(L, 0);
    EXPECT_EQ(LuaGetGlobalRaw(L, "a_name_no_script_ever_used"), LUA_TNIL);
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
    EXPECT_TRUE(LuaSetGlobalRaw(L, "another_new_name"));
    qvx::common::LogEvent event;
    EXPECT_TRUE(LuaSetCurrentEvent(L, &event));
    EXPECT_EQ(LuaRunProtected(L, PushLargeArgument, nullptr, 0, 0), LUA_OK) << LuaErrorText(L);
    ASSERT_EQ(LuaCallGlobal(L, "release", 0, 0), LUA_OK) << LuaErrorText(L);
    ASSERT_EQ(LuaRunText(L, "return another_new_name and #argument", 1), LUA_OK) << LuaErrorText(L);
    EXPECT_EQ(lua_tointeger(L, -1), 1 << 20);
    lua_close(L);
}

TEST(ErrorText, AnyErrorValue)
{
    lua_State* L = LuaNewState();
    lua_pushstring(L, "plain");
    EXPECT_EQ(LuaErrorText(L), "plain");
    lua_pushinteger(L, 12);
    EXPECT_EQ(LuaErrorText(L), "12");
    EXPECT_TRUE(lua_isinteger(L, -1)) << "the value itself is not converted";
    lua_pushnumber(L, 2.0);
    EXPECT_EQ(LuaErrorText(L), "2.0");
    lua_pushnumber(L, 0.25);
    EXPECT_EQ(LuaErrorText(L), "0.25");
    lua_newtable(L);
    EXPECT_EQ(LuaErrorText(L), "(error object is a table value)");
    lua_close(L);
}

} // namespace

// The ceilings a fuzz target sets: they hold whatever limit the host or a script asks
// for, and without them (0) the asked limits hold.
TEST(HostState, CeilingsHoldTheLimitsDown)
{
    struct Case {
        std::size_t memoryCeiling;
        int opsCeiling;
        bool bigStringFits;
        bool longLoopRuns;
    };
    for (const Case c : {Case{0, 0, true, true}, Case{std::size_t{1} << 20, 0, false, true},
                         Case{0, 20000, true, false}, Case{std::size_t{1} << 20, 20000, false, false}}) {
        LuaSetMemoryCeiling(c.memoryCeiling);
        LuaSetMaxOpsCeiling(c.opsCeiling);
        lua_State* L = LuaNewState(std::size_t{64} << 20);
        ASSERT_EQ(LuaOpenDataViewHost(L, DataViewModules([](lua_State*) {}, [](lua_State*) {})), LUA_OK);
        ASSERT_EQ(LuaRunText(L, "config.setmaxop(1000000)"), LUA_OK) << LuaErrorText(L);
        EXPECT_EQ(LuaRunText(L, "local s = ('x'):rep(4 << 20)") == LUA_OK, c.bigStringFits)
            << c.memoryCeiling << ": " << LuaErrorText(L);
        lua_settop(L, 0);
        EXPECT_EQ(LuaRunText(L, "for i = 1, 500000 do end") == LUA_OK, c.longLoopRuns)
            << c.opsCeiling << ": " << LuaErrorText(L);
        lua_close(L);
        LuaSetMemoryCeiling(0);
        LuaSetMaxOpsCeiling(0);
        LuaSetMaxOps(DefaultMaxOps);
    }
}
