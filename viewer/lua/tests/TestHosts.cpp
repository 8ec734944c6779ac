/*
 * Turns a host name into a call of the matching opener, which sets up the given Lua state as that
 * script host. Module slots are filled with a function that does nothing, and an unknown name is
 * reported like a failed opener, through a status and a message.
 */
#include "viewer/lua/tests/TestHosts.h"

#include "viewer/lua/LuaHost.h"

namespace qvx::luatest {

using namespace qvx::app;

namespace {

void NoModule(lua_State*) {}

} // namespace

const std::vector<std::string>& TestHostNames()
{
    // Each name needs a branch with the same spelling in OpenTestHost, or opening it ends in
    // LUA_ERRRUN.
    static const std::vector<std::string> names = {"editor", "dataview", "engine", "renderer", "protocoldialog",
                                                     "trigger"};
    return names;
}

int OpenTestHost(lua_State* L, const std::string& host, const qvx::app::RecordValueSource& header)
{
    if (host == "editor") {
        return LuaOpenEditorHost(L);
    }
    if (host == "dataview") {
        return LuaOpenDataViewHost(L, DataViewModules(NoModule, NoModule));
    }
    if (host == "engine") {
        return LuaOpenProtocolEngineHost(
            L, ProtocolEngineModules(NoModule, NoModule, NoModule, NoModule, NoModule, NoModule));
    }
    if (host == "renderer") {
        return LuaOpenProtocolRendererHost(
            L, ProtocolRendererModules(NoModule, NoModule, NoModule, NoModule, NoModule, NoModule));
    }
    if (host == "protocoldialog") {
        return LuaOpenProtocolDialogHost(L, ProtocolDialogModules(NoModule, NoModule));
    }
    if (host == "trigger") {
        return LuaOpenTriggerHost(L, header);
    }
    lua_pushstring(L, ("unknown host " + host).c_str());
    return LUA_ERRRUN;
}

} // namespace qvx::luatest
