// The feed loop: slices, the view mask, a failing split, split_complete and the list's
// open indices, and the line-change counters across re-splits and reloads.

#include "views/protocol/core/LineStates.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/TemplateBox.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

// Each data event becomes a closed telegram of its own, so a test can read off which events were
// split: the entry count is the number of events fed, and none stays open.
const char* const kEveryEvent = "function split() return STARTED + COMPLETED end";

TEST(TelegramSplitter, FeedsInSlicesAndResumesWhereItStopped)
{
    std::vector<Byte> bytes;
    for (int i = 0; i < 2500; ++i) {
        bytes.push_back(
            {i % 2 ? 'B' : 'A', static_cast<std::uint64_t>(i) * 1000, static_cast<std::uint16_t>(i & 0xFF)});
    }
    VectorEventSource events(MakeEvents(bytes));
    TelegramSplitter splitter(events);
    ASSERT_TRUE(splitter.Load(kEveryEvent));
    splitter.SetViewMask(2);
    splitter.ResetSplitting();
    std::vector<std::uint32_t> reads;
    // The loop ends on more, not on a read of 0: the third slice takes the last 500 events and
    // already reports that nothing is left, so no empty fourth read appears in the list.
    for (;;) {
        const auto r = splitter.Feed(1000);
        reads.push_back(r.read);
        if (!r.more)
            break;
    }
    EXPECT_EQ(reads, (std::vector<std::uint32_t>{1000, 1000, 500}));
    EXPECT_EQ(splitter.Sequences().entries.size(), 2500u);
    // New events are picked up where the feeding stopped.
    events.Events().push_back(MakeEvents({{'A', 9999999, 1}})[0]);
    // The event was made as the only one of its own list, so it is given the number that matches
    // its index in this record, 2500.
    events.Events().back().SetNumber(2500);
    // There is no ResetSplitting here, since that would start again from event 0. The feed
    // position alone makes this call read the single new event.
    EXPECT_EQ(splitter.Feed(1000).read, 1u);
    EXPECT_EQ(splitter.Sequences().entries.back(), (Sequence{2500, 2500}));
}

TEST(TelegramSplitter, ViewMaskStepsOverTheOtherInput)
{
    VectorEventSource events(
        MakeEvents({{'A', 1, 'a'}, {'B', 2, 'b'}, {'L', 3, 0x0101}, {'A', 4, 'c'}, {'B', 5, 'd'}}));
    // Entries hold indices into the whole record, not counts within one input: with mask 0 the
    // second telegram of A is {3, 3}, because B and the line event at index 2 keep their places.
    // The line event yields no telegram under any mask.
    const std::pair<int, SequenceEntries> cases[] = {
        {0, {{0, 0}, {3, 3}}},
        {1, {{1, 1}, {4, 4}}},
        {2, {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
    };
    for (const auto& [mask, expected] : cases) {
        const SplitOutcome s = SplitAll(events, kEveryEvent, mask);
        EXPECT_EQ(s.list.entries, expected) << "mask " << mask;
    }
}

TEST(TelegramSplitter, AFailingSplitStopsAtItsEventUntilTheTemplateChanges)
{
    VectorEventSource events(MakeEvents(TextBytes('A', "0123456789", 0, 1000)));
    TelegramSplitter splitter(events);
    std::vector<std::string> errors;
    splitter.OnScriptError([&](const std::string& e) { errors.push_back(e); });
    // 54 is the character '6', which sits at event 6. Events 0 to 5 each get an entry before the
    // error.
    ASSERT_TRUE(splitter.Load("function split(v) if v == 54 then error('bad byte') end return 5 end"));
    splitter.ResetSplitting();
    auto r = splitter.Feed(100);
    EXPECT_TRUE(r.failed);
    // The position stays on the event whose split failed. It is not counted as consumed, so a
    // later feed can try it again.
    EXPECT_EQ(splitter.FeedPosition(), 6u);
    EXPECT_EQ(splitter.Sequences().entries.size(), 6u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "template:1: bad byte");
    r = splitter.Feed(100);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(splitter.FeedPosition(), 6u);
    // A mended template goes on from there.
    ASSERT_TRUE(splitter.Load(kEveryEvent));
    r = splitter.Feed(100);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(splitter.Sequences().entries.size(), 10u);
}

TEST(TelegramSplitter, EverySplitOfARunHasABudgetOfItsOwn)
{
    // One input's events are one run; each split and split_complete spends most of
    // the 10000 instructions a call may run, and the byte '6' runs forever.
    VectorEventSource events(MakeEvents(TextBytes('A', "0123456789", 0, 1000)));
    TelegramSplitter splitter(events);
    std::vector<std::string> errors;
    splitter.OnScriptError([&](const std::string& e) { errors.push_back(e); });
    // spend runs 3500 passes of two instructions, about 7000 in all. That fits one call's budget
    // of 10000, but a split and a split_complete sharing one budget would need about 14000 and
    // fail long before the '6'.
    ASSERT_TRUE(splitter.Load(R"(
        local function spend() local x = 0 for i = 1, 3500 do x = x + i end return x end
        function split(v)
          spend()
          while v == 54 do end
          return STARTED
        end
        function split_complete() spend() end)"));
    splitter.ResetSplitting();
    const auto r = splitter.Feed(100);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(splitter.FeedPosition(), 6u);
    EXPECT_EQ(splitter.Sequences().entries.size(), 6u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "template:5: overrun of allowed executions");
}

TEST(TelegramSplitter, TheBudgetAllowsEverySplitItsInstructionsExactly)
{
    // split runs 9907 + v instructions (four before the loop, one a pass and one to
    // end it, two after): 10000 exactly for v = 93, one more for v = 94, whose last
    // instruction (the return on line 4) is refused. In one run, after splits and
    // split_completes that spent nearly all of their own budgets; on the budget's
    // error the feed stops at that event.
    const char* const text = R"(
        function split(v)
          for i = 1, 9900 + v do end
          return STARTED
        end
        function split_complete() for i = 1, 9000 do end end)";
    // With extra at 1 the fifth byte becomes 94 and its split needs 4 + 9994 + 1 + 2 = 10001
    // instructions. The same record with 93 there needs exactly 10000 and must pass, so the two
    // rounds pin the limit from both sides.
    for (const int extra : {0, 1}) {
        std::vector<Byte> bytes;
        for (const int v : {93, 0, 93, 93, 93 + extra, 93})
            bytes.push_back({'A', 1000 * (bytes.size() + 1), static_cast<std::uint16_t>(v)});
        VectorEventSource events(MakeEvents(bytes));
        TelegramSplitter splitter(events);
        std::vector<std::string> errors;
        splitter.OnScriptError([&](const std::string& e) { errors.push_back(e); });
        ASSERT_TRUE(splitter.Load(text)) << splitter.EngineError();
        splitter.ResetSplitting();
        const auto r = splitter.Feed(100);
        if (extra == 0) {
            EXPECT_FALSE(r.failed);
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_EQ(splitter.FeedPosition(), 6u);
        } else {
            EXPECT_TRUE(r.failed);
            // The failing byte has index 4, so the four splits before it stand and the last byte
            // is never reached.
            EXPECT_EQ(splitter.FeedPosition(), 4u);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "template:4: overrun of allowed executions");
        }
    }
}

TEST(TelegramSplitter, SequenceListFollowsTheLineStates)
{
    // openA and openB are positions in entries, not event numbers, and -1 means that the input has
    // no open telegram.
    struct Case {
        const char* name;
        std::string text;
        std::vector<Byte> bytes;
        SequenceEntries entries;
        std::int32_t openA;
        std::int32_t openB;
    };
    const std::string byChar =
        "function split(v) local c = string.char(v)\n"
        " if c == 'S' then return STARTED elseif c == 'C' then return COMPLETED\n"
        " elseif c == 'R' then return REMOVED elseif c == 'M' then return MARKED end return MODIFIED end\n";
    // In "SxCx" the C at event 2 closes the telegram, so the x after it belongs to none and the
    // entry stays {0, 2}. In the last case A opens entry 0 and B entry 1; A's R deletes entry 0,
    // B's open index drops from 1 to 0, and the x at event 3 must extend that moved entry to {1,
    // 3}.
    const Case cases[] = {
        {"started, modified, completed", byChar, TextBytes('A', "SxCx", 0, 10), {{0, 2}}, -1, -1},
        {"a new start ends the open telegram before it",
         byChar,
         TextBytes('A', "SxxSx", 0, 10),
         {{0, 2}, {3, 4}},
         1,
         -1},
        {"removed drops the open entry", byChar, TextBytes('A', "SxR", 0, 10), {}, -1, -1},
        // B's open entry moves down when A's entry before it is dropped.
        {"removed moves the other input's index",
         byChar,
         {{'A', 0, 'S'}, {'B', 1, 'S'}, {'A', 2, 'R'}, {'B', 3, 'x'}},
         {{1, 3}},
         -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VectorEventSource events(MakeEvents(c.bytes));
        const SplitOutcome s = SplitAll(events, c.text);
        ASSERT_TRUE(s.loaded) << s.loadError;
        EXPECT_EQ(s.list.entries, c.entries);
        EXPECT_EQ(s.list.open[0], c.openA);
        EXPECT_EQ(s.list.open[1], c.openB);
    }
}

TEST(TelegramSplitter, SplitCompleteRemovesFinishedEntries)
{
    // Four telegrams of A; at the fourth start split_complete(2) returns {0, 1}.
    const std::string text = "function split() return STARTED end\n"
                             "function split_complete(n) if n == 2 then return {0, 1} end end\n";
    VectorEventSource events(MakeEvents(TextBytes('A', "abcd", 0, 10)));
    SplitOutcome s = SplitAll(events, text);
    // The call comes when the start at 'd' ends entry 2, with the new telegram already at entry 3.
    // Dropping entries 0 and 1 leaves events 2 and 3, and the open index has to follow from 3 to
    // 1.
    EXPECT_EQ(s.list.entries, (SequenceEntries{{2, 2}, {3, 3}}));
    EXPECT_EQ(s.list.open[0], 1);
    EXPECT_TRUE(s.errors.empty());

    // Bounds past the entry before the new one are a script error; nothing goes.
    s = SplitAll(events, "function split() return STARTED end\nfunction split_complete(n) return {0, n + 1} end\n");
    // n + 1 is the telegram that has just started. Removing it would take away the entry the input
    // still has open, so the whole range is refused and not cut down to the valid part.
    EXPECT_EQ(s.list.entries.size(), 4u);
    ASSERT_FALSE(s.errors.empty());
    // rfind with position 0 can only match at the start, so this is a test for the prefix; the
    // rest of the message is left open.
    EXPECT_EQ(s.errors[0].rfind("Error in split_complete", 0), 0u) << s.errors[0];
}

TEST(TelegramSplitter, LineChangesAreCountedOncePerSplit)
{
    const std::string text = "function split() return STARTED + COMPLETED end\n"
                             "function out() end\n";
    VectorEventSource events(
        MakeEvents({{'L', 0, 0x0101}, {'A', 1, 'a'}, {'L', 2, 0x0100}, {'L', 3, 0x0101}, {'A', 4, 'b'}}));
    TelegramSplitter splitter(events);
    ASSERT_TRUE(splitter.Load(text));
    // The starting state decides whether the first line event counts. From 0 the lowest bit goes
    // to 1, 0 and 1 again, which makes three changes; with that bit set at the start there would
    // be only two.
    splitter.SetInitialLineState(qvx::common::LineState(0, 0));
    splitter.ResetSplitting();
    splitter.Feed(100);
    EXPECT_EQ(ProcessLineChangeCounts().counts[0], 3);
    // A re-split counts from 0 again, not on top.
    splitter.ResetSplitting();
    splitter.Feed(100);
    EXPECT_EQ(ProcessLineChangeCounts().counts[0], 3);
    // A reload that keeps the telegrams keeps the counts.
    ASSERT_TRUE(splitter.Load(text));
    EXPECT_EQ(ProcessLineChangeCounts().counts[0], 3);
    // The counts are reached through a free function and outlive this splitter, so they are
    // cleared for the tests that run after this one.
    ResetLineChangeCounts();
}

// Events made on demand: a long record without its memory.
class CountedEventSource : public EventSource {
public:
    // make is called anew at each Read and nothing is cached, so it must give the same event for
    // the same index however often and in whatever order it is asked.
    CountedEventSource(std::uint32_t count, std::function<qvx::common::LogEvent(std::uint32_t)> make)
        : count_(count), make_(std::move(make))
    {
    }
    std::uint32_t Count() override { return count_; }
    bool Read(std::uint32_t i, qvx::common::LogEvent& event) override
    {
        // An index past the end leaves the caller's event untouched and never reaches make.
        if (i >= count_)
            return false;
        event = make_(i);
        return true;
    }

private:
    std::uint32_t count_;
    std::function<qvx::common::LogEvent(std::uint32_t)> make_;
};

TEST(TelegramSplitter, AOneWayHourAt115200BaudIsOneTelegram)
{
    // 11520 characters a second for an hour, all on A: one telegram of 41.5 M bytes.
    constexpr std::uint32_t kCount = 11520u * 3600u;
    CountedEventSource events(kCount, [](std::uint32_t n) {
        qvx::common::LogEvent e;
        e.SetNumber(n);
        e.SetType(qvx::common::EventDataA);
        e.SetData(static_cast<std::uint16_t>(n & 0xFF));
        // One character lasts 1e9 / 11520, about 86806 ns. The cast must come before the
        // multiplication: in 32 bits the product would wrap from event 49478 on, and time would
        // run backwards.
        e.SetTimestamp(static_cast<std::uint64_t>(n) * 86806);
        return e;
    });
    // The function leaves out the bytes parameter; a copy of the telegram so far for each of 41
    // million calls would grow with every event. dc is true at the first event only, so nothing
    // else starts a telegram.
    const SplitOutcome s = SplitAll(events, "function split(v, dt, dc) if dc then return STARTED end return MODIFIED end");
    EXPECT_TRUE(s.errors.empty()) << s.errors[0];
    ASSERT_EQ(s.list.entries.size(), 1u);
    EXPECT_EQ(s.list.entries[0], (Sequence{0, static_cast<std::int32_t>(kCount - 1)}));
}

TEST(TelegramSplitter, SplitSeesTheBytesOnlyWhenItTakesThem)
{
    // At 'c' each split raises what it saw: bytes is the telegram so far and 'c'.
    VectorEventSource events(MakeEvents({{'A', 1000, 'a'}, {'A', 2000, 'b'}, {'A', 3000, 'c'}}));
    // error with level 0 adds no "template:1:" in front, so the message is exactly what split saw.
    // The vararg form must get all five arguments, hence "abc5". In the last case split replaces
    // itself during its first call with a version that takes bytes, so what the function accepts
    // can't be settled once at load.
    const struct {
        const char* split;
        const char* seen;
    } cases[] = {
        {"function split(v, dt, dc, bytes, f) if v == 99 then error(bytes .. '|' .. f, 0) end return MODIFIED end",
         "abc|"},
        {"function split(v, dt, dc, bytes) if v == 99 then error(bytes, 0) end return MODIFIED end", "abc"},
        {"function split(...) local a = {...} if a[1] == 99 then error(a[4] .. #a, 0) end return MODIFIED end",
         "abc5"},
        {"function split(v) split = function(v, dt, dc, b) if v == 99 then error(b, 0) end return MODIFIED end\n"
         "  return STARTED end",
         "abc"},
    };
    for (const auto& c : cases) {
        const SplitOutcome s = SplitAll(events, c.split);
        ASSERT_EQ(s.errors.size(), 1u) << c.split;
        EXPECT_EQ(s.errors[0], c.seen) << c.split;
    }
}

TEST(TelegramSplitter, EachSplitSeesItsOwnEventAndSplitCompleteNone)
{
    // 'c' and 'd' follow each other on A, so event.data() has to move on within a run as well as
    // between inputs. The starts at 'c' and 'd' each end an older telegram of A and so call
    // split_complete, where it must be nil.
    VectorEventSource events(MakeEvents({{'A', 1000, 'a'}, {'B', 2000, 'b'}, {'A', 3000, 'c'}, {'A', 4000, 'd'}}));
    const SplitOutcome s =
        SplitAll(events, "function split(v) if event.data() ~= v then error('split saw ' .. tostring(event.data()), 0) end\n"
                         "  return STARTED end\n"
                         "function split_complete(n) if event.data() ~= nil then error('split_complete saw an event', 0) "
                         "end end");
    // The message after the macro is evaluated only when the check fails, so errors[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(s.errors.empty()) << s.errors[0];
    EXPECT_EQ(s.list.entries.size(), 4u);
}

TEST(TelegramSplitter, AFailedLoadKeepsItsMessageForEverySplit)
{
    VectorEventSource events(MakeEvents({{'A', 1000, 'a'}, {'B', 2000, 'b'}}));
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"function split() return STARTED end\nwhile true do end", "template:2: overrun of allowed executions"},
        {"function split() return STARTED end\nlocal s = ('x'):rep(4096) while true do s = s:gsub('x', 'x') end",
         "template:2: overrun of allowed executions"},
        {"function split() return STARTED end\nerror('stop here')", "template:2: stop here"},
    };
    for (const auto& c : cases) {
        TelegramSplitter splitter(events);
        // The inputs had a working template before.
        ASSERT_TRUE(splitter.Load("function split() return STARTED + COMPLETED end"));
        std::vector<std::string> reported;
        splitter.OnScriptError([&](const std::string& text) { reported.push_back(text); });
        EXPECT_FALSE(splitter.Load(c.text)) << c.text;
        EXPECT_EQ(splitter.EngineError(), c.message);
        splitter.SetViewMask(2);
        splitter.ResetSplitting();
        EXPECT_TRUE(splitter.Feed(100).failed) << c.text;
        // The handler was set after the working load, so the list covers the failed Load and the
        // Feed together: the message arrives once, not once for each.
        EXPECT_EQ(reported, std::vector<std::string>{c.message}) << c.text;
        EXPECT_TRUE(splitter.Sequences().entries.empty());
        EXPECT_EQ(splitter.Engine(1).GetError(), c.message) << "input B has no older template";
    }
}

TEST(TelegramSplitter, EveryTemplateStartsFromTheDefaultBoxSettings)
{
    VectorEventSource events(MakeEvents({{'A', 1000, 'a'}}));
    TelegramSplitter splitter(events);
    // The box calls stand at the top level of the template, so Load alone applies them and no
    // event has to be fed.
    ASSERT_TRUE(splitter.Load("box.setup{lines = 4, alpha = 30, colours = {Addr = 0xFF0000}}\n"
                              "box.colours{fg = 0x0000FF, bg = 0xFFFF00}\n"
                              "function split() return UNCHANGED end"));
    // This has to hold first: if the settings had never left their defaults, the comparisons below
    // would pass without a reset.
    ASSERT_EQ(ProcessBoxSettings().lineCount, 4);
    ASSERT_TRUE(splitter.Load("function split() return UNCHANGED end"));
    const BoxSettings defaults;
    EXPECT_EQ(ProcessBoxSettings().lineCount, defaults.lineCount);
    EXPECT_EQ(ProcessBoxSettings().alpha, defaults.alpha);
    EXPECT_EQ(ProcessBoxSettings().colours, defaults.colours);
    EXPECT_EQ(ProcessBoxSettings().defaultFg, defaults.defaultFg);
    EXPECT_EQ(ProcessBoxSettings().defaultBg, defaults.defaultBg);
}

} // namespace
