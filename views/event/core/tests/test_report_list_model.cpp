/*
 * Checks the state behind a scrolling list: the cursor row, the top row and the selected range, as
 * changed by keys, mouse, menu, program calls and a changing number of rows. Input is written as
 * steps which Apply turns into calls on the model. The model answers with what the window has to
 * update, and the tests then read the state back. Rows remembered for selecting are shared by the
 * models, so tests that depend on them forget them first.
 */
#include "views/event/core/ReportListModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::app::eventview;

namespace {

// One input step of a table: a key with its modifiers, a click, the wheel or
// a context-menu command.
struct Step {
    enum Kind { KeyPress, Click, ShiftClick, WheelTurn, RightClick, Menu } kind;
    ListKey key = ListKey::Other;
    bool ctrl = false;
    bool shift = false;
    int value = 0; // the row clicked, the wheel rotation
    ListMenuCommand command = ListMenuCommand::ClearRegion;
};

// A key step; ctrl moves the cursor without the selection, shift extends the selection to the new
// row.
Step K(ListKey key, bool ctrl = false, bool shift = false)
{
    return Step{Step::KeyPress, key, ctrl, shift};
}
Step ClickRow(int row)
{
    return Step{Step::Click, ListKey::Other, false, false, row};
}
Step ShiftClickRow(int row)
{
    return Step{Step::ShiftClick, ListKey::Other, false, true, row};
}
Step Turn(int rotation)
{
    return Step{Step::WheelTurn, ListKey::Other, false, false, rotation};
}
Step RightClickRow(int row)
{
    return Step{Step::RightClick, ListKey::Other, false, false, row};
}
Step MenuStep(ListMenuCommand command)
{
    return Step{Step::Menu, ListKey::Other, false, false, 0, command};
}

// Passes on ctrl and shift for keys alone; a click takes its shift from the step's kind. The wheel
// counts 120 as one notch. RightDown gives no reaction of its own, so an empty one is returned.
ListReaction Apply(ReportListModel& model, const Step& s)
{
    switch (s.kind) {
        case Step::KeyPress: return model.Key(s.key, s.ctrl, s.shift);
        case Step::Click: return model.LeftDown(s.value, false);
        case Step::ShiftClick: return model.LeftDown(s.value, true);
        case Step::WheelTurn: return model.Wheel(s.value, 120);
        case Step::RightClick: model.RightDown(s.value); return {};
        case Step::Menu: return model.MenuCommand(s.command);
    }
    return {};
}

// Writes the lower row first even when the selection was made upwards: from row 7 up to row 3
// reads "3..7".
std::string SelectionOf(const ReportListModel& m)
{
    if (m.Selection().IsEmpty())
        return "none";
    return std::to_string(m.Selection().First()) + ".." + std::to_string(m.Selection().Last());
}

// Sets the row count and page height first, so that top row and cursor are given to a list that
// already has those rows. The selection starts out empty, whatever the cursor.
ReportListModel List(int rows, int perPage, int cursor = 0, int top = 0)
{
    ReportListModel m;
    m.SetItemCount(rows);
    m.SetRowsPerPage(perPage);
    m.SetTopRow(top);
    m.SetCursor(cursor);
    return m;
}

struct Case {
    const char* name;
    ReportListModel start;
    std::vector<Step> steps;
    int cursor;
    int top;
    std::string selection;
};

} // namespace

TEST(ReportListModel, KeysClicksWheelAndMenuMoveCursorTopRowAndSelection)
{
    // The remembered rows are static and would otherwise carry over from tests that ran earlier in
    // the same process.
    ReportListModel::ForgetRememberedRows();
    // A page step is the page height less one, but at least 1: page up from 55 gives 46, and a
    // page of 0 rows moves from 5 to 6. Page down from 95 would pass row 99, so the cursor stays.
    // End puts the top row at 100 - 10 = 90. Four wheel steps of -40 make -160, which is one whole
    // notch and so one row.
    const Case cases[] = {
        {"page down near the end leaves the cursor", List(100, 10, 95, 90), {K(ListKey::PageDown)}, 95, 90, "95..95"},
        {"end puts the last row at the bottom", List(100, 10, 95, 90), {K(ListKey::End)}, 99, 90, "99..99"},
        {"home goes to the top", List(100, 10, 55, 50), {K(ListKey::Home)}, 0, 0, "0..0"},
        {"page up moves a page less one", List(100, 10, 55, 50), {K(ListKey::PageUp)}, 46, 46, "46..46"},
        {"down on the bottom row scrolls one row", List(100, 10, 9, 0), {K(ListKey::Down)}, 10, 1, "10..10"},
        {"up above the top row scrolls", List(100, 10, 20, 20), {K(ListKey::Up)}, 19, 19, "19..19"},
        {"shift moves extend from the old cursor",
         List(100, 10, 5),
         {K(ListKey::Down, false, true), K(ListKey::Down, false, true), K(ListKey::Down, false, true)},
         8,
         0,
         "5..8"},
        {"a plain move after shift moves selects one row",
         List(100, 10, 5),
         {K(ListKey::Down, false, true), K(ListKey::Down, false, true), K(ListKey::Down, false, true),
          K(ListKey::Down)},
         9,
         0,
         "9..9"},
        {"ctrl moves leave the selection", List(100, 10, 5), {ClickRow(5), K(ListKey::Down, true)}, 6, 0, "5..5"},
        {"ctrl page down and ctrl end move the cursor only",
         List(100, 10, 5),
         {ClickRow(5), K(ListKey::PageDown, true), K(ListKey::End, true)},
         99,
         90,
         "5..5"},
        {"ctrl home and ctrl page up too",
         List(100, 10, 50, 45),
         {ClickRow(50), K(ListKey::PageUp, true), K(ListKey::Home, true)},
         0,
         0,
         "50..50"},
        {"ctrl space, ctrl moves, shift space select backwards",
         List(100, 10, 7),
         {K(ListKey::Space, true), K(ListKey::Up, true), K(ListKey::Up, true), K(ListKey::Up, true),
          K(ListKey::Up, true), K(ListKey::Space, false, true)},
         3,
         0,
         "3..7"},
        {"click then shift click", List(100, 10), {ClickRow(4), ShiftClickRow(8)}, 8, 0, "4..8"},
        {"shift click without a selection starts one", List(100, 10), {ShiftClickRow(6)}, 6, 0, "6..6"},
        {"a click below the last row keeps the cursor", List(5, 10, 2), {ClickRow(7)}, 2, 0, "2..2"},
        {"wheel down one notch per 120", List(100, 10), {Turn(-240)}, 0, 2, "none"},
        {"smooth-scroll steps add up", List(100, 10), {Turn(-40), Turn(-40), Turn(-40), Turn(-40)}, 0, 1, "none"},
        {"wheel up at the top changes nothing", List(100, 10), {Turn(120)}, 0, 0, "none"},
        {"wheel stops at the last row", List(3, 10), {Turn(-120), Turn(-120), Turn(-120)}, 0, 2, "none"},
        {"an unknown key changes nothing", List(100, 10, 5), {ClickRow(5), K(ListKey::Other)}, 5, 0, "5..5"},
        {"start and end selection from the menu",
         List(100, 10),
         {RightClickRow(3), MenuStep(ListMenuCommand::StartSelection), RightClickRow(6),
          MenuStep(ListMenuCommand::EndSelection)},
         6,
         0,
         "3..6"},
        {"clear region", List(100, 10), {ClickRow(3), MenuStep(ListMenuCommand::ClearRegion)}, 3, 0, "none"},
        {"a list too low for one row still pages", List(100, 0, 5), {K(ListKey::PageDown)}, 6, 6, "6..6"},
    };
    for (const Case& c : cases) {
        // Works on a copy, as the table is const and its models are starting points.
        ReportListModel m = c.start;
        for (const Step& s : c.steps)
            Apply(m, s);
        EXPECT_EQ(m.Cursor(), c.cursor) << c.name;
        EXPECT_EQ(m.TopRow(), c.top) << c.name;
        EXPECT_EQ(SelectionOf(m), c.selection) << c.name;
    }
}

TEST(ReportListModel, EndSelectionBeforeAnyStartRunsFromRowZero)
{
    // Without this, the start row chosen from the menu in the table above could serve as the
    // beginning of this selection instead of row 0.
    ReportListModel::ForgetRememberedRows();
    ReportListModel m = List(50, 10);
    m.RightDown(12);
    m.MenuCommand(ListMenuCommand::EndSelection);
    EXPECT_EQ(SelectionOf(m), "0..12");
}

TEST(ReportListModel, TellsTheWindowWhatToUpdate)
{
    ReportListModel m = List(100, 10, 5);
    ListReaction r = m.Key(ListKey::Down, false, false);
    // The scroll bar is reported even though the page stays where it is: the cursor goes from 5 to
    // 6 inside a page that shows rows 0 to 9.
    EXPECT_TRUE(r.redraw && r.scrollBar && r.cursorMoved);
    r = m.LeftDown(3, false);
    EXPECT_TRUE(r.redraw && r.cursorMoved);
    EXPECT_FALSE(r.scrollBar) << "a click never scrolls";
    r = m.Wheel(-120, 120);
    EXPECT_TRUE(r.redraw && r.scrollBar);
    EXPECT_FALSE(r.cursorMoved) << "the wheel leaves the cursor";
    // A key the list does not know must leave all three flags off, so the window does no work for
    // it.
    r = m.Key(ListKey::Other, false, false);
    EXPECT_FALSE(r.redraw || r.scrollBar || r.cursorMoved);
    r = m.MenuCommand(ListMenuCommand::StartSelection);
    EXPECT_TRUE(r.redraw);
    EXPECT_FALSE(r.cursorMoved);
}

// A window's first page is often one row high; the sizes that follow must
// bring the newest row back to the bottom of a full page while it follows.
TEST(ReportListModel, AFollowingListKeepsItsLastRowAtTheBottomOfEveryPageHeight)
{
    struct Case {
        bool follow;
        std::vector<int> heights; // after a first page of one row
        int top;
        bool lastMoved;
    };
    // A following list puts its top row at 100 less the page height, but not below 0: 30 gives 70,
    // 40 gives 60 and 200 gives 0. The same height twice moves nothing the second time, so the
    // call answers false. Without following, the top row stays at 99.
    const Case cases[] = {
        {true, {30}, 70, true},          {true, {30, 30}, 70, false}, {true, {5, 40}, 60, true},
        {true, {200}, 0, true},          {false, {30}, 99, false},    {false, {5, 40}, 99, false},
    };
    for (const Case& c : cases) {
        ReportListModel m = List(100, 1);
        m.SetFollowLastRow(c.follow);
        ASSERT_TRUE(m.ShowLastRow());
        ASSERT_EQ(m.TopRow(), 99);
        bool moved = false;
        // Keeps the answer of the last call, which is the one the table states.
        for (int h : c.heights)
            moved = m.SetRowsPerPage(h);
        EXPECT_EQ(m.TopRow(), c.top) << "follow " << c.follow << " last height " << c.heights.back();
        EXPECT_EQ(moved, c.lastMoved) << "follow " << c.follow << " last height " << c.heights.back();
    }
    ReportListModel empty = List(0, 1);
    empty.SetFollowLastRow(true);
    // An empty list has no last row to follow, so the top row stays at 0 instead of becoming
    // negative.
    EXPECT_FALSE(empty.SetRowsPerPage(30));
    EXPECT_EQ(empty.TopRow(), 0);
}

TEST(ReportListModel, ProgramMovesCentreTheRowOrShowTheLastOne)
{
    ReportListModel m = List(100, 10);
    EXPECT_TRUE(m.GoToRow(50));
    EXPECT_EQ(m.Cursor(), 50);
    // The row goes half a page below the top: 50 - 10 / 2 = 45. For row 2 the same sum is -3, so
    // the page starts at 0.
    EXPECT_EQ(m.TopRow(), 45);
    EXPECT_TRUE(m.GoToRow(2));
    EXPECT_EQ(m.TopRow(), 0);
    // Valid rows are 0 to 99; a refused row leaves the cursor on 2.
    EXPECT_FALSE(m.GoToRow(100));
    EXPECT_FALSE(m.GoToRow(-1));
    EXPECT_EQ(m.Cursor(), 2);
    EXPECT_TRUE(m.ShowLastRow());
    EXPECT_EQ(m.TopRow(), 90);
    EXPECT_EQ(m.Cursor(), 2) << "showing the last row leaves the cursor";

    ReportListModel empty = List(0, 10);
    EXPECT_FALSE(empty.GoToRow(0));
    EXPECT_FALSE(empty.ShowLastRow());
    EXPECT_FALSE(empty.SelectAll());
    EXPECT_TRUE(empty.Selection().IsEmpty());

    EXPECT_TRUE(m.SelectAll());
    EXPECT_EQ(SelectionOf(m), "0..99");

    struct Pos {
        int row, mode, pos;
    };
    // Mode 0 puts the row at the top, mode 1 in the middle and mode 2 at the bottom of a page of
    // 10: 50, 50 - 5 = 45 and 50 - 9 = 41. A position that would be negative becomes 0, as does
    // that of a row outside the list.
    const Pos positions[] = {{50, 0, 50}, {50, 1, 45}, {50, 2, 41}, {5, 2, 0}, {10, 2, 1}, {100, 1, 0}, {-3, 0, 0}};
    for (const Pos& p : positions)
        EXPECT_EQ(m.ScrollPosFor(p.row, p.mode), p.pos) << p.row << " mode " << p.mode;
}

TEST(ReportListModel, AShrinkingRecordTakesTopRowCursorAndSelectionWithIt)
{
    ReportListModel m = List(1000, 10);
    m.GoToRow(800);
    // GoToRow(800) has put the top row at 795, so these clicks select 797 to 803, a range that
    // straddles the count set next.
    m.LeftDown(m.TopRow() + 2, false);
    m.LeftDown(m.TopRow() + 8, true);
    ASSERT_EQ(SelectionOf(m), "797..803");

    // The last row is now 799, so the cursor and the end of the selection come back to it. Row 795
    // still exists, so the page keeps its top row although it is no longer full.
    m.SetItemCount(800);
    EXPECT_EQ(m.TopRow(), 795);
    EXPECT_EQ(m.Cursor(), 799);
    EXPECT_EQ(SelectionOf(m), "797..799");

    // A new recording: the record is empty, then grows again from row 0.
    m.SetItemCount(0);
    EXPECT_EQ(m.TopRow(), 0);
    EXPECT_EQ(m.Cursor(), 0);
    EXPECT_EQ(SelectionOf(m), "none");
    m.SetItemCount(3);
    EXPECT_EQ(m.TopRow(), 0) << "the first rows of the new record are on the page";

    // Selected upwards, so the row the selection started from, 60, is the end that gets cut. With
    // 50 rows 40..49 remains; with 30 rows both ends are gone and the selection becomes empty.
    ReportListModel upward = List(100, 10);
    upward.LeftDown(60, false);
    upward.LeftDown(40, true);
    upward.SetItemCount(50);
    EXPECT_EQ(SelectionOf(upward), "40..49");
    upward.SetItemCount(30);
    EXPECT_EQ(SelectionOf(upward), "none");
}
