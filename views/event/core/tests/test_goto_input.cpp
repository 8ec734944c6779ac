/*
 * Checks the arithmetic behind jumping in the event list. The first test reads the typed time and
 * number and turns an absolute or relative target into a row, or into nothing when it falls
 * outside the list. The second looks for the nearest event of the same type before or after a
 * given one in a test server's record.
 */
#include "viewer/frame/testing/TestServer.h"
#include "views/event/core/EqualEvents.h"
#include "views/event/core/GotoInput.h"

#include <gtest/gtest.h>

using namespace qvx::app::eventview;
using qvx::testing::TestServer;

TEST(GotoInput, FieldsReadExactlyAndTargetsStayInsideTheList)
{
    struct TimeCase {
        const char* text;
        std::optional<std::uint64_t> ns;
    };
    const TimeCase times[] = {
        {"0.000065", 65000}, // not 64,999 through a double
        {"1.23456", 1234560000}, {"0.5", 500000000}, {"999999.999999", 999999999999000},
        {".5", 500000000},       {"3", 3000000000},  {"", std::nullopt},
        {".", std::nullopt},
    };
    for (const TimeCase& t : times)
        EXPECT_EQ(ReadGotoTime(t.text), t.ns) << t.text;

    // An empty number field reads as 0, unlike an empty time field, which gives no value.
    EXPECT_EQ(ReadEventNumber(""), 0);
    EXPECT_EQ(ReadEventNumber("123456789"), 123456789);

    struct TargetCase {
        std::uint32_t cursor;
        std::int64_t distance;
        int rows;
        std::optional<int> row;
    };
    // A target counts when cursor plus distance lies from 0 to rows - 1: 5 + 4 is row 9 of 10,
    // while 5 + 5 and 5 - 6 are outside. In 32 bits 4294967295 + 1 would wrap to row 0 and 3 +
    // 4294967295 to row 2, both of which look valid.
    const TargetCase targets[] = {
        {5, 0, 10, 5},
        {5, 4, 10, 9},
        {5, 5, 10, std::nullopt},
        {5, -5, 10, 0},
        {5, -6, 10, std::nullopt},
        // 64 bits: a distance of almost 2^32 from a high cursor never wraps onto a row.
        {4294967295u, 1, 10, std::nullopt},
        {3, 4294967295LL, 10, std::nullopt},
        {3, -4294967296LL + 1, 10, std::nullopt},
    };
    for (const TargetCase& t : targets)
        EXPECT_EQ(RelativeTarget(t.cursor, t.distance, t.rows), t.row) << t.cursor << " + " << t.distance;
    EXPECT_EQ(AbsoluteTarget(9, 10), 9);
    EXPECT_EQ(AbsoluteTarget(10, 10), std::nullopt);
    EXPECT_EQ(AbsoluteTarget(0, 0), std::nullopt);
}

TEST(EqualEvents, StepToTheNearestEventOfTheSameType)
{
    TestServer server;
    // 0 A  1 line  2 B  3 A  4 line  5 A
    server.AppendData(0, 1, 10);
    server.AppendLineState(1, 1, 20);
    server.AppendData(1, 2, 30);
    server.AppendData(0, 3, 40);
    server.AppendLineState(1, 0, 50);
    server.AppendData(0, 4, 60);
    // Copies the event out of the record, so a test can alter its copy. The index must be below
    // the record's count, as the result is dereferenced unchecked.
    auto at = [&](std::uint32_t i) { return *server.Events().At(i); };
    EXPECT_EQ(FindNextEqualEvent(server.Events(), at(0)).Number(), 3u);
    EXPECT_EQ(FindNextEqualEvent(server.Events(), at(1)).Number(), 4u);
    EXPECT_FALSE(FindNextEqualEvent(server.Events(), at(2)).IsValid());
    EXPECT_FALSE(FindNextEqualEvent(server.Events(), at(5)).IsValid());
    EXPECT_EQ(FindPreviousEqualEvent(server.Events(), at(5)).Number(), 3u);
    EXPECT_EQ(FindPreviousEqualEvent(server.Events(), at(3)).Number(), 0u);
    EXPECT_FALSE(FindPreviousEqualEvent(server.Events(), at(0)).IsValid());
    EXPECT_FALSE(FindPreviousEqualEvent(server.Events(), at(2)).IsValid());
    qvx::common::LogEvent beyond = at(5);
    // The search takes its place in the record from the event's number, and 900 lies far behind
    // the six events held here.
    beyond.SetNumber(900);
    EXPECT_FALSE(FindPreviousEqualEvent(server.Events(), beyond).IsValid()) << "rows the record no longer holds";
}
