// Per-event cost of the trigger tool: one budgeted host call into a small trigger
// function, with the current event set, per iteration.

#include "viewer/lua/LuaHost.h"

#include "libqvxcommon/core/RecordHeader.h"

#include <benchmark/benchmark.h>

using namespace qvx::app;

namespace {

// Run passes a dt of 0.0005, so the condition is never met and the calls return nil. The counter
// seen lives in the state and grows from call to call.
const char* const TriggerScript = R"(
local seen = 0
function trigger(data, dt, dir, changed)
  seen = seen + 1
  if data == 0x7E and dir == 1 and dt > 0.001 then
    return true
  end
  return nil
end
)";

// Reads the byte through the event table instead of the argument; level is reached only when the
// byte is 0x7E, once in 256 events.
const char* const EventScript = R"(
function trigger(data, dt, dir, changed)
  return event.data() == 0x7E and event.level(2) == 1
end
)";

// The header source is declared before the state and outlives it, as the tables opened over it
// require.
void Run(benchmark::State& state, const char* script)
{
    qvx::common::RecordHeader recordHeader;
    HeaderValueSource header(recordHeader);
    lua_State* L = LuaNewState();
    if (LuaOpenTriggerHost(L, header) != LUA_OK || LuaRunText(L, script) != LUA_OK) {
        state.SkipWithError("script did not load");
        lua_close(L);
        return;
    }
    qvx::common::LogEvent event;
    std::uint32_t n = 0;
    std::int64_t triggers = 0;
    for (auto _ : state) {
        // The data byte cycles through 0 to 255, so both outcomes of the script's byte test occur.
        event.SetData(static_cast<std::uint16_t>(n & 0xFF));
        event.SetNumber(n++);
        LuaSetCurrentEvent(L, &event);
        // Pushed in the order of the script's parameters; their number must match the 4 given to
        // LuaCallGlobal.
        lua_pushinteger(L, event.Data());
        lua_pushnumber(L, 0.0005);
        lua_pushinteger(L, event.Type() + 1);
        lua_pushboolean(L, 0);
        if (LuaCallGlobal(L, "trigger", 4, 1) != LUA_OK) {
            state.SkipWithError("trigger failed");
            break;
        }
        triggers += lua_toboolean(L, -1);
        // Without this the result of each iteration would stay on the Lua stack.
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(triggers);
    state.SetItemsProcessed(state.iterations());
    lua_close(L);
}

void BM_TriggerCall(benchmark::State& state)
{
    Run(state, TriggerScript);
}

void BM_TriggerCallReadingEvent(benchmark::State& state)
{
    Run(state, EventScript);
}

} // namespace

BENCHMARK(BM_TriggerCall);
BENCHMARK(BM_TriggerCallReadingEvent);
BENCHMARK_MAIN();
