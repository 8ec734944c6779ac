/*
 * Sets up a Lua state for each script host by opening the standard libraries and then that host's
 * list of modules. Each public opener pairs a static Open function with a pointer to the host's
 * own data and hands both to Run. Run enters protected mode through LuaRunProtected, where
 * OpenProtected opens the libraries and then calls the list. An error raised at any step ends the
 * list there and comes back as the status, so the state may be left partly set up.
 */
#include "viewer/lua/LuaHostSets.h"

#include "viewer/lua/LuaChecksum.h"
#include "viewer/lua/LuaEventModule.h"
#include "viewer/lua/LuaHostCall.h"
#include "viewer/lua/LuaLibraries.h"
#include "viewer/lua/LuaRecordModules.h"
#include "viewer/lua/LuaTextModules.h"

namespace qvx::app {

namespace {

// Carries the list function and its data through the single void* that LuaRunProtected passes on.
// The type behind own is erased, so each public opener must pair a list with exactly the struct
// that list casts to.
struct HostSet {
    void (*open)(lua_State*, const void*);
    const void* own;
};

int OpenProtected(lua_State* L, void* context)
{
    const auto* set = static_cast<const HostSet*>(context);
    // Must stay ahead of the list: LuaReplaceToInteger, for one, patches the global math table and
    // silently does nothing when there is none.
    LuaOpenHostLibraries(L);
    set->open(L, set->own);
    return 0;
}

int Run(lua_State* L, void (*open)(lua_State*, const void*), const void* own)
{
    HostSet set{open, own};
    return LuaRunProtected(L, OpenProtected, &set, 0, 0);
}

// A null opener is skipped without an error, so the host simply lacks that module.
void Call(LuaModuleOpener opener, lua_State* L)
{
    if (opener != nullptr) {
        opener(L);
    }
}

void OpenEditor(lua_State* L, const void*)
{
    LuaOpenBase16(L);
    LuaOpenChecksum(L);
    LuaReplaceStringDump(L);
    LuaOpenTransmission(L);
    LuaOpenRecord(L);
}

void OpenDataView(lua_State* L, const void* own)
{
    const auto& m = *static_cast<const DataViewModules*>(own);
    LuaOpenBase16(L);
    LuaOpenChecksum(L);
    LuaOpenConfig(L);
    Call(m.data, L);
    Call(m.debug, L);
    LuaReplaceStringDump(L);
    LuaOpenRecord(L);
    LuaOpenTransmission(L);
    // Runs after the data and debug openers, so this version of math.tointeger wins over one they
    // might set.
    LuaReplaceToInteger(L);
}

void OpenProtocolEngine(lua_State* L, const void* own)
{
    const auto& m = *static_cast<const ProtocolEngineModules*>(own);
    LuaOpenTransmission(L);
    LuaOpenRecord(L);
    Call(m.debug, L);
    RegisterEventModule(L);
    RegisterSharedModule(L);
    Call(m.box, L);
    // Assigns the global config, replacing one that the debug or box opener may have set; the
    // openers called below already find it.
    LuaOpenConfig(L);
    LuaOpenChecksum(L);
    Call(m.linestates, L);
    LuaOpenBase16(L);
    Call(m.lineStateConstants, L);
    LuaReplaceStringDump(L);
    Call(m.widgets, L);
    Call(m.sequences, L);
    LuaReplaceToInteger(L);
}

void OpenProtocolRenderer(lua_State* L, const void* own)
{
    const auto& m = *static_cast<const ProtocolRendererModules*>(own);
    Call(m.box, L);
    LuaOpenConfig(L);
    LuaOpenChecksum(L);
    Call(m.debug, L);
    RegisterSharedModule(L);
    Call(m.hex, L);
    LuaOpenTransmission(L);
    LuaOpenRecord(L);
    Call(m.telegram, L);
    Call(m.telegrams, L);
    LuaOpenBase16(L);
    LuaReplaceStringDump(L);
    Call(m.widgets, L);
    LuaReplaceToInteger(L);
}

void OpenProtocolDialog(lua_State* L, const void* own)
{
    const auto& m = *static_cast<const ProtocolDialogModules*>(own);
    Call(m.widgets, L);
    LuaOpenConfig(L);
    Call(m.debug, L);
    RegisterSharedModule(L);
    LuaOpenRecord(L);
    LuaOpenTransmission(L);
    LuaReplaceStringDump(L);
}

// Here own is the record source itself, not a struct of openers.
void OpenTrigger(lua_State* L, const void* own)
{
    const auto& header = *static_cast<const RecordValueSource*>(own);
    LuaOpenBase16(L);
    LuaOpenChecksum(L);
    RegisterEventModule(L);
    RegisterSharedModule(L);
    LuaOpenTransmission(L, header);
    LuaOpenRecord(L, header);
    LuaReplaceStringDump(L);
    LuaReplaceToInteger(L);
    LuaRedirectOutputToStderr(L);
}

} // namespace

int LuaOpenEditorHost(lua_State* L)
{
    return Run(L, OpenEditor, nullptr);
}

int LuaOpenDataViewHost(lua_State* L, const DataViewModules& own)
{
    return Run(L, OpenDataView, &own);
}

int LuaOpenProtocolEngineHost(lua_State* L, const ProtocolEngineModules& own)
{
    return Run(L, OpenProtocolEngine, &own);
}

int LuaOpenProtocolRendererHost(lua_State* L, const ProtocolRendererModules& own)
{
    return Run(L, OpenProtocolRenderer, &own);
}

int LuaOpenProtocolDialogHost(lua_State* L, const ProtocolDialogModules& own)
{
    return Run(L, OpenProtocolDialog, &own);
}

int LuaOpenTriggerHost(lua_State* L, const RecordValueSource& header)
{
    return Run(L, OpenTrigger, &header);
}

} // namespace qvx::app
