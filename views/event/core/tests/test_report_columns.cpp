/*
 * Checks the column layout of a report list: widths written to and read from text, positions
 * summed from the widths to the left, dragging of borders, and shortening of titles. The tests
 * start from the same thirteen columns and use pixel positions that follow from their widths of 80
 * and 60.
 */
#include "views/event/core/ReportColumns.h"

#include <gtest/gtest.h>

using namespace qvx::app::eventview;

namespace {

// The event list's columns as the view makes them.
ReportColumns EventColumns()
{
    ReportColumns c;
    // The width -1 asks for the default, which comes out as 80 in the tests below.
    for (const char* title : {"Type", "Number", "Timestamp", "dt", "Alteration"})
        c.Add(title, -1);
    for (int i = 0; i < 8; ++i)
        c.Add("COL" + std::to_string(i), 60);
    return c;
}

} // namespace

TEST(ReportColumns, WidthTextRoundTripsAndHostileTokensStayInRange)
{
    ReportColumns c = EventColumns();
    EXPECT_EQ(c.WidthsText(), "80:80:80:80:80:60:60:60:60:60:60:60:60");
    EXPECT_EQ(c.TotalWidth(), 5 * 80 + 8 * 60);

    struct Case {
        const char* text;
        const char* widths;
    };
    // An empty or unreadable token gives 0, a number is read up to its first other character,
    // negative values become 0 and huge ones 10000. Columns without a token keep their width, and
    // tokens beyond the thirteenth are dropped.
    const Case cases[] = {
        {"100::x", "100:0:0:80:80:60:60:60:60:60:60:60:60"},
        {"", "80:80:80:80:80:60:60:60:60:60:60:60:60"}, // no "-c": nothing changes
        {"1:2:3:4:5:6:7:8:9:10:11:12:13:14:15", "1:2:3:4:5:6:7:8:9:10:11:12:13"},
        {"-5:12abc:999999999999999999999", "0:12:10000:80:80:60:60:60:60:60:60:60:60"},
        {"7", "7:80:80:80:80:60:60:60:60:60:60:60:60"},
    };
    for (const Case& k : cases) {
        ReportColumns fresh = EventColumns();
        fresh.SetWidthsText(k.text);
        EXPECT_EQ(fresh.WidthsText(), k.widths) << k.text;
    }
}

TEST(ReportColumns, IndexesOutsideTheColumnsAreRefused)
{
    ReportColumns c = EventColumns();
    EXPECT_FALSE(c.SetWidth(13, 50, 0)) << "the index equal to the count is no column";
    EXPECT_FALSE(c.SetWidth(-1, 50, 0));
    EXPECT_EQ(c.WidthsText(), EventColumns().WidthsText());
    EXPECT_EQ(c.Width(13), -1);
    EXPECT_EQ(c.Title(13), "");
    EXPECT_FALSE(c.SetTitle(13, "x"));
    // The third argument is the title's width and takes effect when the second is negative.
    EXPECT_TRUE(c.SetWidth(2, -1, 64)) << "a negative width restores the title's width";
    EXPECT_EQ(c.Width(2), 64);
    EXPECT_EQ(c.Left(2), 160);
    EXPECT_EQ(c.Left(5), 80 + 80 + 64 + 80 + 80);
}

TEST(ReportColumns, BorderDragsNeverMakeAColumnOfZeroWidth)
{
    ReportColumns c = EventColumns();
    // Column 0 ends at 80, and its border can be caught from 78 to 81; 77 and 82 are already
    // outside. The border at 160 belongs to column 1 in the same way.
    EXPECT_EQ(c.ResizeZoneAt(79), 0);
    EXPECT_EQ(c.ResizeZoneAt(81), 0);
    EXPECT_EQ(c.ResizeZoneAt(78), 0);
    EXPECT_EQ(c.ResizeZoneAt(77), -1);
    EXPECT_EQ(c.ResizeZoneAt(82), -1);
    EXPECT_EQ(c.ResizeZoneAt(159), 1);

    // The new width is the position less the column's left edge: 200 - 80 = 120 and 81 - 80 = 1.
    // Position 80 would give 0, so it is refused and the width stays.
    EXPECT_TRUE(c.DragBorder(1, 200));
    EXPECT_EQ(c.Width(1), 120);
    EXPECT_TRUE(c.DragBorder(1, 81));
    EXPECT_EQ(c.Width(1), 1);
    EXPECT_FALSE(c.DragBorder(1, 80));
    EXPECT_FALSE(c.DragBorder(1, -300));
    EXPECT_EQ(c.Width(1), 1) << "motions past the left edge keep the last positive width";
}

TEST(ReportColumns, TitlesThatDoNotFitAreCut)
{
    struct Case {
        int titleWidth, mWidth, columnWidth, length;
        bool whole;
        int characters;
    };
    // The division is an integer one, so (58 - 60) / 10 is 0 in the second case. In the fourth, 8
    // - ((100 - 20) / 10 + 4) = -4, which is raised to 0.
    const Case cases[] = {
        {50, 10, 60, 8, true, 8}, // 50 + 2 < 60
        {58, 10, 60, 8, false, 4}, // 8 - ((58 - 60) / 10 + 4) = 4
        {100, 10, 60, 12, false, 4}, // 12 - (4 + 4)
        {100, 10, 20, 8, false, 0}, // not one character: "..."
        {100, 0, 20, 8, false, 0}, // a font without width does not divide by zero
    };
    for (const Case& k : cases) {
        const TitleFit fit = FitTitle(k.titleWidth, k.mWidth, k.columnWidth, k.length);
        EXPECT_EQ(fit.whole, k.whole) << k.titleWidth << "/" << k.columnWidth;
        EXPECT_EQ(fit.characters, k.characters) << k.titleWidth << "/" << k.columnWidth;
    }
}
