// The data view's script runner and its data module over a record of the test
// server: the bytes each view gives to data.at, the conversion of what onchange
// returns, the arguments, colour requests, errors and the instruction budget.
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/core/ScriptFolder.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/lua/LuaBudget.h"
#include "viewer/lua/LuaDebugOutput.h"
#include "viewer/lua/ScriptText.h"
#include "views/data/script/ScriptRunner.h"
#include "views/data/script/SelectionInView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using qvx::app::dataview::ScriptPlace;
using qvx::app::dataview::ScriptRunner;
using qvx::testing::TestServer;
using Result = ScriptRunner::ResultMap;

namespace {

// A B 9-bit-A A B A: per view A 0x41 0x143 0x44 0x46, B 0x42 0x45.
struct Record {
    TestServer server;
    Record()
    {
        const std::pair<int, std::uint16_t> bytes[] = {{0, 0x41}, {1, 0x42}, {0, 0x143},
                                                       {0, 0x44}, {1, 0x45}, {0, 0x46}};
        // Events start at 1.5 s and follow every 0.25 s, so event 5, the last byte, is at 1.5 + 5
        // * 0.25 = 2.75 s. The times expected below come from this.
        std::uint64_t ns = 1'500'000'000;
        for (const auto& [input, value] : bytes) {
            server.AppendData(input, value, ns);
            ns += 250'000'000;
        }
        server.AppendLineState(1, 1, ns); // the newest event is no byte
    }
};

// Pairs a runner with a record it only refers to, so the record has to outlive it. Tests reach
// through to the inner runner for the result, the error text and the colours.
struct Runner {
    Record& record;
    ScriptRunner runner;
    explicit Runner(Record& r) : record(r) {}
    int Load(const std::string& script) { return runner.Load(script); }
    // The default place is byte 0 without a selection, enough for scripts that ignore their
    // arguments.
    bool Run(int view, ScriptPlace place = {})
    {
        return runner.Run(place, &record.server.Events(), &record.server.InfoHandle(), view);
    }
};

} // namespace

TEST(ScriptRunner, DataAtGivesEachViewsBytesByTheirZeroBasedNumbers)
{
    Record record;
    Runner r(record);
    ASSERT_EQ(r.Load(R"(
        function onchange(n)
            local d = data.at(n)
            if d == nil then return "nil" end
            return {dir = d:dir(), val = d:val(), time = d:time()}
        end)"),
              ScriptRunner::kLoaded)
        << r.runner.GetErrorText();
    struct Case {
        int view;
        long long n;
        Result expected;
    };
    // All three values are texts because the result map holds only strings; input 0 reads as
    // direction 1 and input 1 as direction 2.
    const auto byte = [](const char* dir, const char* val, const char* time) {
        return Result{{"dir", dir}, {"val", val}, {"time", time}};
    };
    // The script returns the string "nil" here, and a lone string becomes a key with an empty
    // value.
    const Result none{{"nil", ""}};
    // One runner goes through all the rows, so the byte remembered by one run meets both another
    // number in the same view and a change of view. View 0 holds A's bytes, view 1 B's and view 2
    // both: number 1 is 0x143 = 323 in view 0 but 0x42 = 66 in view 2.
    const Case cases[] = {
        {0, 0, byte("1", "65", "1.5")}, // the first byte counts as 0
        {0, 1, byte("1", "323", "2.0")}, // bit 8 of the value kept
        {0, 3, byte("1", "70", "2.75")}, // the newest byte of A
        {0, 4, none},
        {0, -1, none},
        {1, 0, byte("2", "66", "1.75")},
        {1, 1, byte("2", "69", "2.5")},
        {1, 2, none},
        {2, 0, byte("1", "65", "1.5")},
        {2, 1, byte("2", "66", "1.75")},
        {2, 5, byte("1", "70", "2.75")},
        {2, 6, none},
        {2, 1LL << 40, none},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(r.Run(c.view, ScriptPlace{c.n})) << r.runner.GetErrorText();
        EXPECT_EQ(r.runner.Result(), c.expected) << "view " << c.view << " n " << c.n;
    }

    // An empty view, and a number that only the record's counters know of.
    TestServer empty;
    ScriptRunner emptyRunner;
    // tostring matters: a plain nil from onchange would be converted to "0" and could not be told
    // from a number.
    ASSERT_EQ(emptyRunner.Load("function onchange(n) return tostring(data.at(n)) end"), ScriptRunner::kLoaded);
    for (int view : {0, 1, 2}) {
        ASSERT_TRUE(emptyRunner.Run(ScriptPlace{0}, &empty.Events(), &empty.InfoHandle(), view));
        EXPECT_EQ(emptyRunner.Result(), none);
    }
}

TEST(ScriptRunner, DataAtRefusesTheNeighbourOfAMissingNumber)
{
    // A record whose third byte of A carries number 3: number 2 is counted but not
    // there, so the binary search lands next to it.
    Record record;
    // Event 3 is the byte 0x44, A's third, which had number 2 in view 0 until the next line.
    qvx::common::LogEvent* third = record.server.Events().At(3);
    third->SetViewIndex(1, 3);
    Runner r(record);
    ASSERT_EQ(r.Load("function onchange(n) local d = data.at(n) return d and d:val() or 'nil' end"),
              ScriptRunner::kLoaded);
    ASSERT_TRUE(r.Run(0, ScriptPlace{2}));
    EXPECT_EQ(r.runner.Result(), (Result{{"nil", ""}}));
    // The byte before the gap is still found, by the same runner and right after a search that
    // failed: 0x143 is 323.
    ASSERT_TRUE(r.Run(0, ScriptPlace{1}));
    EXPECT_EQ(r.runner.Result(), (Result{{"323", ""}}));
}

TEST(ScriptRunner, DatumObjectsAreCopiesAndTheirMethodsCheckTheirArgument)
{
    Record record;
    Runner r(record);
    // One datum is dropped and collected while the other is still in use, then dir is called on a
    // plain table to provoke the argument error. The global outside is assigned after onchange is
    // defined but before it is called, so onchange sees the nil that data.at gave the main chunk.
    ASSERT_EQ(r.Load(R"(
        function onchange()
            local a, b = data.at(0), data.at(0)
            local va = a:val()
            a = nil
            collectgarbage()
            local ok, err = pcall(b.dir, {})
            return {same = tostring(va == b:val()), err = err, outside = tostring(outside)}
        end
        outside = data.at(0) -- the main chunk runs before any view is set
        )"),
              ScriptRunner::kLoaded);
    ASSERT_TRUE(r.Run(2));
    const Result& result = r.runner.Result();
    EXPECT_EQ(result.at("same"), "true");
    EXPECT_EQ(result.at("outside"), "nil");
    // Only a part of the message is compared: the type name that the argument check asks for.
    EXPECT_NE(result.at("err").find("qvx_dump.datum expected"), std::string::npos) << result.at("err");
}

TEST(ScriptRunner, TheResultBecomesTextPairs)
{
    Record record;
    struct Case {
        const char* returned;
        Result expected;
    };
    // Each text is pasted after "return". The empty one returns no value at all, which the call's
    // single result slot turns into nil and the conversion into "0". An empty table differs from
    // that: it gives no pairs.
    const Case cases[] = {
        {"{a = 1, b = true}", {{"a", "1"}, {"b", "INVALID_VALUE"}}},
        {"'hello'", {{"hello", ""}}},
        {"42", {{"42", ""}}},
        {"", {{"0", ""}}},
        {"nil", {{"0", ""}}},
        {"false", {{"0", ""}}},
        {"print", {{"0", ""}}},
        // Number keys are converted from a copy: lua_next goes on over the real key.
        {"{10, 20, 30}", {{"1", "10"}, {"2", "20"}, {"3", "30"}}},
        {"{[2.5] = 'x', [true] = {}}", {{"2.5", "x"}, {"INVALID_KEY", "INVALID_VALUE"}}},
        // Lengths come with the texts: NUL bytes stay.
        {"{['a\\0b'] = 'c\\0d'}", {{std::string("a\0b", 3), std::string("c\0d", 3)}}},
        {"{['2\\tMax'] = 9, ['1\\tMin'] = 1}", {{"1\tMin", "1"}, {"2\tMax", "9"}}},
        {"{}", {}},
    };
    for (const Case& c : cases) {
        // A new runner for each row, since a failed run would keep the previous row's result and
        // could hide the failure.
        Runner r(record);
        ASSERT_EQ(r.Load(std::string("function onchange() return ") + c.returned + " end"), ScriptRunner::kLoaded);
        ASSERT_TRUE(r.Run(2)) << c.returned << ": " << r.runner.GetErrorText();
        EXPECT_EQ(r.runner.Result(), c.expected) << c.returned;
    }
}

TEST(ScriptRunner, ArgumentsAndColourRequests)
{
    Record record;
    Runner r(record);
    // Of the seven entries four survive: the key x, the value 'red' and the offset 2^40 are left
    // out, while 1.5 is cut to 1. The offsets are given out of order, and the expected tags list
    // them ascending.
    ASSERT_EQ(r.Load(R"(
        function onchange(p, s, e, f, l)
            data.cursorcolours({[3] = 0xFF0000, [2] = 0x00FF00, [-1] = 7, x = 1, [4] = 'red', [2^40] = 1, [1.5] = 9})
            return {p = p, s = tostring(s), e = tostring(e), f = f, l = l}
        end)"),
              ScriptRunner::kLoaded);
    // The place's fields are the cursor byte, the selection's first and last byte, and the first
    // and last shown byte, in the order in which onchange receives them.
    struct Case {
        ScriptPlace place;
        Result expected;
    };
    const Case cases[] = {
        {{3, 1, 2, 0, 15}, {{"p", "3"}, {"s", "1"}, {"e", "2"}, {"f", "0"}, {"l", "15"}}},
        // Either end missing: nil for both.
        {{3, -1, 2, 0, 15}, {{"p", "3"}, {"s", "nil"}, {"e", "nil"}, {"f", "0"}, {"l", "15"}}},
        {{0, 4, -1, 16, 31}, {{"p", "0"}, {"s", "nil"}, {"e", "nil"}, {"f", "16"}, {"l", "31"}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(r.Run(2, c.place)) << r.runner.GetErrorText();
        EXPECT_EQ(r.runner.Result(), c.expected);
    }
    // Read once after the last run: every run clears the tags first and the script asks for the
    // same ones each time, so they have not piled up over three runs.
    const qvx::app::dataview::ColourTags expected{{-1, 7}, {1, 9}, {2, 0x00FF00}, {3, 0xFF0000}};
    EXPECT_EQ(r.runner.GetColourTags(), expected);
}

TEST(ScriptRunner, ErrorsAndTheBudgetLeaveTheRunnerUsable)
{
    Record record;
    // Sets the default budget, which has to stop the endless loops below with an error.
    qvx::app::LuaSetMaxOps(qvx::app::DefaultMaxOps);
    // The status is what Load returns; runs tells whether onchange then succeeds. A script can
    // load and still fail to run: "x = 1" defines no onchange, so the call meets a nil value.
    struct Case {
        const char* script;
        int status;
        bool runs;
        const char* error; // a part of the error text
    };
    // The table of 100 strings shares a single 1 MiB string in Lua, but the conversion counts it
    // once per entry. After 63 entries the sum is still below 64 MiB; the 64th brings it to 64 MiB
    // plus the digits of the keys, which is over the limit. The io.read row expects nil from both
    // reads, hence "nilnil".
    const Case cases[] = {
        {"", ScriptRunner::kEmpty, false, "Empty script"},
        {"function onchange(", ScriptRunner::kFailed, false, "script:1:"},
        {"\n\nerror('at 12:30:45')", ScriptRunner::kFailed, false, "script:3: at 12:30:45"},
        {"while true do end", ScriptRunner::kFailed, false, qvx::app::BudgetErrorText},
        {"x = 1", ScriptRunner::kLoaded, false, "attempt to call a nil value"},
        {"function onchange()\n while true do end\n end", ScriptRunner::kLoaded, false, qvx::app::BudgetErrorText},
        {"function onchange()\n error({})\n end", ScriptRunner::kLoaded, false, "table"},
        {"function onchange() local t, s = {}, string.rep('x', 1 << 20) for i = 1, 100 do t[i] = s end return t end",
         ScriptRunner::kLoaded, false, "too large"},
        {"function onchange() return tostring(io.read('l')) .. tostring(io.read(1)) end", ScriptRunner::kLoaded, true,
         ""},
    };
    for (const Case& c : cases) {
        Runner r(record);
        EXPECT_EQ(r.Load(c.script), c.status) << c.script;
        // Checked before any run, so the text is the one that Load itself left.
        if (c.status != ScriptRunner::kLoaded) {
            EXPECT_NE(r.runner.GetErrorText().find(c.error), std::string::npos) << r.runner.GetErrorText();
        }
        // The outcome is not checked, because it depends on the script: one that did not load is
        // refused, and the io.read script needs no record.
        r.runner.Run(ScriptPlace{}, nullptr, nullptr, 2); // no record: nothing breaks
        // The second round shows that a failed onchange, the endless loop included, does not spoil
        // the state for the next call. For a script that did not load, Run returns early and the
        // text from Load stays.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(r.Run(2), c.runs) << c.script;
            EXPECT_NE(r.runner.GetErrorText().find(c.error), std::string::npos) << r.runner.GetErrorText();
        }
        if (c.runs) {
            EXPECT_EQ(r.runner.Result(), (Result{{"nilnil", ""}}));
        }
        // A good script loads in the same runner after any of them.
        ASSERT_EQ(r.Load("function onchange() return 'fine' end"), ScriptRunner::kLoaded);
        EXPECT_TRUE(r.Run(2));
        // Load clears the error text when it succeeds, so nothing of the bad script's message is
        // left.
        EXPECT_EQ(r.runner.GetErrorText(), "");
    }
    // A failed run keeps the previous result and forgets the colours.
    Runner r(record);
    // The colour is asked for before the error is raised, so the failing run does have a tag to
    // forget.
    ASSERT_EQ(
        r.Load("function onchange(p) data.cursorcolours({[0] = 1}) if p == 1 then error('no') end return 'ok' end"),
        ScriptRunner::kLoaded);
    ASSERT_TRUE(r.Run(2, ScriptPlace{0}));
    EXPECT_FALSE(r.Run(2, ScriptPlace{1}));
    // "ok" comes from the run at position 0; the run at position 1 failed before it had anything
    // to convert.
    EXPECT_EQ(r.runner.Result(), (Result{{"ok", ""}}));
    EXPECT_TRUE(r.runner.GetColourTags().empty());
}

TEST(ScriptRunner, ThePackagePathIsTheFramesAfterEveryLoad)
{
    Record record;
    qvx::testsupport::TempFolder folder;
    // The temporary stream is closed at the end of this statement, so the helper is fully written
    // before a script requires it.
    std::ofstream(folder.Path() + "/helper.qvxtml") << "return {twice = function(x) return 2 * x end}";
    Runner r(record);
    r.runner.SetPackagePath(folder.Path() + "/?.qvxtml");
    // The script's own assignment wins here, because the path is set before the main chunk runs.
    ASSERT_EQ(r.Load("package.path = 'elsewhere/?.lua' function onchange() return package.path end"),
              ScriptRunner::kLoaded);
    ASSERT_TRUE(r.Run(2));
    EXPECT_EQ(r.runner.Result(), (Result{{"elsewhere/?.lua", ""}}));
    // The second Load starts from a fresh state, so the path is the frame's again and not
    // 'elsewhere'. require puts the module name in place of the question mark and finds
    // helper.qvxtml; twice(21) gives 42.
    ASSERT_EQ(
        r.Load("local h = require 'helper' function onchange() return {path = package.path, v = h.twice(21)} end"),
        ScriptRunner::kLoaded)
        << r.runner.GetErrorText();
    ASSERT_TRUE(r.Run(2));
    EXPECT_EQ(r.runner.Result(), (Result{{"path", folder.Path() + "/?.qvxtml"}, {"v", "42"}}));
}

TEST(ScriptRunner, DebugPrintOfAScriptReachesTheSink)
{
    // Records prints and clears in one list, so their order can be checked too.
    struct Lines final : qvx::app::LuaDebugSink {
        std::vector<std::string> lines;
        void Print(std::string_view line) override { lines.emplace_back(line); }
        void Clear() override { lines.emplace_back("<clear>"); }
        void SetSummarize(bool) override {}
        void SetTimePrompt(bool) override {}
    } sink;
    qvx::app::LuaDebugSink* previous = qvx::app::LuaSetDebugSink(&sink);
    Record record;
    Runner r(record);
    ASSERT_EQ(r.Load("debug.print('loaded') function onchange(p) debug.clear() debug.print(p, data.at(p):val()) end"),
              ScriptRunner::kLoaded);
    EXPECT_TRUE(r.Run(1, ScriptPlace{1}));
    // Put back before the test ends, since sink is a local and must not stay registered after it
    // is gone.
    qvx::app::LuaSetDebugSink(previous);
    // "loaded" comes from the main chunk during Load, the other two from onchange. View 1's byte 1
    // is 0x45 = 69, and print joins its arguments with a tab.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"loaded", "<clear>", "1\t69"}));
}

TEST(ScriptRunner, TheShippedScriptsRunOverTheRecord)
{
    // A Modbus RTU frame (read holding registers) with its right CRC, then one with a wrong CRC.
    TestServer server;
    // The CRC travels low byte first, so C5 CD is read as 0xCDC5. The second frame differs only in
    // its last byte, CE.
    const std::uint16_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD,
                                   0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCE};
    std::uint64_t ns = 1000;
    for (std::uint16_t value : frame)
        server.AppendData(0, value, ns += 1000);
    const std::string folder = qvx::app::ScriptFolder(qvx::common::GetInstalledDataFolder(), "DataView").utf8_string();
    struct Case {
        const char* name;
        ScriptPlace place;
        std::vector<std::pair<std::string, std::string>> rows; // a few rows of the result
        qvx::app::dataview::ColourTags colours;
    };
    // At byte 0 the converter reads 01 03 as 0x0301 = 769 little endian and 0x0103 = 259 big
    // endian, and colours four bytes. At byte 15, the last one, a single byte is left: 0xCE is
    // 206, or 206 - 256 = -50 signed. Colour offsets count from the cursor, so both Modbus frames
    // mark 6 and 7, which for the second means bytes 14 and 15. The last row has no selection and
    // gets the hint instead.
    const Case cases[] = {
        {"hex-converter",
         {0},
         {{"01\tHex", "0x01"}, {"10\tUInt16 LE", "769"}, {"11\tUInt16 BE", "259"}, {"31\tInput", "A"}},
         {{0, 0xFFE08A}, {1, 0xFFE08A}, {2, 0xFFE08A}, {3, 0xFFE08A}}},
        {"hex-converter", {15}, {{"01\tHex", "0xCE"}, {"06\tSigned 8", "-50"}}, {{0, 0xFFE08A}}},
        {"hex-converter", {16}, {{"00\tByte", "none"}}, {}},
        {"modbus-rtu-check",
         {0, 0, 7, 0, 15},
         {{"1\tAddress", "1"},
          {"2\tFunction", "3 Read Holding Registers"},
          {"4\tCRC sent", "0xCDC5"},
          {"6\tCRC", "OK"}},
         {{6, 0x7FD67F}, {7, 0x7FD67F}}},
        {"modbus-rtu-check",
         {8, 8, 15, 0, 15},
         {{"5\tCRC computed", "0xCDC5"}, {"6\tCRC", "WRONG"}},
         {{6, 0xFF7F7F}, {7, 0xFF7F7F}}},
        {"modbus-rtu-check", {3}, {{"0\tModbus RTU", "select a frame"}}, {}},
    };
    for (const Case& c : cases) {
        const qvx::app::ScriptFile file = qvx::app::ReadScriptText(folder + "/" + c.name + ".qvxtml");
        ASSERT_TRUE(file.ok) << c.name << ": " << file.error;
        ScriptRunner runner;
        ASSERT_EQ(runner.Load(file.text), ScriptRunner::kLoaded) << c.name << ": " << runner.GetErrorText();
        // View 0 is enough: all sixteen bytes were added on input 0.
        ASSERT_TRUE(runner.Run(c.place, &server.Events(), &server.InfoHandle(), 0))
            << c.name << ": " << runner.GetErrorText();
        for (const auto& [name, value] : c.rows) {
            // Asserted first, so a missing row is reported by name before at() could throw.
            ASSERT_EQ(runner.Result().count(name), 1u) << c.name << ": " << name;
            EXPECT_EQ(runner.Result().at(name), value) << c.name << ": " << name;
        }
        // Unlike the rows, the colours are compared as a whole, so an extra mark fails too.
        EXPECT_EQ(runner.GetColourTags(), c.colours) << c.name << " at " << c.place.position;
    }
}

TEST(SelectionInView, EndsArePerViewNumbersOfBytesInsideTheSelection)
{
    // The record of Record: events 0..5 are A0 B0 A1 A2 B1 A3 (all-data numbers 0..5).
    Record record;
    // Gives a copy of the event, which the selection's ends are then set from.
    auto event = [&](std::uint32_t index) { return *record.server.Events().At(index); };
    struct Case {
        std::uint32_t start, end; // event indexes
        int view;
        std::pair<long long, long long> expected;
    };
    // For events 1..4 in view 0, one byte of A comes before event 1 and three before event 4,
    // which is B's own, so the numbers are 1 to 3 - 1 = 2. For 2..3 in view 1, one byte of B comes
    // before either end, so nothing is left between them. A single event gives {0, 0} in its own
    // view and {-1, -1} in the other.
    const Case cases[] = {
        {0, 5, 2, {0, 5}}, {0, 5, 0, {0, 3}},
        {0, 5, 1, {0, 1}}, {1, 4, 0, {1, 2}}, // both ends bytes of B: A's bytes between them
        {1, 4, 1, {0, 1}}, {2, 3, 1, {-1, -1}}, // no byte of B inside
        {1, 1, 1, {0, 0}}, {1, 1, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        qvx::app::dataview::Selection selection;
        selection.SetStart(event(c.start));
        selection.SetEnd(event(c.end));
        EXPECT_EQ(qvx::app::dataview::SelectionInView(selection, c.view), c.expected)
            << c.start << ".." << c.end << " view " << c.view;
    }
    // A selection with neither end set counts as incomplete.
    EXPECT_EQ(qvx::app::dataview::SelectionInView(qvx::app::dataview::Selection(), 2), std::make_pair(-1LL, -1LL));
}
