/*
 * Tests when a LedFollower hands back a line state to show, and which one. The Record fixture
 * stores line states at rising times in a TestServer; the tests then feed a follower ticks,
 * published selections, times and new records, passing the server's events where a time or event
 * is to be looked up. An empty optional means that the display stays as it is. A follower
 * remembers what it showed last, so the order of calls within a test matters.
 */
#include "ledtest/LedFollower.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>

using namespace qvx::ledtest;
using qvx::common::LineState;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

struct Record : ::testing::Test {
    TestServer server;
    LogEvent low, high, mixed;
    void SetUp() override
    {
        low = server.AppendLineState(0xFF, 0x00, 1000);
        // The data event is given the same two values as the state before it, so times from 1500
        // to 1999 expect that state whichever of the two events a lookup lands on.
        server.AppendData(0, 'x', 1500, 0xFF, 0x00);
        high = server.AppendLineState(0xFF, 0xFF, 2000);
        mixed = server.AppendLineState(0x0F, 0x05, 3000);
    }
    // Takes valid first and logic second, the reverse of wxControlPanel::SetLineStates.
    static LineState State(std::uint8_t valid, std::uint8_t logic) { return LineState(valid, logic); }
};

} // namespace

TEST_F(Record, EachModeFollowsItsOwnSource)
{
    LogEvent bare; // the server's "go to region": only a time
    bare.SetType(qvx::common::EventLineState);
    bare.SetTimestamp(2500);
    struct Case {
        int mode;
        bool tick, selection, region, gotoTime;
    };
    // Mode 0 answers nothing, mode 1 only the tick, mode 2 only what is published.
    const Case cases[] = {
        {0, false, false, false, false},
        {1, true, false, false, false},
        {2, false, true, true, true},
    };
    for (const auto& c : cases) {
        LedFollower follower(c.mode);
        EXPECT_EQ(follower.OnTick(State(0xFF, 0x33)).has_value(), c.tick) << c.mode;
        // In mode 2 this call and the two after it all lead to the state stored at 2000, yet each
        // must return a value: the check for an unchanged state applies to ticks, not to
        // publications.
        EXPECT_EQ(follower.OnSyncSelection(high, server.Events()).has_value(), c.selection) << c.mode;
        EXPECT_EQ(follower.OnSyncSelection(bare, server.Events()).has_value(), c.region) << c.mode;
        EXPECT_EQ(follower.OnGotoTime(2500, server.Events()).has_value(), c.gotoTime) << c.mode;
    }
}

TEST_F(Record, PublishedTimesShowTheLineStateOfTheRecordAtThatTime)
{
    LedFollower follower(2);
    LogEvent bare;
    bare.SetType(qvx::common::EventLineState);
    struct Case {
        std::uint64_t ns;
        LineState state;
    };
    // The latest state at or before the time counts: 1999 still shows the state of 1000, 2000
    // already its own, and 9000 the last one stored.
    const Case cases[] = {{1000, State(0xFF, 0x00)}, {1999, State(0xFF, 0x00)}, {2000, State(0xFF, 0xFF)},
                          {2999, State(0xFF, 0xFF)}, {3000, State(0x0F, 0x05)}, {9000, State(0x0F, 0x05)}};
    for (const auto& c : cases) {
        bare.SetTimestamp(c.ns);
        const auto region = follower.OnSyncSelection(bare, server.Events());
        ASSERT_TRUE(region.has_value()) << c.ns;
        EXPECT_EQ(*region, c.state) << "region at " << c.ns << ": never the pair's own empty bytes";
        const auto jump = follower.OnGotoTime(static_cast<std::int64_t>(c.ns), server.Events());
        ASSERT_TRUE(jump.has_value()) << c.ns;
        EXPECT_EQ(*jump, c.state) << "goto " << c.ns;
    }
    EXPECT_EQ(follower.OnSyncSelection(mixed, server.Events()), State(0x0F, 0x05)) << "an event of the record";
}

TEST_F(Record, BeforeTheFirstEventOrInAnEmptyRecordNothingChanges)
{
    LedFollower follower(2);
    EXPECT_FALSE(follower.OnGotoTime(999, server.Events()).has_value());
    // A negative time must not turn into a huge unsigned one, which would find the last event
    // instead of none.
    EXPECT_FALSE(follower.OnGotoTime(-5, server.Events()).has_value());
    EXPECT_FALSE(follower.OnSyncSelection(qvx::app::EventNavigator::None(), server.Events()).has_value());
    server.ResetRecord();
    EXPECT_FALSE(follower.OnGotoTime(2000, server.Events()).has_value());
    // The fixture's copy of the event is still filled after the reset, so the answer has to depend
    // on the record passed in.
    EXPECT_FALSE(follower.OnSyncSelection(high, server.Events()).has_value()) << "the event is gone with the record";
}

TEST_F(Record, AnUnchangedStateIsNotShownAgainUntilTheModeChanges)
{
    LedFollower follower(1);
    EXPECT_FALSE(follower.OnTick(State(0, 0)).has_value()) << "the panel starts with both bytes 0";
    EXPECT_EQ(follower.OnTick(State(0xFF, 0x0F)), State(0xFF, 0x0F));
    EXPECT_FALSE(follower.OnTick(State(0xFF, 0x0F)).has_value());
    // To sync mode, where a publication shows another state, and back.
    follower.SetSyncMode(2);
    EXPECT_EQ(follower.OnSyncSelection(high, server.Events()), State(0xFF, 0xFF));
    follower.SetSyncMode(1);
    EXPECT_EQ(follower.OnTick(State(0xFF, 0x0F)), State(0xFF, 0x0F))
        << "back in auto mode the current state shows at once";
    // Setting the mode already in use must keep the remembered state, or the next tick would show
    // the same bytes again.
    follower.SetSyncMode(1);
    EXPECT_FALSE(follower.OnTick(State(0xFF, 0x0F)).has_value()) << "the same mode again changes nothing";
}

// A new record shows its own state in every mode; grey until its first event.
TEST_F(Record, ANewRecordShowsItsOwnStateGreyUntilItsFirstEvent)
{
    for (int mode : {0, 1, 2}) {
        LedFollower follower(mode);
        // Modes 1 and 2 show a state first, so that the new record has something to replace.
        if (mode == 1) {
            ASSERT_EQ(follower.OnTick(State(0xFF, 0x33)), State(0xFF, 0x33));
        }
        if (mode == 2) {
            ASSERT_EQ(follower.OnSyncSelection(high, server.Events()), State(0xFF, 0xFF));
        }
        // With true, for a record without events, the state passed in is ignored and the default
        // grey one comes back; with false it is returned as given.
        EXPECT_EQ(follower.OnNewRecord(State(0xFF, 0x33), true), LineState()) << "mode " << mode;
        EXPECT_EQ(follower.OnNewRecord(State(0x0F, 0x01), false), State(0x0F, 0x01)) << "mode " << mode;
    }
    LedFollower follower(1);
    EXPECT_EQ(follower.OnTick(State(0xFF, 0x33)), State(0xFF, 0x33));
    follower.OnNewRecord(State(0xFF, 0x33), true);
    EXPECT_FALSE(follower.OnTick(State(0xFF, 0x33), true).has_value()) << "no event yet: still grey";
    // The same bytes were shown before the new record, but grey was shown since, so they count as
    // a change.
    EXPECT_EQ(follower.OnTick(State(0xFF, 0x33), false), State(0xFF, 0x33)) << "its first event";
}
