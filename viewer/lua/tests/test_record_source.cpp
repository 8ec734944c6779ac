// transmission and record follow the LogInfo that is attached at the moment of each call.

#include "viewer/lua/LuaHost.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using namespace qvx::app;

namespace {

// Runs short Lua expressions through CallInteger against one open state while the C++ side
// attaches, changes and removes what the transmission and record functions read. The state is
// opened once and kept, so a changed answer can only come from a lookup made during the call.
// Scripts write "or -1" to turn nil into a number the helper can return.
lua_Integer CallInteger(lua_State* L, const char* code)
{
    EXPECT_EQ(LuaRunText(L, code, 1), LUA_OK) << LuaErrorText(L);
    // A float or nil gives -999, which stays distinct from the -1 that the scripts use for nil.
    const lua_Integer value = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : -999;
    lua_pop(L, 1);
    return value;
}

TEST(RecordSource, ReadsTheAttachedInfoAtEachCall)
{
    // The process id keeps test processes running at the same time from sharing one segment.
    const std::string name = "qvx-test-luasource-" + std::to_string(getpid());
    qvx::ipc::SharedType<qvx::common::LogInfo> shared(wxString::FromUTF8(name), qvx::ipc::kSharedWriter);
    ASSERT_TRUE(shared.Open());
    shared->Clear();
    shared->SetConnection(0, 9600, 7, 0);

    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenEditorHost(L), LUA_OK);
    EXPECT_EQ(CallInteger(L, "return transmission.bitrate() or -1"), -1);

    LuaSetSharedInfo(&shared);
    EXPECT_EQ(LuaGetSharedInfo(), &shared);
    EXPECT_EQ(CallInteger(L, "return transmission.bitrate()"), 9600);
    shared->SetConnection(0, 115200, 8, 1);
    EXPECT_EQ(CallInteger(L, "return transmission.bitrate()"), 115200);
    // Packs two answers into one integer: 8 data bits and parity 1 give 81.
    EXPECT_EQ(CallInteger(L, "return transmission.databits() * 10 + transmission.parity()"), 81);
    EXPECT_EQ(CallInteger(L, "return select('#', record.signalnames())"), 8);

    // The attached pointer belongs to no Lua state, so it is taken back before shared goes out of
    // scope.
    LuaSetSharedInfo(nullptr);
    EXPECT_EQ(CallInteger(L, "return transmission.bitrate() or -1"), -1);
    lua_close(L);
}

// A source that lives no longer than its user: functions opened over it give nil after.
TEST(RecordSource, AGoneSourceGivesNil)
{
    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenEditorHost(L), LUA_OK);
    {
        qvx::common::RecordHeader header("7.0.12", 1, 300, 8, 0, 1023, 0);
        HeaderValueSource source(header);
        // Puts this source behind transmission in a host that is already open; the functions stay
        // in L after the block has destroyed the source.
        LuaOpenTransmission(L, source);
        EXPECT_EQ(CallInteger(L, "return transmission.bitrate()"), 300);
    }
    EXPECT_EQ(CallInteger(L, "return transmission.bitrate() or -1"), -1);
    lua_close(L);
}

} // namespace
