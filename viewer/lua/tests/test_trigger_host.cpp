// The trigger tool's host: a trigger-style call per event, and script output that stays
// off standard output (which carries the record stream).

#include "viewer/lua/LuaHost.h"

#include "libqvxcommon/core/RecordHeader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace qvx::app;
using qvx::common::LogEvent;

namespace {

// Reads until read() gives 0 at end of file, or a negative value on an error, which also ends the
// loop and returns the text so far. A pipe reports end of file only once every write end is
// closed, so the caller must close its own copy first.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// Runs the script in a trigger host in a child process; returns its stdout and stderr.
void RunInChild(const std::string& script, std::string& out, std::string& err)
{
    int outPipe[2];
    int errPipe[2];
    ASSERT_EQ(pipe(outPipe), 0);
    ASSERT_EQ(pipe(errPipe), 0);
    // Empties the stdio buffers before the fork. The child gets a copy of them, and text still
    // pending there would be flushed into the pipes and show up as script output.
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // From here on descriptors 1 and 2 of the child are the pipes, so output is caught whether
        // it goes through stdio or straight to the descriptor.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        qvx::common::RecordHeader recordHeader;
        HeaderValueSource header(recordHeader);
        lua_State* L = LuaNewState();
        int status = LuaOpenTriggerHost(L, header);
        if (status == LUA_OK) {
            status = LuaRunText(L, script);
        }
        // _exit() does not flush stdio, so the output is flushed by hand. A plain exit() would
        // also run the exit handlers the child inherited from the test process.
        std::fflush(nullptr);
        _exit(status == LUA_OK ? 0 : 1);
    }
    // The parent's write ends must go before the reading starts, or ReadAll would wait for an end
    // of file that never comes.
    close(outPipe[1]);
    close(errPipe[1]);
    out = ReadAll(outPipe[0]);
    err = ReadAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    // Waits after both pipes are drained: a child blocked on a full pipe could not exit.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
}

TEST(TriggerHost, ScriptOutputGoesToStandardError)
{
    std::string out;
    std::string err;
    // print puts tabs between its values and ends the line; io.write adds neither. So the last
    // three calls run together as "w2", "s" and "o" on one line without an end.
    RunInChild("print('p', 1, nil, true)\nio.write('w', 2)\nio.stdout:write('s')\nio.output():write('o')", out, err);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "p\t1\tnil\ttrue\nw2so");
}

TEST(TriggerHost, HeaderTablesAndEventPerCall)
{
    // 0xF3456789 seconds lie in 2099: the start time stays unsigned.
    qvx::common::RecordHeader recordHeader("7.0.12", 3, 9600, 7, 1, 1023, 0xF3456789LL);
    recordHeader.SetBusWiring(4);
    HeaderValueSource header(recordHeader);
    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenTriggerHost(L, header), LUA_OK);
    // One byte lasts 10 bit times here, 10 / 9600 or about 1.04 ms; the comparison allows for
    // floating-point rounding. The global seen counts the calls, and trigger returns true only
    // when its arguments agree with the event module and the data is 0x41.
    ASSERT_EQ(LuaRunText(L,
                         "assert(transmission.baudrate() == 9600 and transmission.databits() == 7)\n"
                         "assert(transmission.parity() == 1 and record.analyzer() == 3)\n"
                         "assert(record.buswiring() == 4 and record.starttime() == 0xF3456789)\n"
                         "assert(math.abs(transmission.bytepause(1) - 10 / 9600) < 1e-12)\n"
                         "seen = 0\n"
                         "function trigger(data, dt, dir, changed)\n"
                         "  seen = seen + 1\n"
                         "  return event.data() == data and event.dir() == dir and data == 0x41\n"
                         "end"),
              LUA_OK)
        << LuaErrorText(L);
    int triggered = 0;
    for (int n = 0; n < 100; ++n) {
        LogEvent event;
        event.SetType(static_cast<std::uint8_t>(n % 2));
        // Event 57 alone carries 0x41, so exactly one of the 100 calls may return true. Its type
        // is 57 % 2 = 1, which makes its direction argument 2.
        event.SetData(static_cast<std::uint16_t>(n == 57 ? 0x41 : 0x30));
        event.SetNumber(static_cast<std::uint32_t>(n));
        // The event is set before the call, so that event.data() and event.dir() inside the script
        // describe the same event as the arguments pushed below.
        LuaSetCurrentEvent(L, &event);
        lua_pushinteger(L, event.Data());
        lua_pushnumber(L, 0.001);
        lua_pushinteger(L, event.Type() + 1);
        lua_pushboolean(L, 1);
        ASSERT_EQ(LuaCallGlobal(L, "trigger", 4, 1), LUA_OK) << LuaErrorText(L);
        triggered += lua_toboolean(L, -1) ? 1 : 0;
        // Takes the one result off again, so the stack stays level over the 100 calls.
        lua_pop(L, 1);
    }
    LuaSetCurrentEvent(L, nullptr);
    EXPECT_EQ(triggered, 1);
    LuaGetGlobalRaw(L, "seen");
    EXPECT_EQ(lua_tointeger(L, -1), 100);
    lua_close(L);
}

// A header without a bit rate: pauses are 0, not an infinity or NaN.
TEST(TriggerHost, PausesWithoutABitRate)
{
    qvx::common::RecordHeader recordHeader("7.0.12", 0, 0, 8, 0, 1023, 0);
    HeaderValueSource header(recordHeader);
    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenTriggerHost(L, header), LUA_OK);
    // The counts include 0 and a negative one, so the zero result must not depend on the count.
    EXPECT_EQ(LuaRunText(L,
                         "assert(transmission.bitrate() == 0)\n"
                         "for _, n in ipairs({0, 1, 100, -3}) do\n"
                         "  assert(transmission.bitpause(n) == 0 and transmission.bytepause(n) == 0)\n"
                         "end"),
              LUA_OK)
        << LuaErrorText(L);
    lua_close(L);
}

} // namespace

namespace {

// The event a script reads is the state's own copy: the host's event may be gone, a
// cleared event reads as none, and no global can point the module anywhere else.
TEST(TriggerHost, TheCurrentEventIsTheStatesCopy)
{
    qvx::common::RecordHeader recordHeader;
    HeaderValueSource header(recordHeader);
    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenTriggerHost(L, header), LUA_OK);
    // keep saves the value of the global __ev__ while an event is set; reuse later puts it back
    // and reads the event again.
    ASSERT_EQ(LuaRunText(L,
                         "function read() return event.data(), event.number() end\n"
                         "function keep() kept = __ev__ end\n"
                         "function reuse() __ev__ = kept return event.data() end"),
              LUA_OK);
    {
        // The event lives in this block alone. It is destroyed before read is called, so the
        // values 0x141 and 7 can come only from a copy.
        LogEvent event;
        event.SetData(0x141);
        event.SetNumber(7);
        ASSERT_TRUE(LuaSetCurrentEvent(L, &event));
        ASSERT_EQ(LuaCallGlobal(L, "keep", 0, 0), LUA_OK) << LuaErrorText(L);
    }
    ASSERT_EQ(LuaCallGlobal(L, "read", 0, 2), LUA_OK) << LuaErrorText(L);
    // Two results: the first, the data, lies below the second, the number.
    EXPECT_EQ(lua_tointeger(L, -2), 0x141);
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_settop(L, 0);
    ASSERT_TRUE(LuaSetCurrentEvent(L, nullptr));
    ASSERT_EQ(LuaCallGlobal(L, "read", 0, 2), LUA_OK) << LuaErrorText(L);
    EXPECT_TRUE(lua_isnil(L, -2) && lua_isnil(L, -1));
    lua_settop(L, 0);
    // Whatever a script kept from an earlier call does not bring an event back.
    ASSERT_EQ(LuaCallGlobal(L, "reuse", 0, 1), LUA_OK) << LuaErrorText(L);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

} // namespace
