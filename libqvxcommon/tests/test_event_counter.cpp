#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qvx::common::EventCounter;
using qvx::common::LogEvent;
using qvx::common::LogInfo;

namespace {

struct Block {
    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    Block() { info->Clear(); }
};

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
    for (int i = 0; i < 250000; ++i) {
        LogEvent e = Event(static_cast<std::uint8_t>(i % 2), stored);
        counter.CountEvent(e, stored);
        if (e.ViewIndex(0) % 100000 == 0)
            firstAB.push_back(stored);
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
    EXPECT_EQ(b.info->DataIndexEntry(249999, 2), firstAB[2]);
    EXPECT_EQ(b.info->DataIndexEntry(100000, 0), firstA[1]);
    EXPECT_EQ(b.info->DataIndexEntry(100000, 1), firstB[1]);
}
