// What the sandbox costs: the host's pattern functions against the stock ones on the
// same calls, and a coroutine generator, whose coroutine is charged at every
// instruction, against the same loop without a coroutine.

#include "viewer/lua/LuaHost.h"

#include <benchmark/benchmark.h>

using namespace qvx::app;

namespace {

const char* const Functions = R"lua(
local text = ("id=4711 value: 3.1415, \"name\" (x) <tag>\t"):rep(20)
function gsub_words() return (text:gsub("(%w+)=(%w+)", "%2=%1")) end
function find_numbers() local n = 0 for a in text:gmatch("%d+%.%d+") do n = n + 1 end return n end
function generator()
  local co = coroutine.wrap(function() for i = 1, 200 do coroutine.yield(i) end end)
  local sum = 0
  for i = 1, 200 do sum = sum + co() end
  return sum
end
function plain_loop()
  local sum = 0
  for i = 1, 200 do sum = sum + i end
  return sum
end
)lua";

// stock: a state with the stock libraries (luaL_openlibs) and no budget.
lua_State* MakeState(bool stock)
{
    LuaSetMaxOps(MaxSetMaxOps);
    lua_State* L = LuaNewState();
    if (stock) {
        luaL_openlibs(L);
    } else if (LuaOpenEditorHost(L) != LUA_OK) {
        lua_close(L);
        return nullptr;
    }
    if (LuaRunText(L, Functions) != LUA_OK) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

void Run(benchmark::State& state, bool stock, const char* function)
{
    lua_State* L = MakeState(stock);
    if (L == nullptr) {
        state.SkipWithError("no state");
        return;
    }
    for (auto _ : state) {
        if (LuaCallGlobal(L, function, 0, 1) != LUA_OK) {
            state.SkipWithError(LuaErrorText(L).c_str());
            break;
        }
        lua_pop(L, 1);
    }
    lua_close(L);
}

void BM_GsubOurs(benchmark::State& state)
{
    Run(state, false, "gsub_words");
}
void BM_GsubStock(benchmark::State& state)
{
    Run(state, true, "gsub_words");
}
void BM_GmatchOurs(benchmark::State& state)
{
    Run(state, false, "find_numbers");
}
void BM_GmatchStock(benchmark::State& state)
{
    Run(state, true, "find_numbers");
}
void BM_CoroutineGenerator(benchmark::State& state)
{
    Run(state, false, "generator");
}
void BM_CoroutineGeneratorStock(benchmark::State& state)
{
    Run(state, true, "generator");
}
void BM_PlainLoop(benchmark::State& state)
{
    Run(state, false, "plain_loop");
}

} // namespace

BENCHMARK(BM_GsubOurs);
BENCHMARK(BM_GsubStock);
BENCHMARK(BM_GmatchOurs);
BENCHMARK(BM_GmatchStock);
BENCHMARK(BM_CoroutineGenerator);
BENCHMARK(BM_CoroutineGeneratorStock);
BENCHMARK(BM_PlainLoop);
BENCHMARK_MAIN();
