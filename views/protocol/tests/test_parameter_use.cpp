// split's bytes argument is left out only for a split that never reads it: every way a
// function can read a parameter keeps it, through the feed loop and the single call.

#include "viewer/lua/LuaState.h"
#include "views/protocol/core/ParameterUse.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/TemplateEngine.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

// Bodies of split(value, dt, dirchange, bytes, filter) that each read bytes in their own
// way (one instruction each of the kinds that read a register) and return STARTED only
// when they saw the telegram's bytes ("a", "ab", "bc" at the events of "abc").
struct Reader {
    const char* name;
    const char* body;
};
// A withheld bytes arrives in Lua as nil, which shows in one of two ways: the body raises an error
// (#bytes, t[bytes] = STARTED) or its condition is false and split falls through to UNCHANGED. The
// "global key" body clears a, ab and bc again, because a key left by one call would satisfy the
// check of the next.
const Reader kReaders[] = {
    {"length", "if #bytes >= 1 then return STARTED end"},
    {"method", "if bytes:sub(1, 1) ~= '' then return STARTED end"},
    {"argument", "if type(bytes) == 'string' then return STARTED end"},
    {"equality", "if bytes == 'a' or bytes == 'ab' or bytes == 'bc' then return STARTED end"},
    {"order", "if bytes < 'zz' then return STARTED end"},
    {"test", "if bytes then return STARTED end"},
    {"test and set", "local x = bytes and STARTED return x"},
    {"not", "if not not bytes then return STARTED end"},
    {"concatenation", "if #(bytes .. '') >= 1 then return STARTED end"},
    {"table key", "local t = {} t[bytes] = STARTED return t['a'] or t['ab'] or t['bc']"},
    {"table value", "local t = {} t.x = bytes if t.x then return STARTED end"},
    {"index", "local t = {a = STARTED, ab = STARTED, bc = STARTED} return t[bytes]"},
    {"global", "seen = bytes if seen then return STARTED end"},
    {"global key", "_ENV[bytes] = true if a or ab or bc then a, ab, bc = nil, nil, nil return STARTED end"},
    {"global index", "a, ab, bc = 1, 1, 1 if _ENV[bytes] then return STARTED end"},
    {"upvalue", "up = bytes if up then return STARTED end"},
    {"list", "local t = {bytes} if t[1] then return STARTED end"},
    {"closure", "local f = function() return bytes end if f() then return STARTED end"},
    {"loop", "for k = 1, #bytes do return STARTED end"},
    {"generic loop", "for k in bytes:gmatch('.') do return STARTED end"},
    {"move", "local b = bytes if b then return STARTED end"},
};

std::string SplitReading(const Reader& reader)
{
    // The local up stands outside split so that the upvalue body has one to write to. The do block
    // is needed because Lua allows return only at the end of a block: "return x" directly before
    // "return UNCHANGED" would not compile.
    return std::string("local up\nfunction split(value, dt, dirchange, bytes, filter)\ndo\n") + reader.body +
        "\nend\nreturn UNCHANGED\nend\n";
}

} // namespace

TEST(ParameterUse, EveryWayOfReadingBytesGetsThem)
{
    VectorEventSource events(MakeEvents(TextBytes('A', "abc", 1000, 1000)));
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const std::string text = SplitReading(reader);
        TelegramSplitter splitter(events);
        ASSERT_TRUE(splitter.Load(text)) << splitter.EngineError();
        splitter.SetViewMask(2);
        splitter.ResetSplitting();
        // Catches the bodies that raise an error on nil; those that merely fall through are caught
        // by the count below.
        EXPECT_FALSE(splitter.Feed(100).failed) << splitter.EngineError();
        // Each of the three events must return STARTED and so open an entry of its own.
        EXPECT_EQ(splitter.Sequences().entries.size(), 3u);

        // The same text again in a fresh engine, now one event per call instead of through Feed,
        // since both ways have to hand over bytes.
        TemplateEngine engine;
        ASSERT_TRUE(engine.Load(text)) << engine.GetError();
        // Stands in for the neighbours the first event does not have.
        LogEvent none;
        none.SetType(qvx::common::EventNone);
        SequenceList list;
        EXPECT_EQ(engine.ApplyLineState(events.Events()[0], none, none, list), 1);
        EXPECT_EQ(engine.ApplyLineState(events.Events()[1], events.Events()[0], events.Events()[0], list), 1);
    }
}

// Parameters count from 0, so 3 is the fourth one, bytes. False is the answer that allows leaving
// the argument out, so doubtful functions give true: one that creates a closure, even if the
// closure ignores bytes, a vararg function, or one without such a parameter.
TEST(ParameterUse, TheBytecodeTellsWhichParametersAFunctionReads)
{
    struct Case {
        const char* function;
        int parameter;
        bool mayRead;
    };
    const Case cases[] = {
        {"function(value, dt, dirchange, bytes, filter) return filter and 1 end", 3, false},
        {"function(value, dt, dirchange, bytes, filter) return filter and 1 end", 4, true},
        {"function(value, dt, dirchange, _, filter) local n = 0 if dirchange then n = n + value end return n end", 3,
         false},
        {"function(value, dt, dirchange, bytes) g = bytes end", 3, true},
        {"function(value, dt, dirchange, bytes) return #bytes end", 3, true},
        {"function(value, dt, dirchange, bytes) return function() return 1 end end", 3, true}, // any closure
        {"function(value, dt, dirchange, bytes, ...) return ... end", 3, true}, // a vararg function
        {"function(value, dt, dirchange) return 1 end", 3, true}, // no such parameter
    };
    lua_State* L = qvx::app::LuaNewState();
    ASSERT_NE(L, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // The return turns the function expression into a chunk; running it leaves the function as
        // the single value on the stack, where the check expects it.
        const std::string chunk = std::string("return ") + c.function;
        ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), LUA_OK);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
        EXPECT_EQ(FunctionMayReadParameter(L, c.parameter), c.mayRead);
        EXPECT_EQ(lua_gettop(L), 1); // the function stays
        // One Lua state serves all cases, so the stack has to be empty again or the next
        // lua_gettop would not be 1.
        lua_settop(L, 0);
    }
    // A C function has no bytecode to inspect, so the answer must again be that it may read the
    // parameter.
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    EXPECT_TRUE(FunctionMayReadParameter(L, 3)) << "a C function";
    lua_close(L);
}
