#include "views/event/core/SearchRuleParser.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::app::eventview;
using qvx::testsupport::MakeEvent;

namespace {

constexpr uint64_t kMs = 1000000;

// Shorthands of the fixture events: data on A or B (with an error code), a
// line-state event with its logic and valid bytes.
LogEvent A(uint16_t data, uint64_t ns = 0, uint16_t error = 0)
{
    return MakeEvent(0, ns, data, 0, 0, 0, error);
}
LogEvent B(uint16_t data, uint64_t ns = 0, uint16_t error = 0)
{
    return MakeEvent(1, ns, data, 0, 0, 0, error);
}
LogEvent Lines(uint8_t logic, uint8_t valid, uint64_t ns = 0)
{
    return MakeEvent(2, ns, 0, logic, valid);
}

// The names of the eight lines, as the view binds them; line 4 is RTS, and a
// name of nine characters can never be used in a rule.
const char* const kSignals[8] = {"DCD", "RxD", "TxD", "DTR", "RTS", "CTS", "DSR", "LongName9"};

struct RuleCase {
    const char* rule; // UTF-8
    std::vector<LogEvent> events;
    int match; // index of the event that completes the rule; -1 none; -2 the rule does not parse
    std::size_t lines = 1; // lines of the parsed rule (of the lines before the bad one when it fails)
};

const RuleCase kRules[] = {
    // Empty texts give an empty rule, which never matches.
    {"", {A(1)}, -1, 0},
    {"\r\n \t\n", {A(1)}, -1, 0},
    // Hex: the whole 9-bit value, only on its own input; characters behind the digits are ignored.
    {"A=$41", {B(0x41), A(0x141), A(0x41)}, 2},
    {"A=$41FF", {B(0x41), A(0x141), A(0x41)}, 2},
    {"B=$0a", {A(0x0A), B(0x0A)}, 1},
    {"A=$4", {A(4)}, -2, 0},
    // A=$4G is no hex term; "A" is no signal name, so it is no term at all.
    {"A=$4G", {A(0x4)}, -2, 0},
    // Quoted characters: their code point up to U+00FF (what the list shows), nothing beyond.
    {"A='A'", {A(0x42), A(0x41)}, 1},
    {"B='\xC3\xA9'", {B(0x41), B(0xE9)}, 1},
    {"A='\xE2\x82\xAC'", {A(0x80)}, -2, 0},
    {"A='''", {A('\'')}, -2, 0},
    {"A='\"'", {A(0x22)}, 0},
    // Bit masks: each set bit must be set, bit 8 is not looked at; seven digits are no term.
    {"A=~10000000", {A(0x7F), B(0x80), A(0x180)}, 2},
    {"A=~1000000", {A(0x80)}, -2, 0},
    {"A=~100000012", {A(0x80), A(0x81)}, 1},
    // Any data of one input, never a line-state event.
    {"A=*", {Lines(0, 0xFF), B(1), A(1)}, 2},
    // Errors of one input, by their exact names.
    {"B=frame", {B(1, 0, 2), A(1, 0, 1), B(1, 0, 1)}, 2},
    {"A=parity", {A(1, 0, 1), A(1, 0, 2)}, 1},
    {"B=break", {B(0, 0, 3)}, 0},
    {"B=Frame", {B(1, 0, 1)}, -2, 0},
    {"A=breaks", {A(1, 0, 3)}, -2, 0},
    // Line levels by the signal's name: high is a clear logic bit, low a set one.
    {"RTS=high", {Lines(0x00, 0x00), Lines(0x10, 0x10), Lines(0x00, 0x10)}, 2},
    {"RTS=on", {Lines(0x10, 0x10), A(1)}, -1},
    {"RTS=low", {Lines(0x00, 0x10), Lines(0x10, 0x10)}, 1},
    {"RTS=+V", {Lines(0x10, 0x10)}, 0},
    {"RTS=none", {Lines(0x00, 0x10), A(1)}, 1},
    {"rts=high", {Lines(0, 0x10)}, -2, 0},
    {"RTS=hi", {Lines(0, 0x10)}, -2, 0},
    {"LongName9=high", {Lines(0, 0x80)}, -2, 0},
    // OR lines: one term is enough; the prefix may repeat before later terms, never stand inside.
    {"OR: A=$01 B=$02", {A(2), B(2)}, 1},
    {"OR: A=$01 OR: B=$02", {A(2), B(2)}, 1},
    {"OR: A=$01 A=$02", {A(3), A(2)}, 1},
    {"A=$01 OR: B=$02", {B(2)}, -2, 0},
    {" OR: A=$01", {A(1)}, -2, 0},
    {"OR: ", {A(1)}, -2, 0},
    {"AND: A=$41 AND: A=*", {A(0x41)}, 0},
    // AND lines: every term by one and the same event.
    {"A=$41 RTS=high", {A(0x41), Lines(0x00, 0x10), MakeEvent(0, 0, 0x41, 0, 0x10)}, 2},
    // Lines in order, anything between; one event may fulfil several lines.
    {"A=$01\nA=$02", {A(2), A(1), A(1), A(3), A(2)}, 4, 2},
    {"A=$01\r\nA=*", {A(1)}, 0, 2},
    {"A=$01\r\rA=$02", {A(1), A(2)}, 1, 2},
    {"A=$01\n\tA=$02", {A(1), A(2)}, 1, 2},
    {"A=$01\n \t \nA=$02", {A(1), A(2)}, 1, 2},
    // Times: from watch.start; a late event sends the rule back to its first line.
    {"A=$01 watch.start\nA=$02 watch.time<0.001",
     {A(1, 0), A(2, 2 * kMs), A(2, 2 * kMs + 1), A(1, 3 * kMs), A(2, 3 * kMs + kMs / 2)},
     4,
     2},
    {"A=$01 watch.start\nwatch.time>0.5 A=$02", {A(1, 0), A(2, 1000 * kMs)}, -1, 2},
    {"A=$01 watch.start\nA=$02\nwatch.time>0.5", {A(1, 0), A(2, 100 * kMs), A(7, 600 * kMs)}, -1, 3},
    {"A=$01 watch.start\nA=$02 watch.time>0.5", {A(1, 0), A(2, 600 * kMs)}, 1, 2},
    // Without watch.start the time counts from 0 in every search.
    {"A=$02 watch.time>0.001", {A(2, kMs / 2), A(2, 2 * kMs)}, 1},
    {"watch.time<1.1234567", {A(1)}, -2, 0},
    {"watch.time<.5", {A(1)}, -2, 0},
    {"watch.time<5.", {A(1)}, -2, 0},
    {"watch.time<-1", {A(1)}, -2, 0},
    {"watch.time=1", {A(1)}, -2, 0},
    {"watch.stop", {A(1)}, -2, 0},
    // A bad third line: the two before it stay in the rule.
    {"A=$01\nB=$02\nC=$03\nA=$04", {A(1)}, -2, 2},
};

TEST(SearchRule, EachRuleMatchesTheEventThatCompletesIt)
{
    for (const RuleCase& c : kRules) {
        SCOPED_TRACE(c.rule);
        SearchRuleParser parser(wxString::FromUTF8(c.rule));
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(parser.SetSignalName(i, kSignals[i]));
        SearchRule rule;
        const bool parsed = parser.Parse(rule);
        EXPECT_EQ(parsed, c.match != -2);
        EXPECT_EQ(rule.LineCount(), c.lines);
        if (!parsed)
            continue;
        int match = -1;
        for (std::size_t i = 0; i < c.events.size() && match < 0; ++i) {
            if (rule.Match(c.events[i]))
                match = static_cast<int>(i);
        }
        EXPECT_EQ(match, c.match);
    }
}

uint64_t LimitOf(const char* rule)
{
    SearchRuleParser parser(rule);
    SearchRule parsed;
    if (!parser.Parse(parsed) || parsed.LineCount() != 1)
        return ~uint64_t{0};
    auto* watch = dynamic_cast<const MatchObject_WatchLesser*>(parsed.Lines()[0][0].get());
    return watch ? watch->Limit() : ~uint64_t{0};
}

TEST(SearchRule, WatchLimitsAreExactNanoseconds)
{
    constexpr uint64_t kRefused = ~uint64_t{0};
    struct Case {
        const char* rule;
        uint64_t ns;
    };
    const Case cases[] = {
        {"watch.time<0.5", 500000000},
        {"watch.time>2", 2000000000},
        {"watch.time<0.000065", 65000}, // through a double: 64,999
        {"watch.time<1.000001", 1000001000},
        {"watch.time<0.0000000019", 1}, // below the nanosecond: cut off
        {"watch.time<9223372036", 9223372036000000000u},
        {"watch.time<9223372037", kRefused}, // beyond 64 bits of nanoseconds
        {"watch.time<184467440737095516161", kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitOf(c.rule), c.ns) << c.rule;
}

TEST(SearchRule, SignalNamesBindLinesZeroToSevenAndTheLastBindingHolds)
{
    SearchRuleParser parser("X=high");
    EXPECT_FALSE(parser.SetSignalName(8, "X"));
    EXPECT_FALSE(parser.SetSignalName(-1, "X"));
    EXPECT_EQ(parser.FindSignal("X"), -1);
    EXPECT_TRUE(parser.SetSignalName(2, "X"));
    EXPECT_TRUE(parser.SetSignalName(6, "X"));
    EXPECT_EQ(parser.FindSignal("X"), 6);
    SearchRule rule;
    ASSERT_TRUE(parser.Parse(rule));
    EXPECT_FALSE(rule.Match(Lines(0, 0x04)));
    EXPECT_TRUE(rule.Match(Lines(0, 0x40)));
}

TEST(SearchRule, ABadLineIsNamedAndARestartForgetsTheWatchTime)
{
    SearchRuleParser parser("A=$01\n\nA=oops\nA=$02");
    SearchRule rule;
    EXPECT_FALSE(parser.Parse(rule));
    EXPECT_EQ(parser.FailedLine(), 2);

    SearchRuleParser timed("A=$01 watch.start\nA=$02 watch.time<0.001");
    SearchRule again;
    ASSERT_TRUE(timed.Parse(again));
    EXPECT_FALSE(again.Match(A(1, 10 * kMs)));
    again.Restart();
    EXPECT_FALSE(again.Match(A(2, 10 * kMs))) << "line 1 first again";
    EXPECT_FALSE(again.Match(A(1, 10 * kMs))) << "watch.start at 10 ms";
    // Another search measures from 0, not from the watch.start of the one before.
    SearchRuleParser without("A=$02 watch.time>0.001");
    SearchRule fresh;
    ASSERT_TRUE(without.Parse(fresh));
    EXPECT_TRUE(fresh.Match(A(2, 2 * kMs)));
}

} // namespace
