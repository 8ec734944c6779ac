/*
 * Drives a record store through storing, clearing, normalizing and held counts, and checks that
 * the number in the event, the events in the array and the counters in the information block
 * agree. Each test builds its own test::Record, stores events from MakeEvent and reads back
 * through r.events and r.info. Events normally go straight to the array. An active tape loop takes
 * them instead, until Normalize copies them over, and a HeldCounts lets them be appended unseen
 * until it publishes.
 */
#include "server/tests/ServerTestSupport.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qvx::server;
using qvx::common::LogInfo;
using qvx::testsupport::MakeEvent;

namespace {

TEST(RecordStore, StoredEventsAreNumberedCountedAndAppended)
{
    test::Record r;
    for (std::uint64_t i = 0; i < 6; ++i) {
        auto e = MakeEvent(static_cast<std::uint8_t>(i % 3), 1000 * i, 0x41);
        ASSERT_TRUE(r.store->StoreEvent(e));
        EXPECT_EQ(e.Number(), i);
    }
    ASSERT_EQ(r.events->Count(), 6u);
    EXPECT_EQ(r.events->At(5)->Number(), 5u);
    // Types 0 and 1 both count as KindDataAB: i = 0, 1, 3 and 4 make 4. Type 2 is the line state,
    // here i = 2 and 5.
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), 4);
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindLineState), 2);
    EXPECT_EQ(r.info->GetLastEventTime(), 5000);
    EXPECT_TRUE(r.store->HasUnsavedEvents());
}

TEST(RecordStore, AFullArrayRefusesTheEventAndKeepsWhatItHolds)
{
    // The argument is the array's capacity in events, so the fourth event below is the first one
    // refused.
    test::Record r(3);
    for (int i = 0; i < 3; ++i) {
        auto e = MakeEvent(0, static_cast<std::uint64_t>(i));
        ASSERT_TRUE(r.store->StoreEvent(e));
    }
    auto e = MakeEvent(0, 3);
    EXPECT_FALSE(r.store->StoreEvent(e));
    EXPECT_EQ(r.events->Count(), 3u);
}

TEST(RecordStore, ARecordFileCutShortIsCountedAgainWithWhatIsLeft)
{
    test::Record r(100000);
    for (std::uint64_t i = 0; i < 300; ++i) {
        auto e = MakeEvent(static_cast<std::uint8_t>(i % 2), 1000 * i, 0x41);
        ASSERT_TRUE(r.store->StoreEvent(e));
    }
    ASSERT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), 300);
    const std::uint32_t resets = r.info->RecordResetCounter();
    const std::string file = r.events->GetFileName().utf8_string();
    ASSERT_EQ(truncate(file.c_str(), 3072), 0); // what is left: 128 events
    bool refused = false;
    // The cut need not show at the first append, so events are stored until one is refused. The
    // bound of 20000 ends the loop if none ever is.
    for (std::uint64_t i = 300; i < 20000 && !refused; ++i) {
        auto e = MakeEvent(0, 1000 * i, 0x42);
        refused = !r.store->StoreEvent(e);
    }
    ASSERT_TRUE(refused) << "a file cut short takes no more";
    ASSERT_TRUE(r.events->HasShrunk());
    ASSERT_EQ(r.events->Count(), 128u);
    // The counters tell what the record holds now, not what it held before the cut.
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), 128);
    // An event takes 24 bytes, so 3072 bytes hold 128. The types alternate, which leaves 64 of
    // each, and the last one left is i = 127 with time 127000.
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataA), 64);
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataB), 64);
    EXPECT_EQ(r.info->GetLastEventTime(), 127000);
    EXPECT_EQ(r.info->RecordResetCounter(), resets) << "no new record: the views keep what is left";
}

TEST(RecordStore, ClearRecordStartsAgain)
{
    test::Record r;
    r.info->Region(2).Set(5, 10, 1);
    auto gap = MakeEvent(6, 10, 4);
    ASSERT_TRUE(r.store->StoreEvent(gap));
    // Carry() hands out a reference. It is set to a value other than zero so that the check after
    // ClearRecord can tell a reset from a field that was never touched.
    r.store->Carry() = 9;
    const std::uint32_t resets = r.info->RecordResetCounter();
    r.store->ClearRecord();
    EXPECT_EQ(r.events->Count(), 0u);
    EXPECT_EQ(r.store->GapFigure(), 0);
    EXPECT_EQ(r.store->Carry(), 0u);
    EXPECT_EQ(r.info->RecordResetCounter(), resets + 1);
    EXPECT_FALSE(r.store->HasUnsavedEvents());
    EXPECT_EQ(r.info->Region(2).Start(), 5) << "regions are cleared apart";
    r.store->ClearRegions();
    EXPECT_EQ(r.info->Region(2).Start(), 0);
}

TEST(RecordStore, NormalizeNumbersTheKeptEventsAgainFromZero)
{
    struct Case {
        const char* what;
        std::uint32_t capacity;
        int abortAt; // percent at which the progress says abort; -1 never
        std::uint32_t copied;
    };
    const Case cases[] = {
        {"all of them", 10000, -1, 1000},
        {"the array fills up", 400, -1, 400},
        {"the user aborts half way", 10000, 25, 501},
    };
    for (const Case& c : cases) {
        test::Record r(c.capacity);
        // The last argument selects the limit by number of events, so the loop keeps the newest
        // 1000 and the time limit of 0 plays no part.
        r.store->TapeLoop().Setup(0, 1000, true);
        r.store->TapeLoop().SetActive(true);
        for (std::uint64_t i = 0; i < 5000; ++i) {
            auto e = MakeEvent(static_cast<std::uint8_t>(i % 2), i * 10);
            ASSERT_TRUE(r.store->StoreEvent(e));
        }
        ASSERT_EQ(r.events->Count(), 0u) << "a tape loop leaves the array empty";
        r.store->TapeLoop().SetActive(false);
        // ClearRecord empties the array and the counters but leaves the loop's 1000 events, which
        // Normalize then copies.
        r.store->ClearRecord();
        bool inside = false;
        // Returning false asks for an abort. Normalize still returns true then, as it does when
        // the array fills up, and what was copied so far stays: 501 events when the callback stops
        // at 25. As inside starts out false, the check below also proves that the callback ran.
        EXPECT_TRUE(r.store->Normalize([&](int percent) {
            inside = r.store->IsNormalizing();
            return c.abortAt < 0 || percent < c.abortAt;
        })) << c.what;
        EXPECT_TRUE(inside) << c.what;
        EXPECT_FALSE(r.store->IsNormalizing());
        ASSERT_EQ(r.events->Count(), c.copied) << c.what;
        EXPECT_EQ(r.events->At(0)->Number(), 0u);
        // Of the events 0 to 4999 the loop kept 4000 to 4999, and event 4000 has time 4000 * 10.
        // Its number becomes 0.
        EXPECT_EQ(r.events->At(0)->Timestamp(), 40000u) << "the oldest kept event comes first";
        EXPECT_EQ(r.events->Last()->Number(), c.copied - 1);
        EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), static_cast<std::int32_t>(c.copied)) << c.what;
    }
}

TEST(RecordStore, HeldCountsGoOutTogetherWhenTheRunEnds)
{
    test::Record r(100000);
    {
        HeldCounts held(*r.store);
        for (std::uint64_t i = 0; i < 3000; ++i) {
            auto e = MakeEvent(static_cast<std::uint8_t>(i % 3), 1000 * i, 0x41);
            ASSERT_TRUE(r.store->StoreEvent(e));
            ASSERT_EQ(e.Number(), i) << "numbered by what was appended, not by the held count";
        }
        EXPECT_EQ(r.events->Count(), 0u) << "the views see none of the run's events yet";
        EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), 0);
        held.Publish();
        EXPECT_EQ(r.events->Count(), 3000u);
        EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), 2000);
        // Holding can start again after a publication. The next event gets number 3000 while
        // Count() stays at 3000, and the end of the scope publishes it without a call to Publish.
        held.Hold();
        auto e = MakeEvent(1, 3000000, 0x42);
        ASSERT_TRUE(r.store->StoreEvent(e));
        EXPECT_EQ(e.Number(), 3000u);
        EXPECT_EQ(r.events->Count(), 3000u);
    }
    ASSERT_EQ(r.events->Count(), 3001u);
    for (std::uint32_t i = 0; i < 3001; ++i)
        ASSERT_EQ(r.events->At(i)->Number(), i);
    // The run put 2000 events of types 0 and 1 before this one, so its zero-based place among the
    // data events is 2000, although its number is 3000.
    EXPECT_EQ(r.events->At(3000)->ViewIndex(0), 2000u);
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataAB), 2001);
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataB), 1001);
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindLineState), 1000);
    EXPECT_EQ(r.info->GetLatestEventNumber(LogInfo::KindDataB), 3000u);
    EXPECT_EQ(r.info->GetLastEventTime(), 3000000);
    // Counted and appended one by one again.
    auto after = MakeEvent(0, 3000001, 0x43);
    ASSERT_TRUE(r.store->StoreEvent(after));
    EXPECT_EQ(r.events->Count(), 3002u);
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataA), 1001);
}

TEST(RecordStore, AFullArrayWhileHeldPublishesWhatItTook)
{
    test::Record r(3);
    // Declared after the record, so it is destroyed before the store it refers to. It lives to the
    // end of the test, so the counts checked below were published by the refused StoreEvent and
    // not by the destructor.
    HeldCounts held(*r.store);
    for (int i = 0; i < 3; ++i) {
        auto e = MakeEvent(0, static_cast<std::uint64_t>(i));
        ASSERT_TRUE(r.store->StoreEvent(e));
    }
    auto e = MakeEvent(0, 3);
    EXPECT_FALSE(r.store->StoreEvent(e));
    EXPECT_EQ(r.events->Count(), 3u) << "the stop that follows sees the whole record";
    EXPECT_EQ(r.info->GetTypeCounter(LogInfo::KindDataA), 3);
}

} // namespace
