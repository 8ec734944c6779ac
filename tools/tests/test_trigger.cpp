// qvx_trigger through real pipes with small Lua trigger scripts.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

using namespace qvx::testsupport;

namespace {

// Data events 0..19 (every fourth on input B, value = number), with a line-state
// event after every fifth.
std::vector<LogEvent> TriggerEvents()
{
    std::vector<LogEvent> events;
    uint32_t n = 0;
    for (int i = 0; i < 20; ++i) {
        events.push_back(MakeEvent(i % 4 == 3 ? 1 : 0, 1000000u * (n + 1), static_cast<uint16_t>(i), 0, 0, n));
        ++n;
        if (i % 5 == 4) {
            events.push_back(MakeEvent(2, 1000000u * (n + 1), 0, static_cast<uint8_t>(i), 0xFF, n));
            ++n;
        }
    }
    return events;
}

std::vector<uint32_t> Numbers(const std::string& bytes)
{
    std::vector<uint32_t> n;
    for (const LogEvent& e : ParseEvents(bytes))
        n.push_back(e.Type() == 6 ? 1000 + e.Data() : e.Number());
    return n;
}

std::string Script(const std::string& name, const std::string& text)
{
    // Messages name the file: each script is a "script.lua" in a folder of its own.
    static const TempFolder scripts("trigger-scripts");
    std::filesystem::create_directories(scripts.File(name));
    return scripts.Write(name + "/script.lua", text);
}

struct TriggerCase {
    const char* name;
    std::string script;
    std::vector<std::string> args;
    std::vector<uint32_t> written; // markers as 1000 + data
    std::string warning = {}; // standard error's whole text
};

class TriggerRuns : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerRuns, WritesTheWindow)
{
    const TriggerCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back(Script(c.name, c.script));
    std::string header = StandardHeader();
    RunResult r = RunProgram("qvx_trigger", args, header + EventBytes(TriggerEvents()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning.empty() ? "" : "qvx_trigger: warning: " + c.warning + "\n");
    if (c.written.empty()) {
        EXPECT_TRUE(r.out.empty());
        return;
    }
    ASSERT_GE(r.out.size(), 3072u);
    EXPECT_EQ(r.out.substr(0, 3072), header);
    EXPECT_EQ(Numbers(r.out.substr(3072)), c.written);
}

// Data value = index of the data event; event numbers count line-state events too.
const char* const kAt10 = "function trigger(d) return d == 9 end"; // the 10th data event, number 10
const char* const kAt5And9 = "function trigger(d) return d == 4 or d == 8 end";

INSTANTIATE_TEST_SUITE_P(
    Table, TriggerRuns,
    ::testing::Values(TriggerCase{"never", "function trigger() return false end", {}, {}},
                      TriggerCase{"defaults", kAt10, {}, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                          12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
                      TriggerCase{"pre2_post3", kAt10, {"--pre-trigger=2", "--post-trigger=3"}, {8, 9, 10, 11, 12}},
                      TriggerCase{"post0", kAt10, {"--pre-trigger=1", "--post-trigger=0"}, {9, 10}},
                      TriggerCase{"post1", kAt10, {"--pre-trigger=1", "--post-trigger=1"}, {9, 10}},
                      TriggerCase{"multi",
                                  kAt5And9,
                                  {"--multi-trigger", "--pre-trigger=2", "--post-trigger=1"},
                                  {2, 3, 4, 1000, 1001, 7, 8, 9, 1000, 1001}},
                      TriggerCase{"zero_is_true",
                                  "function trigger(d) if d == 2 then return 0 end end",
                                  {"--pre-trigger=0", "--post-trigger=2"},
                                  {2, 3}},
                      TriggerCase{"signal_source",
                                  "function trigger(d, dt, dir) return dir == 3 end",
                                  {"--trigger-source=signal", "--pre-trigger=1", "--post-trigger=2"},
                                  {4, 5, 6}},
                      TriggerCase{"unknown_source_is_data",
                                  kAt10,
                                  {"--trigger-source=foo", "--pre-trigger=1", "--post-trigger=1"},
                                  {9, 10},
                                  "--trigger-source foo is neither data nor signal: data is taken"},
                      TriggerCase{"define_after_main",
                                  "limit = 1\nfunction trigger(d) return d == limit end",
                                  {"-D", "limit=5", "--pre-trigger=0", "--post-trigger=1"},
                                  {6}},
                      TriggerCase{
                          "pass_through",
                          "function trigger() error('ignored') end",
                          {"--pass-through"},
                          {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Trigger, ArgumentsAndModules)
{
    std::string script = Script("args", R"(
count = { 0, 0, 0 }
function trigger(data, dt, dir, changed)
  if event.number() == 3 then
    io.stderr:write(string.format("data=%d dt=%.6f dir=%d changed=%s level1=%s time=%.3f start=%d\n",
      data, dt, dir, tostring(changed), tostring(event.level(1)), event.time(), record.starttime()))
  end
  shared.set("last", data)
  return false
end
function finalize()
  io.stderr:write("finalize ev=" .. tostring(event.number()) .. " last=" .. tostring(shared.get("last")) .. "\n")
end
)");
    // A start time after 2038 stays unsigned.
    RunResult r = RunProgram("qvx_trigger", {script}, StandardHeader(4026531840u) + EventBytes(TriggerEvents()));
    ASSERT_EQ(r.status, 0) << r.err;
    // Event 3 is the first data event of input B: dt from time 0, the type changed.
    EXPECT_NE(r.err.find("data=3 dt=0.004000 dir=2 changed=true level1=0 time=0.004 start=4026531840\n"),
              std::string::npos)
        << r.err;
    std::size_t first = r.err.find("finalize ev=nil last=19\n");
    ASSERT_NE(first, std::string::npos) << r.err;
    std::size_t second = r.err.find("finalize ev=nil last=19\n", first + 1);
    ASSERT_NE(second, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("finalize ev=nil last=19\n", second + 1), std::string::npos) << r.err;
}

struct FailureCase {
    const char* name;
    std::string script;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
};

TEST(Trigger, Failures)
{
    const FailureCase cases[] = {
        {"runtime_error",
         "function trigger(d)\n  if d == 3 then\n    error('bad value')\n  end\nend",
         {},
         255,
         "script.lua:3: bad value"},
        {"endless", "function trigger() while true do end end", {}, 255, "overrun of allowed executions"},
        {"no_function", "x = 1", {}, 255, "global 'trigger'"},
        {"load_error", "x = = 1", {}, 255, "Script error!\n"},
        {"empty", "", {}, 255, "Script error!\nthe script is empty"},
        {"bad_utf16",
         "\xFF\xFE"
         "a",
         {},
         255,
         "Cannot read the script file!"},
        // a -D chunk that fails ends the tool before any output, even where the script triggers
        {"define_error", "function trigger() return true end", {"-D", "x = = 2"}, 255, "error in the -D chunk: -D:1:"},
        {"define_budget",
         "function trigger() return true end",
         {"-D", "while true do end"},
         255,
         "error in the -D chunk: -D:1: overrun of allowed executions"},
        {"debug", "function trigger() return true end", {"--debug"}, 0, "--debug"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(Script(c.name, c.script));
        RunResult r = RunProgram("qvx_trigger", args, StandardHeader() + EventBytes(TriggerEvents()));
        EXPECT_EQ(r.status, c.exitCode) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        if (c.name == std::string("debug") || std::string(c.name).starts_with("define_")) {
            EXPECT_TRUE(r.out.empty()) << c.name;
        }
    }
}

// finalize runs once in each of the three states; an error there is told on standard
// error with its position, once for each different text, and the run still ends as it
// would without it: the window is written and the exit status is 0.
TEST(Trigger, FinalizeErrorsAreToldAndKeepTheExitStatus)
{
    const struct {
        const char* name;
        const char* finalize;
        std::vector<std::string> errors; // after the script's path
    } cases[] = {
        {"finalize_nil",
         "function finalize()\n  local x = nil\n  return x.y\nend",
         {":5: attempt to index a nil value (local 'x')"}},
        // up to the trigger: 8 data events of input A, 2 of input B; line states are not handed
        {"finalize_per_state",
         "function finalize()\n  error('calls ' .. calls)\nend",
         {":4: calls 8", ":4: calls 2", ":4: calls 0"}},
        {"finalize_endless", "function finalize() while true do end end", {":3: overrun of allowed executions"}},
        {"finalize_fine", "function finalize() return false end", {}},
    };
    for (const auto& c : cases) {
        const std::string path = Script(c.name,
                                        std::string("calls = 0\nfunction trigger(d) calls = calls + 1 "
                                                    "return d == 9 end\n") +
                                            c.finalize);
        RunResult r = RunProgram("qvx_trigger", {"--pre-trigger=0", "--post-trigger=1", path},
                                 StandardHeader() + EventBytes(TriggerEvents()));
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        // One line each, the script named as Lua names it (a long path shortened).
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(r.err.substr(at, end - at));
        ASSERT_EQ(lines.size(), c.errors.size()) << c.name << ": " << r.err;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].starts_with("qvx_trigger: error in finalize(): ")) << lines[i];
            EXPECT_TRUE(lines[i].ends_with(std::string(c.name) + "/script.lua" + c.errors[i])) << lines[i];
        }
        ASSERT_GE(r.out.size(), 3072u) << c.name;
        EXPECT_EQ(Numbers(r.out.substr(3072)), std::vector<uint32_t>{10}) << c.name;
    }
}

TEST(Trigger, CommandLine)
{
    const std::vector<std::string> refused[] = {
        {"--pre-trigger=1000001", "s.lua"}, {"--post-trigger=-1", "s.lua"}, {}, {"-h"}};
    for (const auto& args : refused)
        EXPECT_EQ(RunProgram("qvx_trigger", args, "").status, 255);
    RunResult r = RunProgram("qvx_trigger", {"/no/such/script.lua"}, StandardHeader());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("Script file not found! /no/such/script.lua"), std::string::npos);
    r = RunProgram("qvx_trigger", {"-V"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.out.empty());
}

} // namespace

namespace {

// The script is handed the same events, with the same dt and changed, whether the tool
// passes everything through or not: an event it is not handed (a line state in a data
// run, a gap or a start-time marker) is never its previous event.
TEST(Trigger, PassThroughHandsTheScriptTheSameEvents)
{
    const std::string script = Script("same_events", R"(
function trigger(data, dt, dir, changed)
  io.stderr:write(string.format("%d %.6f %d %s\n", data, dt, dir, tostring(changed)))
  return false
end
)");
    std::vector<LogEvent> events = TriggerEvents();
    events.insert(events.begin() + 8, MakeEvent(qvx::common::EventGap, 8500000u, 0, 0, 0, 99));
    events.insert(events.begin() + 3, MakeEvent(qvx::common::EventMarkerStartTime, 3500000u, 0, 0, 0, 98));
    const std::string input = StandardHeader() + EventBytes(events);
    for (const char* source : {"--trigger-source=data", "--trigger-source=signal"}) {
        const RunResult plain = RunProgram("qvx_trigger", {source, script}, input);
        const RunResult passed = RunProgram("qvx_trigger", {source, "--pass-through", script}, input);
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(passed.status, 0) << passed.err;
        EXPECT_FALSE(plain.err.empty());
        EXPECT_EQ(passed.err, plain.err) << source;
        EXPECT_EQ(passed.out, input);
    }
}

// Standard input is the record stream: whatever a script reads through io or a loader
// without a file name comes from an empty input, and every event still goes through.
// (A script that could read standard input would block here waiting for bytes the test
// sends only after the first event came out, and would then take them.)
TEST(Trigger, ScriptsNeverReadTheRecordStream)
{
    const std::string script = Script("stdin", R"(
function trigger()
  assert(io.read(7) == nil and io.read("a") == "" and io.lines()() == nil)
  assert(io.stdin:read(1) == nil and select("#", dofile()) == 0 and loadfile()() == nil)
  return true
end
)");
    const std::string header = StandardHeader();
    const std::vector<LogEvent> events = TriggerEvents();
    Sandbox sandbox;
    Process trigger(sandbox, "qvx_trigger", {"--pre-trigger=0", script});
    trigger.WriteStdin(header + EventBytes({events[0]}));
    ASSERT_TRUE(trigger.WaitForOutput(3072 + 24, std::chrono::seconds(60))) << trigger.ErrorText();
    trigger.WriteStdin(EventBytes(std::vector<LogEvent>(events.begin() + 1, events.end())));
    trigger.CloseStdin();
    EXPECT_EQ(trigger.Wait(), 0) << trigger.ErrorText();
    EXPECT_EQ(trigger.Output(), header + EventBytes(events));
}

// A stop signal lets the running script call finish: after the first the tool takes the
// rest of its input (each call near its budget), after the second it ends at once.
TEST(Trigger, StopSignalsNeverAbortAScriptCall)
{
    const std::string script = Script("stop", "function trigger() for i = 1, 4500 do end return false end");
    const std::string header = StandardHeader();
    const std::vector<LogEvent> events = TriggerEvents();
    const auto part = [&](std::size_t from, std::size_t to) {
        return EventBytes(std::vector<LogEvent>(events.begin() + from, events.begin() + to));
    };
    const std::chrono::seconds timeout(60);
    {
        Sandbox sandbox;
        Process trigger(sandbox, Pipeline{"exec qvx_trigger --pass-through " + script});
        trigger.WriteStdin(header + part(0, 1));
        ASSERT_TRUE(trigger.WaitForOutput(3072 + 24, timeout)) << trigger.ErrorText();
        trigger.SignalGroup(SIGINT);
        trigger.WriteStdin(part(1, events.size()));
        ASSERT_TRUE(trigger.WaitForOutput(3072 + events.size() * 24, timeout)) << trigger.ErrorText();
        trigger.CloseStdin();
        EXPECT_EQ(trigger.Wait(), 0) << trigger.ErrorText();
        EXPECT_EQ(trigger.Output(), header + EventBytes(events));
        EXPECT_EQ(trigger.ErrorText(), "");
    }
    {
        Sandbox sandbox;
        Process trigger(sandbox, Pipeline{"exec qvx_trigger --pass-through " + script});
        trigger.WriteStdin(header + part(0, 1));
        ASSERT_TRUE(trigger.WaitForOutput(3072 + 24, timeout)) << trigger.ErrorText();
        trigger.SignalGroup(SIGINT);
        trigger.WriteStdin(part(1, 2)); // once it came through, the first signal was taken
        ASSERT_TRUE(trigger.WaitForOutput(3072 + 2 * 24, timeout)) << trigger.ErrorText();
        trigger.SignalGroup(SIGINT);
        EXPECT_EQ(trigger.Wait(), 128 + SIGINT); // the input is still open
    }
}

} // namespace
