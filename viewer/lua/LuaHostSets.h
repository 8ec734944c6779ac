#pragma once
// One opener per script host: the libraries and the shared modules in the host's order,
// with the openers of the host's own modules passed in (constructors take every one, so
// a host cannot forget one). Each runs in protected mode: LUA_OK, or an error status
// with the message on the stack. Call them on a fresh state from LuaNewState.

#include "viewer/lua/RecordValueSource.h"

#include <lua.hpp>

namespace qvx::app {

// Openers of a host's own modules must not throw C++ exceptions.
using LuaModuleOpener = void (*)(lua_State*);

// Script editor: libraries, base16, checksum, string.dump, transmission, record.
int LuaOpenEditorHost(lua_State* L);

// Data view: libraries, base16, checksum, config, data, debug, string.dump, record,
// transmission; math.tointeger replaced.
struct DataViewModules {
    DataViewModules(LuaModuleOpener data, LuaModuleOpener debug) : data(data), debug(debug) {}
    LuaModuleOpener data;
    LuaModuleOpener debug;
};
int LuaOpenDataViewHost(lua_State* L, const DataViewModules& own);

// Protocol view, template engine: libraries, transmission, record, debug, event, shared,
// box, config, checksum, linestates, base16, line-state constants, string.dump,
// widgets, sequences; math.tointeger replaced.
struct ProtocolEngineModules {
    ProtocolEngineModules(LuaModuleOpener debug, LuaModuleOpener box, LuaModuleOpener linestates,
                          LuaModuleOpener lineStateConstants, LuaModuleOpener widgets, LuaModuleOpener sequences)
        : debug(debug), box(box), linestates(linestates), lineStateConstants(lineStateConstants), widgets(widgets),
          sequences(sequences)
    {
    }
    LuaModuleOpener debug;
    LuaModuleOpener box;
    LuaModuleOpener linestates;
    LuaModuleOpener lineStateConstants;
    LuaModuleOpener widgets;
    LuaModuleOpener sequences;
};
int LuaOpenProtocolEngineHost(lua_State* L, const ProtocolEngineModules& own);

// Protocol view, renderer: libraries, box, config, checksum, debug, shared, hex,
// transmission, record, tg and tgprev, the telegram metatable and telegrams, base16,
// string.dump, widgets; math.tointeger replaced.
struct ProtocolRendererModules {
    ProtocolRendererModules(LuaModuleOpener box, LuaModuleOpener debug, LuaModuleOpener hex, LuaModuleOpener telegram,
                            LuaModuleOpener telegrams, LuaModuleOpener widgets)
        : box(box), debug(debug), hex(hex), telegram(telegram), telegrams(telegrams), widgets(widgets)
    {
    }
    LuaModuleOpener box;
    LuaModuleOpener debug;
    LuaModuleOpener hex;
    LuaModuleOpener telegram; // tg and tgprev
    LuaModuleOpener telegrams; // the telegram metatable and telegrams
    LuaModuleOpener widgets;
};
int LuaOpenProtocolRendererHost(lua_State* L, const ProtocolRendererModules& own);

// Protocol view, the template's own setup dialog: libraries, widgets (the dialog's full
// table), config, debug, shared, record, transmission, string.dump.
struct ProtocolDialogModules {
    ProtocolDialogModules(LuaModuleOpener widgets, LuaModuleOpener debug) : widgets(widgets), debug(debug) {}
    LuaModuleOpener widgets;
    LuaModuleOpener debug;
};
int LuaOpenProtocolDialogHost(lua_State* L, const ProtocolDialogModules& own);

// Trigger tool: libraries, base16, checksum, event, shared, transmission and record over
// the stream header (the source must outlive the state), string.dump; math.tointeger
// replaced; print, io.write and io.stdout go to standard error.
int LuaOpenTriggerHost(lua_State* L, const RecordValueSource& header);

} // namespace qvx::app
