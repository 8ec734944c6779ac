// Opening a template's Lua state and setting what its tables read.

#include "viewer/lua/LuaHost.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"

#include <atomic>

namespace qvx::protocol {

namespace {

// The slot is built on first call, so SetTemplateDebugOpener works even during another file's
// static initialisation. Being atomic, it may be set on one thread while another opens a state.
std::atomic<DebugOpener>& DebugOpenerSlot()
{
    static std::atomic<DebugOpener> opener{nullptr};
    return opener;
}

// Looks the opener up each time it runs, so a changed opener affects later runs only. With none
// set it leaves the Lua stack as it found it.
void OpenDebug(lua_State* L)
{
    if (DebugOpener opener = TemplateDebugOpener()) {
        opener(L);
    }
}

// On success the caller owns the state and must close it, and error is left untouched.
lua_State* NewState(int (*open)(lua_State*), std::string& error)
{
    lua_State* L = qvx::app::LuaNewState();
    if (L == nullptr) {
        error = "Cannot create a Lua state";
        return nullptr;
    }
    if (open(L) != LUA_OK) {
        // The message is copied into error before lua_close, which frees every string the state
        // holds.
        error = qvx::app::LuaErrorText(L);
        lua_close(L);
        return nullptr;
    }
    return L;
}

int OpenEngine(lua_State* L)
{
    return qvx::app::LuaOpenProtocolEngineHost(
        L,
        qvx::app::ProtocolEngineModules(OpenDebug, LuaOpenBox, LuaOpenLineStates, LuaOpenLineStateConstants,
                                        LuaOpenWidgetSettings, LuaOpenSequences));
}

int OpenRenderer(lua_State* L)
{
    return qvx::app::LuaOpenProtocolRendererHost(
        L,
        qvx::app::ProtocolRendererModules(LuaOpenBox, OpenDebug, LuaOpenHex, LuaOpenTelegramTables, LuaOpenTelegrams,
                                          LuaOpenWidgetSettings));
}

int SetPaths(lua_State* L, void* context)
{
    const auto* path = static_cast<const std::string*>(context);
    lua_getglobal(L, "package");
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "cpath");
        if (!path->empty()) {
            lua_pushlstring(L, path->data(), path->size());
            lua_setfield(L, -2, "path");
        }
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace

void SetTemplateDebugOpener(DebugOpener opener)
{
    DebugOpenerSlot().store(opener);
}

DebugOpener TemplateDebugOpener()
{
    return DebugOpenerSlot().load();
}

lua_State* NewEngineState(std::string& error)
{
    return NewState(OpenEngine, error);
}

lua_State* NewRendererState(std::string& error)
{
    return NewState(OpenRenderer, error);
}

bool SetPackagePath(lua_State* L, const std::string& path, std::string& error)
{
    // The const_cast only fits the void* parameter; SetPaths turns it back into a const string and
    // never writes to it.
    if (qvx::app::LuaRunProtected(L, SetPaths, const_cast<std::string*>(&path), 0, 0) != LUA_OK) {
        error = qvx::app::LuaErrorText(L);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool SetTemplateContext(lua_State* L, const TemplateContext& c)
{
    using qvx::app::LuaSetHostPointer;
    bool ok = LuaSetHostPointer(L, pointers::kCurrent, c.current);
    // The call stands left of && ok, so a failure does not stop the later ones: if kPrevious
    // fails, the remaining five pointers are still set and the result is false.
    ok = LuaSetHostPointer(L, pointers::kPrevious, c.previous) && ok;
    ok = LuaSetHostPointer(L, pointers::kSequences, c.sequences) && ok;
    ok = LuaSetHostPointer(L, pointers::kEvents, c.events) && ok;
    ok = LuaSetHostPointer(L, pointers::kBoxes, c.boxes) && ok;
    ok = LuaSetHostPointer(L, pointers::kSettings, c.settings) && ok;
    ok = LuaSetHostPointer(L, pointers::kLineCounts, c.lineCounts) && ok;
    return ok;
}

// Replaces just these two pointers; the others set by SetTemplateContext stay in place.
void SetCurrentTelegrams(lua_State* L, const Telegram* current, const Telegram* previous)
{
    qvx::app::LuaSetHostPointer(L, pointers::kCurrent, current);
    qvx::app::LuaSetHostPointer(L, pointers::kPrevious, previous);
}

bool SetSequenceSource(lua_State* L, const SequenceList* sequences, EventSource* events)
{
    // Both results are taken before they are combined, so the events pointer is set even when the
    // sequences one fails.
    const bool list = qvx::app::LuaSetHostPointer(L, pointers::kSequences, sequences);
    const bool array = qvx::app::LuaSetHostPointer(L, pointers::kEvents, events);
    return list && array;
}

void SetLineCounts(lua_State* L, const LineChangeCounts* counts)
{
    qvx::app::LuaSetHostPointer(L, pointers::kLineCounts, counts);
}

} // namespace qvx::protocol
