// The trigger script in its three states (input A, input B, line states): which state
// an event goes to, what dt and changed it sees, the define chunk and finalize.

#include "tools/trigger/TriggerScripts.h"

#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/SharedStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::app;
using namespace qvx::app::trigger;
using namespace qvx::common;

namespace {

// Every call and finalize appends to the shared value "log"; each state counts its own calls.
const char* const Script = R"(
calls = 0
local function log(text) shared.set("log", (shared.get("log") or "") .. text .. " ") end
function trigger(data, dt, dir, changed)
  calls = calls + 1
  if data == 9 then error("nine") end
  log(string.format("%d/%d/%.3f/%d/%s", data, calls, dt, dir, tostring(changed)))
  return data == 7
end
function finalize() log("F" .. calls) end
)";

LogEvent EventOf(std::uint8_t type, std::uint64_t ms, std::uint16_t data)
{
    LogEvent event;
    event.SetType(type);
    event.SetTimestamp(ms * 1000000u);
    event.SetData(data);
    return event;
}

std::string TakeLog()
{
    SharedValue value;
    SharedStore::Instance().Get("log", value);
    SharedStore::Instance().Set("log", SharedValue{});
    return value.textValue;
}

struct RoutingCase {
    bool single;
    const char* log;
};

TEST(TriggerScripts, EachKindOfEventHasItsState)
{
    const std::vector<LogEvent> events = {
        EventOf(EventDataA, 1, 1),     EventOf(EventDataB, 2, 2),  EventOf(EventDataA, 5, 3),
        EventOf(EventLineState, 6, 0), EventOf(EventDataB, 10, 4), EventOf(EventDataA, 12, 5),
        EventOf(EventDataA, 13, 7),
    };
    const RoutingCase cases[] = {
        // dt from the last event of the same state, changed against the last of any
        {false,
         "1/1/0.001/1/true 2/1/0.002/2/true 3/2/0.004/1/true 0/1/0.006/3/true 4/2/0.008/2/true "
         "5/3/0.007/1/true 7/4/0.001/1/false F4 F2 F1 "},
        // --sli: the first state takes every event
        {true,
         "1/1/0.001/1/true 2/2/0.001/2/true 3/3/0.003/1/true 0/4/0.001/3/true 4/5/0.004/2/true "
         "5/6/0.002/1/true 7/7/0.001/1/false F7 F0 F0 "},
    };
    HeaderValueSource header(HeaderValues{});
    for (const RoutingCase& c : cases) {
        TakeLog();
        TriggerScripts scripts(header, false, c.single);
        ASSERT_EQ(scripts.Open(Script, "=script", ""), TriggerScripts::Opened::Ready) << scripts.ErrorText();
        std::vector<int> results;
        for (const LogEvent& event : events) {
            results.push_back(scripts.Call(event));
        }
        EXPECT_TRUE(scripts.Finalize().empty());
        EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 1})) << c.single;
        EXPECT_EQ(TakeLog(), c.log) << c.single;
    }
}

TEST(TriggerScripts, DefineChunkLoadAndCallErrors)
{
    HeaderValueSource header(HeaderValues{});
    // The define chunk runs in each state after its main chunk; the first state where it
    // fails ends the opening with its error.
    const struct {
        const char* define;
        const char* error;
    } failing[] = {
        {"calls = 100 x = = 1", "-D:1:"},
        {"while true do end", BudgetErrorText},
        {"local n = (shared.get('n') or 0) + 1 shared.set('n', n) if n == 3 then error('third') end", "-D:1: third"},
    };
    for (const auto& c : failing) {
        SharedStore::Instance().Set("n", SharedValue{});
        TriggerScripts scripts(header, false, false);
        ASSERT_EQ(scripts.Open(Script, "=script", c.define), TriggerScripts::Opened::DefineFailed) << c.define;
        EXPECT_NE(scripts.ErrorText().find(c.error), std::string::npos) << scripts.ErrorText();
    }
    {
        TriggerScripts defined(header, false, false);
        ASSERT_EQ(defined.Open(Script, "=script", "calls = 100"), TriggerScripts::Opened::Ready) << defined.ErrorText();
        TakeLog();
        EXPECT_EQ(defined.Call(EventOf(EventDataB, 1, 3)), 0);
        EXPECT_EQ(TakeLog(), "3/101/0.001/2/true ");
        // An error names its state's message; the event still counts as handed.
        EXPECT_EQ(defined.Call(EventOf(EventDataA, 2, 9)), -1);
        EXPECT_NE(defined.ErrorText().find("script:6: nine"), std::string::npos) << defined.ErrorText();
        EXPECT_EQ(defined.Call(EventOf(EventDataA, 3, 1)), 0);
        EXPECT_EQ(TakeLog(), "1/102/0.001/1/false ");
    }
    {
        TriggerScripts scripts(header, false, false);
        EXPECT_EQ(scripts.Open("function trigger(", "=broken", "x = 1"), TriggerScripts::Opened::ScriptFailed);
        EXPECT_NE(scripts.ErrorText().find("broken:1:"), std::string::npos) << scripts.ErrorText();
        TriggerScripts empty(header, false, false);
        EXPECT_EQ(empty.Open("", "=empty", ""), TriggerScripts::Opened::ScriptFailed);
        EXPECT_EQ(empty.ErrorText(), "the script is empty");
    }
}

} // namespace
