#include "viewer/lua/LuaDebugOutput.h"

#include "viewer/lua/LuaPrintLine.h"

#include <atomic>
#include <cstdio>

namespace qvx::app {

namespace {

std::atomic<LuaDebugSink*> debugSink{nullptr};
std::atomic<bool> debugSuspended{false};

// The sink is C++ and may throw: no exception may cross the Lua call frames (Lua is
// the C build and unwinds with longjmp), and no C++ object lives across a Lua call here.
template <class Work>
void ToSink(Work work) noexcept
{
    LuaDebugSink* sink = debugSink.load(std::memory_order_acquire);
    if (sink == nullptr)
        return;
    try {
        work(*sink);
    } catch (...) {
    }
}

int Print(lua_State* L)
{
    if (debugSuspended.load(std::memory_order_relaxed))
        return 0;
    PushPrintLine(L, PrintZeroBytes::Keep);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const std::string_view joined(text, length);
    ToSink([joined](LuaDebugSink& sink) { sink.Print(joined); });
    return 0;
}

int Clear(lua_State*)
{
    ToSink([](LuaDebugSink& sink) { sink.Clear(); });
    return 0;
}

int Suspend(lua_State*)
{
    debugSuspended.store(true, std::memory_order_relaxed);
    return 0;
}

int Resume(lua_State*)
{
    debugSuspended.store(false, std::memory_order_relaxed);
    return 0;
}

// The flag is the last argument, and only a boolean counts.
bool LastBoolean(lua_State* L, bool& flag)
{
    const int top = lua_gettop(L);
    if (top == 0 || lua_type(L, top) != LUA_TBOOLEAN)
        return false;
    flag = lua_toboolean(L, top) != 0;
    return true;
}

int Summarize(lua_State* L)
{
    bool on = false;
    if (LastBoolean(L, on))
        ToSink([on](LuaDebugSink& sink) { sink.SetSummarize(on); });
    return 0;
}

int TimePrompt(lua_State* L)
{
    bool on = false;
    if (LastBoolean(L, on))
        ToSink([on](LuaDebugSink& sink) { sink.SetTimePrompt(on); });
    return 0;
}

const luaL_Reg kDebugFunctions[] = {
    {"clear", Clear},     {"print", Print},           {"resume", Resume}, {"summarize", Summarize},
    {"suspend", Suspend}, {"timeprompt", TimePrompt}, {nullptr, nullptr},
};

} // namespace

LuaDebugSink* LuaSetDebugSink(LuaDebugSink* sink)
{
    return debugSink.exchange(sink, std::memory_order_acq_rel);
}

LuaDebugSink* LuaGetDebugSink()
{
    return debugSink.load(std::memory_order_acquire);
}

void LuaOpenDebug(lua_State* L)
{
    luaL_newlib(L, kDebugFunctions);
    lua_setglobal(L, "debug");
    // require "debug" gives the same table, not the library it replaces.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getglobal(L, "debug");
    lua_setfield(L, -2, "debug");
    lua_pop(L, 1);
}

bool LuaDebugSuspended()
{
    return debugSuspended.load(std::memory_order_relaxed);
}

void LuaSetDebugSuspended(bool suspended)
{
    debugSuspended.store(suspended, std::memory_order_relaxed);
}

void StderrDebugSink::Print(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace qvx::app
