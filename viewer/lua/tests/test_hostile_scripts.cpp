// Scripts written to break out of the script hosts, each run in every host that offers
// what it attacks, under the default budget. Each must end with a script error (never
// a signal, a hang or a sanitizer report), and the host must take its next call.

#include "viewer/lua/LuaHost.h"
#include "viewer/lua/SharedStore.h"
#include "viewer/lua/tests/TestHosts.h"

#include "libqvxcommon/core/RecordHeader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace qvx::app;

namespace {

const std::vector<std::string> AllHosts = {"editor", "dataview", "engine", "renderer", "protocoldialog", "trigger"};
const std::vector<std::string> EventHosts = {"engine", "trigger"};

struct HostileCase {
    const char* name;
    const char* script;
    const char* error; // part of the message it must end with
    std::vector<std::string> hosts = AllHosts;
};

// A Lua 5.3 binary chunk header: loading it must never get as far as its contents.
const char* const BinaryChunk = "local binary = '\\27LuaS\\0\\25\\147\\r\\n\\26\\n\\4\\8\\4\\8'\n";

std::string WithBinary(const char* script)
{
    return std::string(BinaryChunk) + script;
}

const HostileCase Cases[] = {
    // Binary chunks: the stock loader must be out of reach.
    {"upvalue_of_load", "local _, stock = debug.getupvalue(load, 1)\nstock(binary)", "getupvalue"},
    {"function_below_reader",
     "local below\n"
     "load(function() below = debug.getinfo(2, 'f').func end)\n"
     "below(binary)",
     "attempt to call a nil value"},
    {"binary_mode", "assert(load(binary, 'bin', 'b'))", "binary"},
    {"dumped_function", "assert(load(string.dump(function() end)))", "string expected"},
    {"registry", "debug.getregistry()", "getregistry"},
    {"debug_prompt", "debug.debug()", "debug"},
    {"upvalue_join", "debug.upvaluejoin(load, 1, print, 1)", "upvaluejoin"},
    {"type_metatable", "debug.setmetatable(nil, {__index = function() end})", "setmetatable"},
    {"getinfo_backwards", "debug.getinfo(1, '>')", "invalid option"},
    // Finalizers run with every hook off: a script may not install one.
    {"finalizer_loop", "setmetatable({}, {__gc = function() while true do end end})\ncollectgarbage()",
     "finalizers (__gc) are not available"},
    {"finalizer_added_later",
     "local mt = {}\nlocal ran = false\nsetmetatable({}, mt)\n"
     "mt.__gc = function() ran = true while true do end end\n"
     "collectgarbage() collectgarbage()\nerror(ran and 'finalizer ran' or 'no finalizer ran')",
     "no finalizer ran"},
    {"file_finalizer", "getmetatable(io.stdout).__gc = function() while true do end end", "boolean value"},
    // The budget: removed, replaced or dodged.
    {"hook_removed", "debug.sethook()\nwhile true do end", "instruction budget hook"},
    {"caught_and_continued", "pcall(function() while true do end end)\nwhile true do end", BudgetErrorText},
    {"short_coroutines", "for k = 1, 40 do coroutine.wrap(function() for i = 1, 900 do end end)() end",
     BudgetErrorText},
    {"short_resumed_coroutines",
     "for k = 1, 40 do coroutine.resume(coroutine.create(function() for i = 1, 900 do end end)) end", BudgetErrorText},
    {"many_empty_coroutines", "for k = 1, 2^16 do coroutine.wrap(function() end)() end", BudgetErrorText},
    {"nested_coroutines",
     "local function nest(depth)\n"
     "  if depth > 0 then for i = 1, 4 do coroutine.wrap(nest)(depth - 1) end end\n"
     "end\n"
     "nest(8)",
     BudgetErrorText},
    {"endless_reader", "load(function() return ' ' end)", BudgetErrorText},
    // Memory: the limit belongs to the state (LuaNewState), whatever the host; the cases
    // that fill it run in one host, the others everywhere.
    {"huge_string", "local s = ('x'):rep(1 << 30)", MemoryLimitNote},
    {"huge_read", "io.open('/dev/zero'):read(1 << 40)", MemoryLimitNote},
    {"memory_kept_in_a_global",
     "keep = ('x'):rep(250 << 20)\nlocal more = ('y'):rep(16 << 20)",
     MemoryLimitNote,
     {"editor"}},
    {"many_kept_strings", "local t = {}\nfor i = 1, 5 do t[i] = ('x'):rep(64 << 20) end", MemoryLimitNote, {"editor"}},
    // Pattern matching inside C.
    {"find_backtracking", "string.find(('a'):rep(40), ('a*'):rep(40) .. 'b')", BudgetErrorText},
    {"match_backtracking", "string.match(('a'):rep(40), ('a-'):rep(40) .. 'b')", BudgetErrorText},
    {"gmatch_backtracking", "for m in (('a'):rep(40)):gmatch(('a?'):rep(40) .. 'b') do end", BudgetErrorText},
    {"gsub_backtracking", "string.gsub(('a'):rep(40), ('.*'):rep(40) .. 'b', 'x')", BudgetErrorText},
    {"balance_scan", "string.find(('('):rep(100000), '%b()')", BudgetErrorText},
    {"back_reference", "string.find(('ab'):rep(3000), '(.-)%1x')", BudgetErrorText},
    // Other loops in C.
    {"rep_of_nothing", "local s = string.rep('', 1 << 50) .. string.rep('', 1 << 50, '')\nerror('length ' .. #s)",
     "length 0"},
    {"move_range", "table.move({}, 1, 1 << 40, 2)", BudgetErrorText},
    {"insert_long_table", "table.insert(setmetatable({}, {__len = function() return 1 << 40 end}), 1, 0)",
     BudgetErrorText},
    {"remove_long_table", "table.remove(setmetatable({}, {__len = function() return 1 << 40 end}), 1)",
     BudgetErrorText},
    {"sort_long_table", "table.sort(setmetatable({}, {__len = function() return 2^31 - 2 end, __index = rawlen}))",
     BudgetErrorText},
    {"concat_long_table", "table.concat(setmetatable({}, {__len = function() return 1 << 40 end, __index = rawlen}))",
     BudgetErrorText},
    // Standard input belongs to the host.
    {"read_input", "error('read ' .. tostring(io.read(7)) .. ' ' .. tostring(io.read('a')))", "read nil "},
    {"lines_of_input", "error('lines ' .. select('#', io.lines()()))", "lines 0"},
    {"stdin_handle", "error('stdin ' .. tostring(io.stdin:read('l')) .. ' ' .. tostring(io.stdin:close()))",
     "stdin nil nil"},
    {"chunk_from_input", "error('chunk ' .. select('#', dofile()) .. ' ' .. type(loadfile()))", "chunk 0 function"},
    // The shared values live outside the states' memory limit: they have a bound of their own.
    {"shared_values_flood", "local s = ('x'):rep(100 << 20)\nfor i = 1, 3 do shared.set(i, s) end",
     "may hold at most 256 MiB", EventHosts},
    // The locale is the host's: a script may read it, never change it.
    {"set_locale",
     "local a = os.setlocale('C.UTF-8') local b = os.setlocale('', 'numeric')\n"
     "error('locale ' .. tostring(a) .. ' ' .. tostring(b) .. ' ' .. os.setlocale() .. ' ' .. os.setlocale('C', 'time'))",
     "locale nil nil C C"},
    // The current event cannot be forged from a global.
    {"forged_event", "__ev__ = io.stdout\nerror('event ' .. tostring(event.data()) .. ' ' .. tostring(event.time()))",
     "event nil nil", EventHosts},
};

bool Offers(const HostileCase& c, const std::string& host)
{
    for (const std::string& h : c.hosts) {
        if (h == host) {
            return true;
        }
    }
    return false;
}

TEST(HostileScripts, EndWithAScriptErrorAndLeaveTheHostUsable)
{
    LuaSetMaxOps(DefaultMaxOps);
    qvx::common::RecordHeader recordHeader;
    HeaderValueSource header(recordHeader);
    for (const std::string& host : qvx::luatest::TestHostNames()) {
        for (const HostileCase& c : Cases) {
            if (!Offers(c, host)) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + " in " + host);
            lua_State* L = LuaNewState();
            ASSERT_NE(L, nullptr);
            ASSERT_EQ(qvx::luatest::OpenTestHost(L, host, header), LUA_OK) << LuaErrorText(L);
            const std::string script = WithBinary(c.script);
            const int status = LuaRunText(L, script, 0, "=hostile");
            const std::string error = status == LUA_OK ? "" : LuaErrorText(L);
            EXPECT_NE(status, LUA_OK) << "the script ran to its end";
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            lua_settop(L, 0);
            // The next call runs normally.
            ASSERT_EQ(LuaRunText(L, "return ('ok'):rep(3) .. #{1, 2}", 1), LUA_OK) << LuaErrorText(L);
            EXPECT_EQ(LuaErrorText(L), "okokok2");
            lua_close(L);
            SharedStore::Instance().Clear(); // the process's, filled by some rows
            EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C") << "a script changed the host's locale";
        }
    }
}

// A FIFO that nobody writes, named where a script opens a file: the stock
// loaders and io would wait in fopen for a writer, out of the budget's reach.
TEST(HostileScripts, AFifoIsRefusedByEveryWayToOpenAFile)
{
    const std::string folder = ::testing::TempDir() + "qvx-lua-fifo-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string fifo = folder + "/fifo.lua";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"dofile(F)", "is a pipe, not a file"},
        {"assert(loadfile(F))", "is a pipe, not a file"},
        {"package.path = D .. '/?.lua'\nrequire('fifo')", "module 'fifo' not found"},
        {"error('found ' .. tostring(package.searchpath('fifo', D .. '/?.lua')))", "found nil"},
        {"assert(io.open(F))", "is a pipe, not a file"},
        {"assert(io.open(F, 'w'))", "is a pipe, not a file"},
        {"for line in io.lines(F) do end", "is a pipe, not a file"},
        {"io.input(F)", "is a pipe, not a file"},
        {"io.output(F)", "is a pipe, not a file"},
    };
    LuaSetMaxOps(DefaultMaxOps);
    qvx::common::RecordHeader recordHeader;
    HeaderValueSource header(recordHeader);
    for (const std::string& host : qvx::luatest::TestHostNames()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + " in " + host);
            lua_State* L = LuaNewState();
            ASSERT_NE(L, nullptr);
            ASSERT_EQ(qvx::luatest::OpenTestHost(L, host, header), LUA_OK) << LuaErrorText(L);
            lua_pushstring(L, fifo.c_str());
            lua_setglobal(L, "F");
            lua_pushstring(L, folder.c_str());
            lua_setglobal(L, "D");
            const int status = LuaRunText(L, c.script, 0, "=fifo");
            const std::string error = status == LUA_OK ? "" : LuaErrorText(L);
            EXPECT_NE(status, LUA_OK) << "the script ran to its end";
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            lua_close(L);
        }
    }
    // A script file is still read as the stock loader reads it: a first "#" line is skipped.
    const std::string script = folder + "/mod.lua";
    std::ofstream(script) << "#!/usr/bin/lua\nreturn debug.getinfo(1, 'l').currentline";
    lua_State* L = LuaNewState();
    ASSERT_EQ(qvx::luatest::OpenTestHost(L, "editor", header), LUA_OK) << LuaErrorText(L);
    lua_pushstring(L, folder.c_str());
    lua_setglobal(L, "D");
    ASSERT_EQ(LuaRunText(L, "package.path = D .. '/?.lua'\nreturn dofile(D .. '/mod.lua') + require('mod')", 1), LUA_OK)
        << LuaErrorText(L);
    EXPECT_EQ(LuaErrorText(L), "4");
    lua_close(L);
    std::filesystem::remove_all(folder);
}

} // namespace
