// The split side: how line states change the telegram under construction, what split
// receives, the conversions of its result, filters, split_complete's checked bounds,
// and templates that try to break the host.

#include "views/protocol/core/LineStates.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TemplateEngine.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

// A template whose split returns the line states of a list, one per call.
std::string Scripted(const std::string& states)
{
    // The counter lives in the chunk beside split, so it starts at 0 with every Load and advances
    // by one per call. A call past the end of the list would return nil, so a case lists at least
    // as many states as it has steps.
    return "local s = {" + states + "}\nlocal i = 0\nfunction split(v, dt, dc, bytes)\n i = i + 1\n return s[i]\nend\n";
}

// What one call must leave behind: the state handed back, then the range and the collected bytes
// of the telegram under construction. A range of -1, -1 means that none is open.
struct Step {
    int state;
    std::int32_t first;
    std::int32_t last;
    std::string bytes;
};

TEST(TemplateEngine, LineStatesChangeTheTelegramUnderConstruction)
{
    struct Case {
        const char* name;
        std::string states;
        std::vector<Step> steps;
    };
    // States add up: 5 is 1 + 4, started and completed at once, and 17 is 1 + 16. After a
    // completed event the range can still grow while the bytes begin anew: the 2 that follows the
    // 4 gives 0..3 with "d" alone. In "removed keeps a pending mark" the later start reaches back
    // to event 0 and takes its byte, but not that of the removed event 1, hence 0..2 with "ac".
    const Case cases[] = {
        {"one telegram per event", "5,5,5", {{5, 0, 0, ""}, {5, 1, 1, ""}, {5, 2, 2, ""}}},
        {"started, modified, completed", "1,2,4,2", {{1, 0, 0, "a"}, {2, 0, 1, "ab"}, {4, 0, 2, ""}, {2, 0, 3, "d"}}},
        // The marked event opens the next telegram, before the started one.
        {"marked then started", "1,16,1", {{1, 0, 0, "a"}, {16, 0, 1, "ab"}, {1, 1, 2, "bc"}}},
        {"started + marked forgets the mark", "1,16,17", {{1, 0, 0, "a"}, {16, 0, 1, "ab"}, {17, 2, 2, "c"}}},
        {"removed keeps a pending mark", "16,8,1", {{16, 0, 0, "a"}, {8, -1, -1, ""}, {1, 0, 2, "ac"}}},
        {"unchanged and unknown values", "0,3,99", {{0, -1, -1, ""}, {3, -1, -1, ""}, {99, -1, -1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateEngine engine;
        ASSERT_TRUE(engine.Load(Scripted(c.states))) << engine.GetError();
        // Step i is fed event i, so these four bytes limit a case to four steps.
        const auto events = MakeEvents(TextBytes('A', "abcd", 1000, 1000));
        SequenceList list;
        LogEvent none;
        // An event of type EventNone stands for "nothing came before" in the first step.
        none.SetType(qvx::common::EventNone);
        LogEvent previous = none;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // All bytes come from input A, so the previous event of the same input and the
            // previous event of either input are the same one here.
            const int r = engine.ApplyLineState(events[i], previous, previous, list);
            previous = events[i];
            EXPECT_EQ(r, c.steps[i].state) << "event " << i;
            EXPECT_EQ(engine.First(), c.steps[i].first) << "event " << i;
            EXPECT_EQ(engine.Last(), c.steps[i].last) << "event " << i;
            EXPECT_EQ(engine.Bytes(), c.steps[i].bytes) << "event " << i;
        }
    }
}

// The template raises its arguments as an error, which makes GetError the way to read what split
// received. Level 0 keeps Lua from putting a chunk name and line in front, so the texts can be
// compared exactly.
TEST(TemplateEngine, SplitReceivesValueTimeDirectionBytesAndFilter)
{
    TemplateEngine engine;
    ASSERT_TRUE(engine.Load("seen = {}\nfunction split(v, dt, dc, bytes, filter)\n"
                            " seen[#seen + 1] = string.format('%d %.6f %s %s %s', v, dt, tostring(dc), bytes, filter)\n"
                            " error(seen[#seen], 0)\nend\n"));
    engine.SetFilter("F");
    // Timestamps are nanoseconds and dt is seconds: 2500000000 becomes 2.500000. The value 0x141
    // is 321, and its low byte 0x41 is the "A" seen in the bytes.
    auto events = MakeEvents({{'A', 2500000000ULL, 0x141}, {'B', 2600000000ULL, 'b'}, {'A', 2700000000ULL, 'c'}});
    LogEvent none;
    none.SetType(qvx::common::EventNone);
    SequenceList list;
    // The first event of an input: dirchange and its own time as dt; the ninth bit
    // reaches split, only the low byte the bytes.
    EXPECT_EQ(engine.ApplyLineState(events[0], none, none, list), kSplitFailed);
    EXPECT_EQ(engine.GetError(), "321 2.500000 true A F");
    // The second argument sets dt, 2.7 s - 2.5 s = 0.2 s, although B's event at 2.6 s is nearer.
    // The third one sets dirchange, true here because that event came from B. The bytes are "c"
    // and not "Ac": a call that failed adds nothing to the telegram.
    EXPECT_EQ(engine.ApplyLineState(events[2], events[0], events[1], list), kSplitFailed);
    EXPECT_EQ(engine.GetError(), "99 0.200000 true c F");
    // With A's own event as the last one of either input, dt stays at 0.2 s and dirchange turns
    // false.
    EXPECT_EQ(engine.ApplyLineState(events[2], events[0], events[0], list), kSplitFailed);
    EXPECT_EQ(engine.GetError(), "99 0.200000 false c F");
}

TEST(TemplateEngine, ResultsThatAreNoIntegerCountAsUnchanged)
{
    // What counts is whether the result converts to an integer, not its Lua type: the float 2.0
    // and the string '4' do, 2.5 does not. 2^40 is a whole number but too large for a 32-bit
    // state.
    const std::pair<const char*, int> cases[] = {
        {"2.0", kModified},  {"2.5", kUnchanged}, {"'x'", kUnchanged},  {"nil", kUnchanged},
        {"'4'", kCompleted}, {"{}", kUnchanged},  {"2^40", kUnchanged},
    };
    for (const auto& [result, expected] : cases) {
        TemplateEngine engine;
        ASSERT_TRUE(engine.Load(std::string("function split() return ") + result + " end"));
        const auto events = MakeEvents({{'A', 1, 'a'}});
        SequenceList list;
        // CallSplit takes the telegram's bytes from its caller, where ApplyLineState collects them
        // itself. This way the conversion is tested without any telegram state.
        EXPECT_EQ(engine.CallSplit(events[0], events[0], events[0], "a", list), expected) << result;
    }
}

TEST(TemplateEngine, LoadReportsErrorsAndReadsFilters)
{
    struct Case {
        const char* text;
        bool loads;
        const char* error; // part of the error text
        const char* filters;
    };
    // "template:1:" is the chunk name and line that Lua puts before a syntax error. A template
    // without split still loads, and so does one whose filters function raises an error or returns
    // a table. A number from filters is taken as its text.
    const Case cases[] = {
        {"", false, "Empty script", ""},
        {"function split(", false, "template:1:", ""},
        {"error({})", false, "", ""}, // an error value that is no text
        {"function split() end", true, "", ""},
        {"function filters() return 'a,b,c' end", true, "", "a,b,c"},
        {"function filters() error('x') end", true, "", ""},
        {"function filters() return {} end", true, "", ""},
        {"function filters() return 12 end", true, "", "12"},
    };
    for (const Case& c : cases) {
        TemplateEngine engine;
        EXPECT_EQ(engine.Load(c.text), c.loads) << c.text;
        EXPECT_NE(engine.GetError().find(c.error), std::string::npos) << c.text << ": " << engine.GetError();
        EXPECT_EQ(engine.GetFilters(), c.filters) << c.text;
    }
}

TEST(TemplateEngine, SplitCompleteBoundsAreChecked)
{
    // ok is what the call returns, and first and last are the entries to remove, with -1, -1 for
    // none. A table that does not hold exactly two values removes nothing and is no error. Two
    // values that are out of order, out of range or not whole numbers are an error. Strings are
    // refused here, unlike in split's result, while 1.0 and 2.0 pass as 1 and 2.
    struct Case {
        const char* result;
        bool ok;
        std::int64_t first;
        std::int64_t last;
    };
    // n = 3: the entries 0..3 may go.
    const Case cases[] = {
        {"{0, 1}", true, 0, 1},      {"{3, 3}", true, 3, 3},        {"nil", true, -1, -1},
        {"{1}", true, -1, -1},       {"{1, 2, 3}", true, -1, -1},   {"{1.0, 2.0}", true, 1, 2},
        {"{2, 1}", false, -1, -1},   {"{-1, 0}", false, -1, -1},    {"{0, 4}", false, -1, -1},
        {"{0.5, 1}", false, -1, -1}, {"{'0', '1'}", false, -1, -1}, {"{0, 1/0}", false, -1, -1},
    };
    VectorEventSource events(MakeEvents(TextBytes('A', "abcd", 0, 10)));
    for (const Case& c : cases) {
        TemplateEngine engine;
        ASSERT_TRUE(engine.Load(std::string("function split() return 1 end\nfunction split_complete(n) return ") +
                                c.result + " end"));
        EXPECT_TRUE(engine.HasSplitComplete());
        SequenceList list;
        // One entry more than 0..3, so {0, 4} has to fail on n = 3 and not on the length of the
        // list.
        list.entries.resize(5);
        std::int64_t first = -1;
        std::int64_t last = -1;
        EXPECT_EQ(engine.CallSplitComplete(3, list, events, first, last), c.ok) << c.result;
        EXPECT_EQ(first, c.first) << c.result;
        EXPECT_EQ(last, c.last) << c.result;
    }
}

TEST(TemplateEngine, SplitCompleteIsLookedUpAtEveryCall)
{
    // The first call replaces split_complete; the second calls whatever _G then gives
    // for the name, as a global read would (metamethods included).
    struct Case {
        // Lua text placed right after "split_complete = ". It may therefore go on with a second
        // statement, as the row that sets a metatable on _G does.
        const char* replacement;
        bool ok;
        std::int64_t first;
        std::int64_t last;
        const char* error;
    };
    // With n = 3 the plain function gives {1, 2}. A __call handler gets the called table first, so
    // n is its second parameter. The __index handler on _G is reached because the name was set to
    // nil before, which makes the raw lookup miss.
    const Case cases[] = {
        {"function(n) return {1, n - 1} end", true, 1, 2, ""},
        {"setmetatable({}, {__call = function(_, n) return {n, n} end})", true, 3, 3, ""},
        {"nil; setmetatable(_G, {__index = function(_, k) return k == 'split_complete' and "
         "function(n) return {0, n} end or nil end})",
         true, 0, 3, ""},
        {"nil", false, -1, -1, "attempt to call a nil value"},
        {"42", false, -1, -1, "attempt to call a number value"},
    };
    VectorEventSource events(MakeEvents(TextBytes('A', "abcd", 0, 10)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        TemplateEngine engine;
        ASSERT_TRUE(engine.Load(std::string("function split() return 1 end\n"
                                            "function split_complete(n) split_complete = ") +
                                c.replacement + " end"))
            << engine.GetError();
        SequenceList list;
        list.entries.resize(5);
        std::int64_t first = -1;
        std::int64_t last = -1;
        // This call still runs the original function. It swaps the global and returns nothing,
        // which counts as success with no entries to remove.
        ASSERT_TRUE(engine.CallSplitComplete(3, list, events, first, last)) << engine.GetError();
        EXPECT_EQ(first, -1);
        EXPECT_EQ(engine.CallSplitComplete(3, list, events, first, last), c.ok) << engine.GetError();
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_NE(engine.GetError().find(c.error), std::string::npos) << engine.GetError();
    }
}

TEST(TemplateEngine, SequencesGetReadsTheBytesOfTheEntrysInput)
{
    // Inputs mixed within the entries, entries longer than the reads of the source and
    // of more than 16384 bytes (whole); each gives its first event's input, the bytes of
    // that input's events (the last 8 shown) and its start (whole seconds).
    std::vector<Byte> bytes;
    // Positions 0..39, one per second, every third one from B. The data '0' + k differs at each
    // position, so a wrong or missing byte shows in the text.
    for (std::uint16_t k = 0; k < 40; ++k)
        bytes.push_back({k % 3 == 2 ? 'B' : 'A', k * 1000000000ull, static_cast<std::uint16_t>('0' + k)});
    // Positions 40..20039, all from A and all within the second 40. The record ends there, at
    // 20040 events.
    for (std::uint16_t k = 0; k < 20000; ++k)
        bytes.push_back({'A', 40000000000ull + k, static_cast<std::uint16_t>('a' + k % 26)});
    VectorEventSource events(MakeEvents(bytes));
    SequenceList list;
    // {2, 38} starts on a B event and yields B's 13 bytes, while {0, 39} yields A's 27. {40,
    // 20039} is the one with 20000 bytes. {30, 20100} runs past the record and is cut at its end.
    // {20040, 20100} starts behind it and {-1, -1} has no range yet: both give input 1, no bytes
    // and start 0.
    list.entries = {{0, 39}, {2, 38}, {10, 10}, {17, 33}, {30, 20100}, {40, 20039}, {20040, 20100}, {-1, -1}};
    const auto expected = [&](const Sequence& entry) {
        std::string taken;
        const LogEvent& first = events.Events()[static_cast<std::size_t>(std::max(entry.first, 0))];
        for (std::int64_t k = entry.first; entry.first >= 0 && k <= entry.last && k < events.Count(); ++k) {
            const LogEvent& e = events.Events()[static_cast<std::size_t>(k)];
            if (e.Type() == first.Type())
                taken.push_back(static_cast<char>(e.Data()));
        }
        const bool read = entry.first >= 0 && static_cast<std::uint32_t>(entry.first) < events.Count();
        // Lua counts the inputs from 1, Type() from 0. Entry {17, 33} becomes "2:6:ADGJMP:17":
        // input B, the six bytes at 17, 20 and so on to 32, started at second 17.
        return std::to_string(read ? first.Type() + 1 : 1) + ":" + std::to_string(taken.size()) + ":" +
               taken.substr(taken.size() - std::min<std::size_t>(8, taken.size())) + ":" +
               std::to_string(read ? first.Timestamp() / 1000000000u : 0);
    };
    std::string wanted;
    for (const Sequence& entry : list.entries)
        wanted += expected(entry) + " ";
    // The script asks for one index more than the list has, and that one must give nil.
    wanted += "nil";
    TemplateEngine engine;
    ASSERT_TRUE(engine.Load(R"(
function split() return 1 end
function split_complete(n)
  local parts = {}
  for i = 0, n + 1 do
    local dir, s, start = sequences.get(i)
    parts[#parts + 1] = dir and (dir .. ':' .. #s .. ':' .. s:sub(-8) .. ':' .. math.floor(start)) or 'nil'
  end
  error(table.concat(parts, ' '), 0)
end)"));
    std::int64_t first = -1;
    std::int64_t last = -1;
    // The failure is intended: the template reports through error, and n is the last index, 7, so
    // its loop runs from 0 to 8.
    EXPECT_FALSE(engine.CallSplitComplete(static_cast<std::int64_t>(list.entries.size()) - 1, list, events, first,
                                          last));
    EXPECT_EQ(engine.GetError(), wanted);
}

TEST(TemplateEngine, HostileTemplatesEndInAnErrorNeverAHang)
{
    struct Case {
        const char* name;
        const char* text;
        bool loads;
    };
    // Load runs the main chunk, so an endless one already fails there. The recursion adds 1 to its
    // result because a plain "return f()" would be a tail call, which uses no further stack and
    // would never overflow.
    const Case cases[] = {
        {"endless main chunk", "while true do end", false},
        {"endless split", "function split() while true do end end", true},
        {"memory in split", "function split() local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1000) .. i end end",
         true},
        {"deep recursion", "local function f() return 1 + f() end function split() return f() end", true},
        {"forged event global", "__ev__ = 12 function split() return event.data() end", true},
    };
    const auto events = MakeEvents({{'A', 1, 'a'}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateEngine engine;
        ASSERT_EQ(engine.Load(c.text), c.loads) << engine.GetError();
        if (!c.loads) {
            EXPECT_FALSE(engine.GetError().empty());
            continue;
        }
        SequenceList list;
        // For the forged global this returns 97, the code of 'a', passed on as it is although it
        // names no line state.
        const int r = engine.CallSplit(events[0], events[0], events[0], "a", list);
        if (std::string(c.name) == "forged event global") {
            EXPECT_EQ(r, 'a'); // event.data reads the host's copy, not the global
        } else {
            EXPECT_EQ(r, kSplitFailed);
            EXPECT_FALSE(engine.GetError().empty());
        }
        // The state stays usable after the error.
        EXPECT_EQ(engine.CallSplit(events[0], events[0], events[0], "a", list) == kSplitFailed,
                  std::string(c.name) != "forged event global");
    }
}

TEST(TemplateEngine, TablesOfTheSplitSide)
{
    // linestates, the constants, sequences before split_complete, event during split
    // and not after it.
    TemplateEngine engine;
    // The values are joined into one error text, and tostring is needed because table.concat
    // accepts no nil.
    ASSERT_TRUE(engine.Load(R"(
function split(v)
  local parts = {
    tostring(linestates.count(9)), tostring(linestates.count(1)),
    tostring(STARTED + MARKED), tostring(sequences.get(0)), tostring(event.data()),
  }
  error(table.concat(parts, ' '), 0)
end)"));
    // The line counts belong to no engine, so they are cleared before and after. Otherwise counts
    // of another test would show up here, or these in a later one.
    ResetLineChangeCounts();
    const auto events = MakeEvents({{'A', 1, 'q'}, {'L', 2, 0x0101}});
    CountLineChanges(events[0], events[1]);
    SequenceList list;
    EXPECT_EQ(engine.CallSplit(events[0], events[0], events[0], "q", list), kSplitFailed);
    // In order: no count for 9, one change counted for 1, 1 + 16 = 17, no sequence outside
    // split_complete, and 113, the code of 'q'.
    EXPECT_EQ(engine.GetError(), "nil 1 17 nil 113");
    ResetLineChangeCounts();
}

} // namespace
