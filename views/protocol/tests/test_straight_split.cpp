// A split made of straight code (each instruction at most once, no call, nothing but
// numbers, booleans and nils) cannot outrun the instruction budget, so the feed loop
// runs it without the count hook. Which functions count as straight (from their
// bytecode), that such a split cuts the telegrams the hooked one cuts, and that every
// way a template could still slip other code into it falls back to the hook.
#include "viewer/lua/LuaState.h"
#include "views/protocol/bench/BenchTraffic.h"
#include "views/protocol/core/ParameterUse.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

struct Cut {
    std::vector<Sequence> entries;
    std::int32_t open[2] = {-1, -1};
    std::uint64_t straightCalls = 0;
    std::vector<std::string> errors;
};

Cut CutAll(EventSource& events, const std::string& text, int viewMask, std::uint32_t slice)
{
    TelegramSplitter splitter(events);
    Cut cut;
    splitter.OnScriptError([&](const std::string& e) { cut.errors.push_back(e); });
    EXPECT_TRUE(splitter.Load(text)) << splitter.EngineError();
    splitter.SetViewMask(viewMask);
    splitter.ResetSplitting();
    for (;;) {
        const TelegramSplitter::FeedResult r = splitter.Feed(slice);
        if (r.failed || !r.more)
            break;
    }
    cut.entries.assign(splitter.Sequences().entries.begin(), splitter.Sequences().entries.end());
    cut.open[0] = splitter.Sequences().open[0];
    cut.open[1] = splitter.Sequences().open[1];
    cut.straightCalls = splitter.Engine(0).StraightCalls() + splitter.Engine(1).StraightCalls();
    return cut;
}

// Events of both inputs: bursts of 1..30 bytes, now byte for byte, with pauses and
// line states between them.
VectorEventSource Mixed()
{
    std::vector<Byte> bytes;
    std::uint32_t seed = 99;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    std::uint64_t t = 1000;
    while (bytes.size() < 20000) {
        const bool alternate = next(4) == 0;
        char input = next(2) == 0 ? 'A' : 'B';
        for (std::uint32_t n = 1 + next(30); n > 0; --n) {
            t += next(12) == 0 ? 3000000 + next(5000000) : 520000;
            if (next(50) == 0)
                bytes.push_back({'L', t, static_cast<std::uint16_t>(next(0x10000))});
            bytes.push_back({input, t, static_cast<std::uint16_t>(next(512))});
            if (alternate)
                input = input == 'A' ? 'B' : 'A';
        }
    }
    return VectorEventSource(MakeEvents(bytes));
}

VectorEventSource Flooded()
{
    std::vector<LogEvent> events;
    for (std::uint32_t n = 0; n < 20000; ++n)
        events.push_back(bench::Flood(n));
    return VectorEventSource(std::move(events));
}

// The default template's split and other straight ones; each also as a template whose
// split is not straight (a table among its upvalues), which runs under the hook.
const char* const kStraightSplits[] = {
    // The default template's.
    R"(local STARTED, MODIFIED = STARTED, MODIFIED
local pauseSeconds = 0.0025
local count = 0
function split(value, dt, dirchange)
    local n = count + 1
    if n <= 64 and not dirchange and not (dt > pauseSeconds) then
        count = n
        return MODIFIED
    end
    count = 1
    return STARTED
end)",
    // Every line state, from the value's arithmetic and a counter of its own.
    R"(local S, M, C, R, K, U = STARTED, MODIFIED, COMPLETED, REMOVED, MARKED, UNCHANGED
local seen, last = 0, -1
function split(value, dt, dirchange, _, filter)
    seen = seen + 1
    local k = (value * 7 + seen // 3) % 11
    local same = value == last
    last = value
    if dirchange or dt > 0.002 or k == 0 then return S end
    if k == 1 or same then return C end
    if k == 2 then return R end
    if k == 3 then return K end
    if k == 4 then return S + K end
    if k == 5 then return S | C end
    if k == 6 then return U end
    if k == 7 then return 2.0 end
    if k == 8 then return value ~ value end
    return M
end)",
};

} // namespace

TEST(StraightSplit, TheBytecodeTellsWhichFunctionsRunStraight)
{
    struct Case {
        const char* function;
        bool straight;
    };
    const Case cases[] = {
        {"function(v, dt, dc) local n = up + 1 if n <= 64 and not dc and not (dt > up) then up = n return 2 end "
         "up = 1 return 1 end",
         true},
        {"function(v, dt, dc, _, filter) return v % 3 == 0 and 1 or (v >> 1) & 2 end", true},
        {"function(v) return v / 2 ^ 3 - -v // 1.5 end", true},
        {"function(v) while v > 0 do v = v - 1 end return 2 end", false}, // a loop
        {"function(v) repeat v = v - 1 until v < 0 return 2 end", false},
        {"function(v) for i = 1, 3 do v = v + i end return v end", false},
        {"function(v) return f(v) end", false}, // a global and a call
        {"function(v) return up(v) end", false}, // a call
        {"function(v) return STARTED end", false}, // a global
        {"function(v) return {v} end", false}, // a table
        {"function(v) return #up end", false}, // a length
        {"function(v) return v .. '' end", false}, // a concatenation
        {"function(v) return v == 'a' and 1 or 2 end", false}, // a string constant
        {"function(v) return function() return v end end", false}, // a closure
        {"function(v, ...) return v end", false}, // a vararg
        {"function(v, dt, dc, bytes) return bytes and 1 or 2 end", false}, // reads bytes
        {"function(v, dt, dc, bytes, filter) local x = filter return 1 end", false}, // reads the filter
    };
    lua_State* L = qvx::app::LuaNewState();
    ASSERT_NE(L, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const std::string chunk = std::string("local up = 1 return ") + c.function;
        ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), LUA_OK);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
        int length = 0;
        EXPECT_EQ(FunctionRunsStraight(L, 3, length), c.straight);
        EXPECT_EQ(length > 0, c.straight);
        EXPECT_EQ(lua_gettop(L), 1); // the function stays
        lua_settop(L, 0);
    }
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    int length = 0;
    EXPECT_FALSE(FunctionRunsStraight(L, 3, length)) << "a C function";
    lua_close(L);
}

TEST(StraightSplit, CutsTheTelegramsOfTheSplitUnderTheHook)
{
    VectorEventSource mixed = Mixed();
    VectorEventSource flooded = Flooded();
    struct Record {
        const char* name;
        EventSource* events;
    };
    const Record records[] = {{"mixed", &mixed}, {"flood", &flooded}};
    for (const char* straightText : kStraightSplits) {
        const std::string text = straightText;
        // The same split with a table among its upvalues: not straight any more.
        std::string withTable = text;
        const std::size_t at = withTable.find("function split(");
        withTable.insert(withTable.find('\n', at) + 1, "    local _ = table_\n");
        withTable.insert(at, "local table_ = {}\n");
        for (const Record& record : records) {
            for (const int mask : {0, 1, 2}) {
                for (const std::uint32_t slice : {1u, 7u, 5000u}) {
                    SCOPED_TRACE(std::string(record.name) + " mask " + std::to_string(mask) + " slice " +
                                 std::to_string(slice) + "\n" + text);
                    const Cut straight = CutAll(*record.events, text, mask, slice);
                    const Cut underHook = CutAll(*record.events, withTable, mask, slice);
                    EXPECT_TRUE(straight.errors.empty()) << straight.errors.front();
                    EXPECT_TRUE(underHook.errors.empty()) << underHook.errors.front();
                    EXPECT_GT(straight.straightCalls, 0u);
                    EXPECT_EQ(underHook.straightCalls, 0u);
                    ASSERT_EQ(straight.entries.size(), underHook.entries.size());
                    for (std::size_t k = 0; k < straight.entries.size(); ++k) {
                        ASSERT_EQ(straight.entries[k].first, underHook.entries[k].first) << "telegram " << k;
                        ASSERT_EQ(straight.entries[k].last, underHook.entries[k].last) << "telegram " << k;
                    }
                    EXPECT_EQ(straight.open[0], underHook.open[0]);
                    EXPECT_EQ(straight.open[1], underHook.open[1]);
                }
            }
        }
    }
}

TEST(StraightSplit, WhatCouldRunOtherCodeInItKeepsTheBudget)
{
    // Each template's split would be straight by its code alone, but reaches code that
    // runs 10^7 instructions (a metamethod, a new split): it must end in the budget's
    // error, never run that code through.
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"an upvalue with an arithmetic metamethod",
         R"(local count = setmetatable({}, {__add = function() for i = 1, 1e7 do end return 1 end})
function split(value) local n = count + 1 return 2 end)"},
        {"an upvalue with an order metamethod",
         R"(local limit = setmetatable({}, {__lt = function() for i = 1, 1e7 do end return true end})
function split(value, dt) if dt < limit then return 1 end return 2 end)"},
        {"an upvalue turned into one by split_complete",
         R"(local count = 0
function split(value) count = count + 1 if count % 3 == 0 then return 1 end return 2 end
function split_complete(n)
    count = setmetatable({}, {__add = function() for i = 1, 1e7 do end return 1 end})
end)"},
        {"a split replaced by split_complete",
         R"(function split(value) if value % 3 == 0 then return 1 end return 2 end
function split_complete(n)
    split = function() for i = 1, 1e7 do end return 2 end
end)"},
        {"the strings' own metamethod",
         R"(getmetatable('').__add = function() for i = 1, 1e7 do end return 1 end
function split(value) local n = value + 'x' return 2 end)"},
    };
    VectorEventSource events(MakeEvents(TextBytes('A', "abcdefghijklmnop", 1000, 1000)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut cut = CutAll(events, c.text, 2, 100);
        ASSERT_EQ(cut.errors.size(), 1u);
        EXPECT_NE(cut.errors.front().find("overrun of allowed executions"), std::string::npos) << cut.errors.front();
    }
}
