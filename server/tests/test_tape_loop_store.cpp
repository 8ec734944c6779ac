#include "server/core/TapeLoopStore.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <vector>

using qvx::server::TapeLoopStore;
using qvx::testsupport::MakeEvent;

namespace {

constexpr std::uint64_t kSecond = 1000000000ull;

std::vector<std::uint64_t> Times(const TapeLoopStore& store)
{
    std::vector<std::uint64_t> out;
    for (const auto& e : store.Events())
        out.push_back(e.Timestamp());
    return out;
}

TEST(TapeLoopStore, EventModeKeepsTheNewestEvents)
{
    TapeLoopStore store;
    store.Setup(10 * kSecond, 1000, true);
    for (std::uint64_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(store.Store(MakeEvent(0, i)));
    ASSERT_EQ(store.Size(), 1000u);
    EXPECT_EQ(store.Events().front().Timestamp(), 4000u);
    EXPECT_EQ(store.Events().back().Timestamp(), 4999u);
}

TEST(TapeLoopStore, TimeModeKeepsTheLastSecondsNotTheFirst)
{
    struct Case {
        const char* what;
        std::vector<std::uint64_t> times; // in seconds
        std::vector<std::uint64_t> kept;
    };
    const Case cases[] = {
        // Once the record passes the limit the span stays at the limit.
        {"steady traffic", {0, 2, 4, 6, 8, 10, 12, 14}, {4, 6, 8, 10, 12, 14}},
        // A quiet start: what came first is not held because it came first.
        {"burst after silence", {0, 30, 31, 32}, {30, 31, 32}},
        // Nothing in the first seconds, then traffic: the traffic is kept.
        {"late start", {25, 26, 40}, {40}},
        // Exactly the limit apart still fits.
        {"on the limit", {0, 10}, {0, 10}},
        // A time below the oldest kept one drops nothing and is kept.
        {"time going backwards", {5, 7, 3, 9}, {5, 7, 3, 9}},
    };
    for (const Case& c : cases) {
        TapeLoopStore store;
        store.Setup(10 * kSecond, 1000, false);
        for (std::uint64_t t : c.times)
            ASSERT_TRUE(store.Store(MakeEvent(0, t * kSecond)));
        std::vector<std::uint64_t> expected;
        for (std::uint64_t t : c.kept)
            expected.push_back(t * kSecond);
        EXPECT_EQ(Times(store), expected) << c.what;
    }
}

TEST(TapeLoopStore, NeverOutgrowsTheRecordCapacityAndKeepsTheNewest)
{
    for (bool byEvents : {true, false}) {
        TapeLoopStore store;
        store.Setup(3600 * kSecond, 1000000, byEvents);
        store.SetCapacity(3);
        for (std::uint64_t i = 0; i < 10; ++i)
            ASSERT_TRUE(store.Store(MakeEvent(1, i)));
        EXPECT_EQ(Times(store), (std::vector<std::uint64_t>{7, 8, 9})) << (byEvents ? "events" : "time");
    }
}

} // namespace
