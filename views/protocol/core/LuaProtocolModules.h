#pragma once
// The Lua tables that only the protocol view's templates see, and the host pointers
// they read. Every pointer lives in the registry (LuaSetHostPointer): a script can
// neither forge nor keep one, and a table reads nothing while its pointer is unset.

#include <lua.hpp>

#include <string>

namespace qvx::protocol {

class EventSource;
class Telegram;
struct BoxSettings;
struct LineChangeCounts;
struct SequenceList;
struct TemplateBox;

// What the tables read, set by the engine and the renderer around their calls.
struct TemplateContext {
    const Telegram* current = nullptr; // __ct__: the telegram being rendered
    const Telegram* previous = nullptr; // __pt__
    const SequenceList* sequences = nullptr; // __datasequences__
    EventSource* events = nullptr; // __sharedlog__
    void* boxes = nullptr; // __blocks__: the renderer's BoxList
    BoxSettings* settings = nullptr; // what box.colours and box.setup change
    const LineChangeCounts* lineCounts = nullptr; // __linestates__
};
// Sets every pointer of the context (null clears one); false when the state had no
// memory for a registry entry.
bool SetTemplateContext(lua_State* L, const TemplateContext& context);
void SetCurrentTelegrams(lua_State* L, const Telegram* current, const Telegram* previous);
// False when the registry could not take them (out of memory).
bool SetSequenceSource(lua_State* L, const SequenceList* sequences, EventSource* events);
void SetLineCounts(lua_State* L, const LineChangeCounts* counts);

// box: text, hexdata, space, colours, setup.
void LuaOpenBox(lua_State* L);
// linestates: count, changed.
void LuaOpenLineStates(lua_State* L);
// The globals UNCHANGED, STARTED, MODIFIED, COMPLETED, REMOVED, MARKED.
void LuaOpenLineStateConstants(lua_State* L);
// sequences: get.
void LuaOpenSequences(lua_State* L);
// hex: byte, int8, int16, uint16, int32, uint32, float, string, decode.
void LuaOpenHex(lua_State* L);
// tg and tgprev.
void LuaOpenTelegramTables(lua_State* L);
// The telegram userdata's metatable "qvx_protocol.telegram" and the table telegrams.
void LuaOpenTelegrams(lua_State* L);
// widgets with SaveSettings and LoadSettings over the widget store.
void LuaOpenWidgetSettings(lua_State* L);

// The opener of the output-window debug table, set once by the program (none: the
// libraries' reduced debug table stays).
using DebugOpener = void (*)(lua_State*);
void SetTemplateDebugOpener(DebugOpener opener);
DebugOpener TemplateDebugOpener();

// A new state for a template, opened as the engine or the renderer opens it; null with
// the reason in error when even that fails.
lua_State* NewEngineState(std::string& error);
lua_State* NewRendererState(std::string& error);

// package.path := path (when not empty) and an empty package.cpath, in protected mode.
bool SetPackagePath(lua_State* L, const std::string& path, std::string& error);

} // namespace qvx::protocol
