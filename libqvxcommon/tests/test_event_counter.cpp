/*
 * Checks how EventCounter stamps events with their numbers and keeps the totals in a LogInfo
 * block. An event is passed with its position in the record; the counter writes that number and
 * the running indexes into it, then updates the counters, newest numbers, last time and data
 * index. Between Hold and Publish the totals stay inside the counter and LogInfo keeps its earlier
 * values, while the stamps go on as usual. A new record needs both LogInfo::ResetRecordInfo and
 * EventCounter::Reset, since each side has its own state.
 */
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using qvx::common::EventCounter;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

// The counter works on this LogInfo by reference, so a Block is declared before its counter and
// outlives it. Clearing it first gives the counts a start at zero.
struct Block {
    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    Block() { info->Clear(); }
};

// The two markers show which indexes the counter wrote. Types 0 and 1 get both replaced, types 2
// and 3 only the second, and types 6 and 8 keep both.
LogEvent Event(std::uint8_t type, std::uint64_t ns, std::uint16_t data = 0)
{
    LogEvent e;
    e.SetType(type);
    e.SetTimestamp(ns);
    e.SetData(data);
    e.SetViewIndex(0, 0xDEAD); // whatever the decoder left: counting overwrites it
    e.SetViewIndex(1, 0xBEEF);
    return e;
}

} // namespace

TEST(EventCounter, NumbersAndCountsEveryKind)
{
    Block b;
    EventCounter counter(*b.info);
    // The first index runs over A and B together, the second over the event's own kind. The B at
    // position 6 is the fourth character and the second B, so it gets 3 and 1.
    struct Step {
        std::uint8_t type;
        std::uint32_t all; // bytes 12-15 afterwards
        std::uint32_t own; // bytes 16-19 afterwards
    };
    // A, B, line state, A, gap, type 3 (counted with the line states), B, meter.
    const Step steps[] = {
        {0, 0, 0},           {1, 1, 0},      {2, 0xDEAD, 0}, {0, 2, 1},
        {6, 0xDEAD, 0xBEEF}, {3, 0xDEAD, 1}, {1, 3, 1},      {8, 0xDEAD, 0xBEEF},
    };
    std::uint32_t stored = 0;
    for (const auto& step : steps) {
        LogEvent e = Event(step.type, 1000 * (stored + 1));
        counter.CountEvent(e, stored);
        EXPECT_EQ(e.Number(), stored);
        EXPECT_EQ(e.ViewIndex(0), step.all) << "event " << stored;
        EXPECT_EQ(e.ViewIndex(1), step.own) << "event " << stored;
        ++stored;
    }
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataA), 2);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataB), 2);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataAB), 4);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindLineState), 2);
    EXPECT_EQ(b.info->GetLatestEventNumber(LogInfo::KindDataA), 3u);
    EXPECT_EQ(b.info->GetLatestEventNumber(LogInfo::KindDataB), 6u);
    EXPECT_EQ(b.info->GetLatestEventNumber(LogInfo::KindDataAB), 6u);
    EXPECT_EQ(b.info->GetLatestEventNumber(LogInfo::KindLineState), 5u);
    // The last event is of type 8, which has no counter here, yet its time counts: 1000 * (7 + 1)
    // = 8000.
    EXPECT_EQ(b.info->GetLastEventTime(), 8000);
}

TEST(EventCounter, GapsAddEightTimesTheirValue)
{
    Block b;
    EventCounter counter(*b.info);
    LogEvent gap = Event(6, 10, 3);
    counter.CountEvent(gap, 0);
    LogEvent empty = Event(6, 20, 0);
    counter.CountEvent(empty, 1);
    LogEvent big = Event(6, 30, 0x1FF);
    counter.CountEvent(big, 2);
    // 24 + 4088 = 4112; the gap with value 0 adds nothing. 0x1FF does not fit into one byte, so a
    // figure taken from the low byte alone would show up here.
    EXPECT_EQ(counter.GapFigure(), 8 * 3 + 8 * 0x1FF);
    counter.Reset();
    EXPECT_EQ(counter.GapFigure(), 0);
}

TEST(EventCounter, EveryHundredThousandthCharacterEntersTheDataIndex)
{
    Block b;
    EventCounter counter(*b.info);
    // Alternate A and B with a line state between, so the three columns differ.
    std::uint32_t stored = 0;
    std::vector<std::uint32_t> firstA, firstB, firstAB;
    // Character 100000 comes after 14286 line states (i = 0, 7, ... 99995), so its event number is
    // 114286. The index must hold that number and not the character count.
    for (int i = 0; i < 250000; ++i) {
        LogEvent e = Event(static_cast<std::uint8_t>(i % 2), stored);
        counter.CountEvent(e, stored);
        if (e.ViewIndex(0) % 100000 == 0)
            firstAB.push_back(stored);
        // An event's own index counts A or B alone, so the 100000th row of A is reached only at i
        // = 200000 and that of B at i = 200001.
        if (e.ViewIndex(1) % 100000 == 0)
            (e.Type() == 0 ? firstA : firstB).push_back(stored);
        ++stored;
        if (i % 7 == 0) {
            LogEvent line = Event(2, stored);
            counter.CountEvent(line, stored);
            ++stored;
        }
    }
    ASSERT_EQ(firstAB.size(), 3u);
    EXPECT_EQ(b.info->DataIndexEntry(0, 2), 0u) << "row 0 is the start of the record";
    EXPECT_EQ(b.info->DataIndexEntry(100000, 2), firstAB[1]);
    // A lookup between two rows goes back to the row before: 249999 gives the entry of character
    // 200000.
    EXPECT_EQ(b.info->DataIndexEntry(249999, 2), firstAB[2]);
    EXPECT_EQ(b.info->DataIndexEntry(100000, 0), firstA[1]);
    EXPECT_EQ(b.info->DataIndexEntry(100000, 1), firstB[1]);
}

namespace {

// What LogInfo says about the counting: counters, newest numbers, last time.
struct Published {
    std::int32_t counters[4];
    std::uint32_t latest[4];
    std::int64_t lastTime;
    bool operator==(const Published&) const = default;
};

Published Read(const LogInfo& info)
{
    Published p{};
    // The kind serves as index on both sides, so two Published values are equal only if they agree
    // kind by kind.
    for (int kind = 0; kind < 4; ++kind) {
        p.counters[kind] = info.GetTypeCounter(kind);
        p.latest[kind] = info.GetLatestEventNumber(kind);
    }
    p.lastTime = info.GetLastEventTime();
    return p;
}

// A mix of every counted kind and some that are not counted.
LogEvent MixEvent(std::uint32_t i)
{
    // Ten events hold three A, three B, two line states, one gap and one of type 8. The times rise
    // with each event, so a last time belongs to one event only. The gap values cycle through 0, 1
    // and 2 (i = 6, 16, 26).
    static const std::uint8_t kTypes[] = {0, 1, 0, 2, 1, 3, 6, 0, 8, 1};
    return Event(kTypes[i % 10], 10 * (i + 1), static_cast<std::uint16_t>(i % 3));
}

} // namespace

TEST(EventCounter, HeldCountsStampAsCountingInPlaceAndPublishTheSame)
{
    constexpr std::uint32_t kEvents = 250000; // past two rows of the data index
    Block plain;
    // The reference is never held. Its stamped events and its final LogInfo are what the held runs
    // below are measured against.
    EventCounter reference(*plain.info);
    std::vector<LogEvent> expected;
    for (std::uint32_t i = 0; i < kEvents; ++i) {
        LogEvent e = MixEvent(i);
        reference.CountEvent(e, i);
        expected.push_back(e);
    }

    const struct {
        const char* what;
        std::uint32_t publishEvery; // 0: once at the end
    } cases[] = {{"published after every event", 1},
                 {"published every 7 events", 7},
                 {"published every 6,000 events", 6000},
                 {"published once", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Block b;
        EventCounter counter(*b.info);
        counter.Hold();
        Published published = Read(*b.info); // what LogInfo said at the last publication
        for (std::uint32_t i = 0; i < kEvents; ++i) {
            LogEvent e = MixEvent(i);
            counter.CountEvent(e, i);
            // Compares the whole event, so a held counter must continue its own indexes and not
            // take them from LogInfo, which lags behind during the hold.
            ASSERT_EQ(0, std::memcmp(&e, &expected[i], sizeof e)) << "event " << i << " stamped otherwise";
            // This runs after the event was counted and before any publication for it, so LogInfo
            // must still lack event i, even when publishing after each event.
            if (i % 997 == 0) {
                ASSERT_EQ(Read(*b.info), published) << "LogInfo changed while the counts were held, event " << i;
            }
            // Every 7 events means after i = 6, 13 and so on. 250000 leaves a remainder of 2, and
            // of 4000 for 6,000, so the publication after the loop still has counts to hand over.
            // When publishing after each event it has none and must change nothing.
            if (c.publishEvery != 0 && (i + 1) % c.publishEvery == 0) {
                counter.Publish();
                published = Read(*b.info);
                ASSERT_EQ(published.lastTime, static_cast<std::int64_t>(expected[i].Timestamp())) << "event " << i;
                // Publish ends the hold, so without this call the following events would be
                // counted straight into LogInfo.
                counter.Hold();
            }
        }
        counter.Publish();
        EXPECT_FALSE(counter.IsHeld());
        EXPECT_EQ(Read(*b.info), Read(*plain.info));
        EXPECT_EQ(counter.GapFigure(), reference.GapFigure());
        for (std::uint32_t n : {100000u, 200000u})
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(b.info->DataIndexEntry(n, column), plain.info->DataIndexEntry(n, column)) << n;
        // Counted in place again after the publication.
        LogEvent next = Event(0, 1);
        counter.CountEvent(next, kEvents);
        // The reference block stays at 75000 A, three in every ten of 250000, so the event counted
        // after the hold must show at once as 75001.
        EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataA), plain.info->GetTypeCounter(LogInfo::KindDataA) + 1);
    }
}

TEST(EventCounter, ANewRecordWhileHeldStartsTheHeldCountsAgain)
{
    Block b;
    EventCounter counter(*b.info);
    counter.Hold();
    for (std::uint32_t i = 0; i < 50; ++i) {
        LogEvent e = MixEvent(i);
        counter.CountEvent(e, i);
    }
    // A record-state change inside the run: the old record's counts are gone.
    b.info->ResetRecordInfo();
    // The 50 events above held 15 A and 15 B. Without this call the next A would get index 30
    // instead of 0, although LogInfo was cleared.
    counter.Reset();
    LogEvent a = Event(0, 5);
    counter.CountEvent(a, 0);
    LogEvent line = Event(2, 6);
    counter.CountEvent(line, 1);
    EXPECT_EQ(a.ViewIndex(0), 0u) << "the new record counts from 0";
    EXPECT_EQ(line.ViewIndex(1), 0u);
    counter.Publish();
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataA), 1);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataAB), 1);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataB), 0);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindLineState), 1);
    EXPECT_EQ(b.info->GetLatestEventNumber(LogInfo::KindLineState), 1u);
    EXPECT_EQ(b.info->GetLastEventTime(), 6);

    // Held and reset with nothing counted after: LogInfo stays as it was cleared.
    counter.Hold();
    LogEvent more = Event(1, 7);
    counter.CountEvent(more, 2);
    b.info->ResetRecordInfo();
    counter.Reset();
    // Nothing was counted since the reset, so this publication must not bring back the dropped B
    // or its time 7.
    counter.Publish();
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataB), 0);
    EXPECT_EQ(b.info->GetTypeCounter(LogInfo::KindDataAB), 0);
    EXPECT_EQ(b.info->GetLastEventTime(), 0);
}
