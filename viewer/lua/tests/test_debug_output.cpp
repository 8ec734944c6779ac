// The viewers' debug table: what reaches the host's sink, and that nothing a script
// passes to it is taken for a format or can stop the host.
#include "viewer/lua/LuaDebugOutput.h"
#include "viewer/lua/LuaHost.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace qvx::app;

namespace {

struct RecordingSink final : LuaDebugSink {
    std::vector<std::string> calls;
    bool throws = false;
    void Print(std::string_view line) override
    {
        if (throws)
            throw std::runtime_error("sink broken");
        calls.push_back("print:" + std::string(line));
    }
    void Clear() override { calls.push_back("clear"); }
    void SetSummarize(bool on) override { calls.push_back(on ? "summarize:on" : "summarize:off"); }
    void SetTimePrompt(bool on) override { calls.push_back(on ? "timeprompt:on" : "timeprompt:off"); }
};

void NoModule(lua_State*) {}

// A data view state with the debug table, running `script`; the error text or "".
std::string RunInDataViewHost(const std::string& script)
{
    lua_State* L = LuaNewState();
    std::string error;
    if (LuaOpenDataViewHost(L, DataViewModules(NoModule, LuaOpenDebug)) != LUA_OK || LuaRunText(L, script) != LUA_OK)
        error = LuaErrorText(L);
    lua_close(L);
    return error;
}

struct SinkScope {
    explicit SinkScope(LuaDebugSink* sink) : previous(LuaSetDebugSink(sink)) { LuaSetDebugSuspended(false); }
    ~SinkScope()
    {
        LuaSetDebugSink(previous);
        LuaSetDebugSuspended(false);
    }
    LuaDebugSink* previous;
};

} // namespace

TEST(DebugOutput, EachCallReachesTheSinkAsText)
{
    struct Case {
        const char* script;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"debug.print(1, true, nil)", {"print:1\ttrue\t"}},
        {"debug.print()", {"print:"}},
        {"debug.print(2.5, false, {}, print, 'x')", {"print:2.5\tfalse\t\t\tx"}},
        // Never a format: the text arrives as the script wrote it.
        {"debug.print('%s %n %d %%')", {"print:%s %n %d %%"}},
        {"debug.print('a\\0b', '\\xE9')", {std::string("print:a\0b\t\xE9", 11)}},
        {"debug.clear()", {"clear"}},
        {"debug.summarize(true) debug.summarize(false) debug.summarize(1) debug.summarize()",
         {"summarize:on", "summarize:off"}},
        // Only a boolean as the last argument counts.
        {"debug.timeprompt(5) debug.timeprompt(true, 5) debug.timeprompt(5, false)", {"timeprompt:off"}},
        {"debug.suspend() debug.print('hidden') debug.clear() debug.resume() debug.print('shown')",
         {"clear", "print:shown"}},
        // The table replaces the standard one, also for require.
        {"assert(require('debug') == debug and debug.sethook == nil and debug.getinfo == nil)", {}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        SinkScope scope(&sink);
        EXPECT_EQ(RunInDataViewHost(c.script), "") << c.script;
        EXPECT_EQ(sink.calls, c.calls) << c.script;
    }
}

TEST(DebugOutput, SuspensionOutlivesTheStateAndABrokenSinkStopsNothing)
{
    RecordingSink sink;
    SinkScope scope(&sink);
    EXPECT_EQ(RunInDataViewHost("debug.suspend()"), "");
    EXPECT_EQ(RunInDataViewHost("debug.print('later, another state')"), "");
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(LuaDebugSuspended());
    EXPECT_EQ(RunInDataViewHost("debug.resume() debug.print('back')"), "");
    EXPECT_EQ(sink.calls, std::vector<std::string>{"print:back"});

    sink.throws = true;
    EXPECT_EQ(RunInDataViewHost("debug.print('lost') debug.print(string.rep('x', 1 << 20))"), "");

    // Without a sink the lines go nowhere.
    LuaSetDebugSink(nullptr);
    EXPECT_EQ(RunInDataViewHost("debug.print('nowhere') debug.clear()"), "");
}
