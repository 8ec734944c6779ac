/*
 * Checks the column chooser of the CSV export, where names move between an available and an
 * exported list and one selected row decides what a move acts on and which arrow buttons are
 * enabled. The tests work it as a dialog would: they select a row, call a move, then compare both
 * lists and the selection. The last test covers a separate function that words the complaint about
 * incomplete settings.
 */
#include "viewer/frame/core/CsvColumnLists.h"

#include <gtest/gtest.h>

using namespace qvx::app;
using List = CsvColumnLists::List;
using Buttons = CsvColumnLists::Buttons;
using Names = std::vector<wxString>;

namespace {

// SetExported skips names that are not available, so the exported names are offered first and then
// moved over. Lists({"x"}, {"a"}) offers x and a, then leaves x available and a exported.
CsvColumnLists Lists(const Names& available, const Names& exported = {})
{
    CsvColumnLists lists;
    Names all = available;
    all.insert(all.end(), exported.begin(), exported.end());
    lists.SetAvailable(all);
    lists.SetExported(exported);
    return lists;
}

TEST(CsvColumnLists, NamesMoveToTheEndOfTheOtherListAndStayInOne)
{
    CsvColumnLists lists = Lists({"Number", "Time(s)", "Data", "Error"});
    lists.Select(List::Available, 1);
    lists.Add();
    // Add leaves nothing selected, so the next move needs its own Select. Row 0 is Number, as
    // Time(s) came from row 1.
    lists.Select(List::Available, 0);
    lists.Add();
    EXPECT_EQ(lists.Exported(), (Names{"Time(s)", "Number"}));
    EXPECT_EQ(lists.Available(), (Names{"Data", "Error"}));
    EXPECT_EQ(lists.AvailableSelection(), -1) << "the moved row is gone";

    // Back to the end of the available list, not to its former place.
    lists.Select(List::Export, 1);
    lists.Remove();
    EXPECT_EQ(lists.Available(), (Names{"Data", "Error", "Number"}));
    EXPECT_EQ(lists.Exported(), (Names{"Time(s)"}));

    // Nothing selected: no empty name is moved.
    lists.Select(List::Available, -1);
    lists.Add();
    // Row 7 lies past the single exported name and has to count as no selection.
    lists.Select(List::Export, 7);
    lists.Remove();
    EXPECT_EQ(lists.Exported(), (Names{"Time(s)"}));
    EXPECT_EQ(lists.Available().size(), 3u);
}

TEST(CsvColumnLists, UpAndDownStepInsideTheExportListOnly)
{
    struct Case {
        int selected;
        bool up; // else down
        Names order;
        int selection;
    };
    // The selection follows the moved name: b goes up from row 1 to row 0. At either end, and with
    // nothing selected, both order and selection stay.
    const Case cases[] = {
        {1, true, {"b", "a", "c"}, 0},  {0, true, {"a", "b", "c"}, 0},    {2, false, {"a", "b", "c"}, 2},
        {0, false, {"b", "a", "c"}, 1}, {-1, false, {"a", "b", "c"}, -1}, {-1, true, {"a", "b", "c"}, -1},
    };
    for (const Case& c : cases) {
        CsvColumnLists lists = Lists({}, {"a", "b", "c"});
        lists.Select(List::Export, c.selected);
        c.up ? lists.MoveUp() : lists.MoveDown();
        EXPECT_EQ(lists.Exported(), c.order) << c.selected << (c.up ? " up" : " down");
        EXPECT_EQ(lists.ExportSelection(), c.selection);
    }
    // A single row is first and last at once, so neither direction may move it.
    CsvColumnLists one = Lists({}, {"a"});
    one.Select(List::Export, 0);
    one.MoveDown();
    one.MoveUp();
    EXPECT_EQ(one.Exported(), (Names{"a"}));
}

TEST(CsvColumnLists, TheArrowsFollowTheLastSelection)
{
    struct Case {
        const char* what;
        Names available, exported;
        List list;
        int row;
        Buttons buttons;
    };
    // Designated initializers must keep the declaration order of Buttons, and the plain list for
    // the middle row relies on it too, so reordering those fields affects this table.
    const Case cases[] = {
        {"nothing selected", {"x"}, {"a"}, List::Available, -1, {}},
        {"an available row", {"x"}, {"a", "b"}, List::Available, 0, {.add = true}},
        {"the only export row", {"x"}, {"a"}, List::Export, 0, {.remove = true}},
        {"the first of three", {}, {"a", "b", "c"}, List::Export, 0, {.down = true, .remove = true}},
        {"the middle of three", {}, {"a", "b", "c"}, List::Export, 1, {true, true, true, false}},
        {"the last of three", {}, {"a", "b", "c"}, List::Export, 2, {.up = true, .remove = true}},
    };
    for (const Case& c : cases) {
        CsvColumnLists lists = Lists(c.available, c.exported);
        lists.Select(c.list, c.row);
        EXPECT_EQ(lists.UpdateButtons(), c.buttons) << c.what;
    }
    // A selection in one list clears the other's.
    CsvColumnLists lists = Lists({"x"}, {"a"});
    lists.Select(List::Export, 0);
    lists.Select(List::Available, 0);
    EXPECT_EQ(lists.ExportSelection(), -1);
    lists.Select(List::Export, 0);
    EXPECT_EQ(lists.AvailableSelection(), -1);
    EXPECT_EQ(lists.LastList(), List::Export);
}

TEST(CsvColumnLists, RememberedColumnsAreFoundInAnyCaseAndMissingOnesSkipped)
{
    CsvColumnLists lists = Lists({"Number", "Data", "*RTS"});
    lists.SetExported({"data", "*CTS", "number"});
    EXPECT_EQ(lists.Exported(), (Names{"data", "number"})) << "as passed; *CTS is no longer a line name";
    EXPECT_EQ(lists.Available(), (Names{"*RTS"}));
    EXPECT_EQ(lists.FindInExported("NUMBER"), 1);
    // *RTS is a known name but still in the available list, so a search of the exported one must
    // miss it.
    EXPECT_EQ(lists.FindInExported("*RTS"), -1);
    lists.ClearExported();
    EXPECT_TRUE(lists.Exported().empty());
}

TEST(CsvColumnLists, IncompleteSettingsNameEveryMissingPart)
{
    // The first flag stands for a missing path, the second for an empty export list. With both
    // set, the two sentences are joined by a line break and "And".
    EXPECT_EQ(CsvSettingsProblem(false, false), "");
    EXPECT_EQ(CsvSettingsProblem(true, false), "You must enter a valid path/filename!");
    EXPECT_EQ(CsvSettingsProblem(false, true), "You must add at least on exported value!");
    EXPECT_EQ(CsvSettingsProblem(true, true),
              "You must enter a valid path/filename!\nAnd you must add at least on exported value!");
}

} // namespace
