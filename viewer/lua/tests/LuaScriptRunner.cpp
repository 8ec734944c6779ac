// Runs one Lua test script in a script host's state: qvxlua_script_runner script host info
//   host: editor, dataview, engine, renderer or trigger
//   info: "null" (no record attached) or "set" (a LogInfo with known values)
// Globals for the script: HOST, HAS_INFO, TEST_DIR (a folder for its files), and set_event{...} / clear_event() which
// point __ev__ at a test event. Exit status 0 when the script ran without error.

#include "viewer/lua/LuaHost.h"
#include "viewer/lua/tests/TestHosts.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

using namespace qvx::app;
using qvx::common::LogEvent;

namespace {

LogEvent g_event;

lua_Integer Field(lua_State* L, const char* name, lua_Integer fallback)
{
    lua_getfield(L, 1, name);
    const lua_Integer value = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : fallback;
    lua_pop(L, 1);
    return value;
}

int SetEvent(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    g_event = LogEvent();
    g_event.SetTimestamp(static_cast<std::uint64_t>(Field(L, "time", 0)));
    g_event.SetType(static_cast<std::uint8_t>(Field(L, "type", 0)));
    g_event.SetData(static_cast<std::uint16_t>(Field(L, "data", 0)));
    g_event.SetError(static_cast<std::uint16_t>(Field(L, "error", 0)));
    g_event.SetLogicState(static_cast<std::uint8_t>(Field(L, "logic", 0)));
    g_event.SetValidState(static_cast<std::uint8_t>(Field(L, "valid", 0)));
    g_event.SetNumber(static_cast<std::uint32_t>(Field(L, "number", 0)));
    LuaSetCurrentEvent(L, &g_event);
    return 0;
}

int ClearEvent(lua_State* L)
{
    LuaSetCurrentEvent(L, nullptr);
    return 0;
}

std::unique_ptr<qvx::ipc::SharedType<qvx::common::LogInfo>> MakeInfo()
{
    const std::string name = "qvx-test-luainfo-" + std::to_string(getpid());
    auto shared =
        std::make_unique<qvx::ipc::SharedType<qvx::common::LogInfo>>(wxString::FromUTF8(name), qvx::ipc::kSharedWriter);
    shared->Open();
    qvx::common::LogInfo& info = **shared;
    info.Clear();
    info.SetConnection(0, 19200, 8, 2);
    info.SetModelCode(2);
    info.SetBusWiring(5);
    info.SetRecordStartTime(1700000000u);
    const char* names[8] = {"TxD", "RxD", "RTS", "CTS", "DTR", "DSR", "DCD", "RI"};
    for (int i = 0; i < 8; ++i) {
        info.SetSignalName(i, names[i]);
    }
    return shared;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qvxlua_script_runner script host null|set\n");
        return 2;
    }
    const std::string host = argv[2];
    const bool withInfo = std::string(argv[3]) == "set";
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();

    std::unique_ptr<qvx::ipc::SharedType<qvx::common::LogInfo>> info;
    if (withInfo) {
        info = MakeInfo();
        LuaSetSharedInfo(info.get());
    }
    // The trigger's header: the same values as the test LogInfo (start time with bit 31).
    qvx::common::RecordHeader recordHeader("7.0.12", 2, 19200, 8, 2, 1023, 0x80000001LL);
    recordHeader.SetBusWiring(5);
    HeaderValueSource header(recordHeader);

    lua_State* L = LuaNewState();
    int status = qvx::luatest::OpenTestHost(L, host, header);
    if (status == LUA_OK) {
        lua_pushstring(L, host.c_str());
        lua_setglobal(L, "HOST");
        lua_pushboolean(L, withInfo);
        lua_setglobal(L, "HAS_INFO");
        lua_pushcfunction(L, SetEvent);
        lua_setglobal(L, "set_event");
        const std::string dir = qvx::testsupport::TestOutputFolder() + "/qvxlua";
        std::filesystem::create_directories(dir);
        lua_pushstring(L, dir.c_str());
        lua_setglobal(L, "TEST_DIR");
        lua_pushcfunction(L, ClearEvent);
        lua_setglobal(L, "clear_event");
        // Test scripts loop over many cases: give them the largest budget.
        LuaSetMaxOps(MaxSetMaxOps);
        status = LuaRunText(L, text.str(), 0, (std::string("@") + argv[1]).c_str());
    }
    if (status != LUA_OK) {
        std::fprintf(stderr, "%s\n", LuaErrorText(L).c_str());
    }
    lua_close(L);
    LuaSetSharedInfo(nullptr);
    return status == LUA_OK ? 0 : 1;
}
