/*
 * Checks the list of matches behind a find dialog: a position that steps back and on through the
 * matches found, and the set of buttons that follows from it. Adding a match moves the position to
 * that match, stepping moves it by one, and clearing leaves neither a current nor a last match.
 * Enabling combines the position with whether a search runs and whether it starts from the cursor.
 */
#include "views/event/core/FindHistory.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

using namespace qvx::app::eventview;
using Buttons = FindHistory::Buttons;

namespace {

// Gives each match its own number, by which the tests below tell which one is current.
LogEvent Match(uint32_t number)
{
    return qvx::testsupport::MakeEvent(0, number * 1000, 0x41, 0, 0, number);
}

TEST(FindHistory, TheButtonsFollowTheSearchAndTheHistory)
{
    struct Case {
        const char* what;
        int matches;
        int stepsBack;
        bool searching;
        bool fromCursor;
        Buttons buttons;
    };
    const Case cases[] = {
        {"a fresh dialog", 0, 0, false, false, {.start = true, .close = true}},
        {"while searching only Abort", 2, 0, true, false, {.abort = true}},
        {"after the first match Next searches on", 1, 0, false, false, {.start = true, .next = true, .close = true}},
        {"three matches, the second shown",
         3,
         1,
         false,
         false,
         {.start = true, .prev = true, .next = true, .close = true}},
        {"the first shown", 3, 2, false, false, {.start = true, .next = true, .close = true}},
        {"from the cursor: no steps", 3, 1, false, true, {.start = true, .close = true}},
    };
    for (const Case& c : cases) {
        FindHistory history;
        for (int i = 0; i < c.matches; ++i)
            history.Add(Match(static_cast<uint32_t>(10 * i)));
        // Every step must succeed, so a case may ask for at most one step fewer than it has
        // matches. With 3 matches, 2 steps reach the first one, where prev is no longer offered.
        for (int i = 0; i < c.stepsBack; ++i)
            EXPECT_TRUE(history.StepBack());
        EXPECT_EQ(history.Enabling(c.searching, c.fromCursor), c.buttons) << c.what;
    }
}

TEST(FindHistory, StepsStayInsideTheMatchesFound)
{
    FindHistory history;
    LogEvent event;
    EXPECT_FALSE(history.Current(event));
    EXPECT_FALSE(history.Last(event));
    EXPECT_FALSE(history.StepBack());
    EXPECT_FALSE(history.StepOn());
    for (uint32_t n : {5u, 9u, 14u})
        history.Add(Match(n));
    ASSERT_TRUE(history.Current(event));
    EXPECT_EQ(event.Number(), 14u) << "a new match is the current one";
    EXPECT_FALSE(history.StepOn()) << "Next at the last match searches on";
    EXPECT_TRUE(history.StepBack());
    EXPECT_TRUE(history.StepBack());
    EXPECT_FALSE(history.StepBack());
    ASSERT_TRUE(history.Current(event));
    EXPECT_EQ(event.Number(), 5u);
    // Last still answers 14 while the position is on 5, and it does not move the position: the
    // StepOn that follows lands on 9.
    ASSERT_TRUE(history.Last(event));
    EXPECT_EQ(event.Number(), 14u);
    EXPECT_TRUE(history.StepOn());
    ASSERT_TRUE(history.Current(event));
    EXPECT_EQ(event.Number(), 9u);
    history.Clear();
    EXPECT_TRUE(history.Empty());
    EXPECT_FALSE(history.Current(event));
}

} // namespace
