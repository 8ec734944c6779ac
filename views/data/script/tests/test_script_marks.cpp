// The script's marks on the dump's cells: set for the place of a run, kept while the
// dump shows that place and dropped once it shows other bytes or the cursor elsewhere.
#include "views/data/script/ScriptMarks.h"

#include <gtest/gtest.h>

using qvx::app::dataview::ColourTags;
using qvx::app::dataview::ScriptMarks;
using Mark = ScriptMarks::Mark;
using Place = ScriptMarks::Place;

TEST(ScriptMarks, TagsBecomeTheShownCellsBesideTheCursor)
{
    // 32 shown cells, the cursor on cell 29: cells before 0 and from 32 on are not shown.
    ScriptMarks marks;
    marks.Set(Place{0x100, 29, 16, 0}, ColourTags{{-30, 1}, {-29, 0x123456}, {0, 0xFFE08A}, {2, 7}, {3, 8}}, 32);
    EXPECT_EQ(marks.Marks(), (std::vector<Mark>{{0, 0x123456}, {29, 0xFFE08A}, {31, 7}}));
    // Colours keep their 24 bits; a run without tags leaves no marks.
    marks.Set(Place{0, 0, 16, 0}, ColourTags{{0, -1}, {1, 0x7FFFFFFF}}, 32);
    EXPECT_EQ(marks.Marks(), (std::vector<Mark>{{0, 0xFFFFFF}, {1, 0xFFFFFF}}));
    marks.Set(Place{0, 0, 16, 0}, ColourTags{}, 32);
    EXPECT_TRUE(marks.Marks().empty());
    EXPECT_FALSE(marks.Follow(Place{0x200, 5, 16, 0})) << "nothing to drop";
}

TEST(ScriptMarks, MarksHoldOnlyWhileTheDumpShowsTheBytesTheyWereSetFor)
{
    const Place run{0x50, 5, 16, 2};
    struct Case {
        const char* what;
        Place now;
        bool dropped;
    };
    const Case cases[] = {
        {"a refill of the same place (new events, a painted selection)", run, false},
        {"a goto, a match or Ctrl+End: another offset and cursor cell", {0x1C0, 64, 16, 2}, true},
        {"a page down: the cursor stays on its cell", {0x150, 5, 16, 2}, true},
        {"a line move or auto mode following the end", {0x60, 5, 16, 2}, true},
        {"a goto on the same screen: only the cursor moved", {0x50, 40, 16, 2}, true},
        {"another grid", {0x50, 5, 8, 2}, true},
        {"another view", {0x50, 5, 16, 0}, true},
    };
    for (const Case& c : cases) {
        ScriptMarks marks;
        marks.Set(run, ColourTags{{0, 0xFFE08A}, {1, 0xFFE08A}}, 64);
        ASSERT_EQ(marks.Marks().size(), 2u);
        EXPECT_EQ(marks.Follow(c.now), c.dropped) << c.what;
        EXPECT_EQ(marks.Marks().empty(), c.dropped) << c.what;
        // Dropped once: coming back shows none until the script runs again.
        EXPECT_FALSE(marks.Follow(run)) << c.what;
        EXPECT_EQ(marks.Marks().empty(), c.dropped) << c.what;
    }
}
