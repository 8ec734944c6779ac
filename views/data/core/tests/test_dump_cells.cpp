/*
 * Checks how a page of events turns into what the grid draws: cell texts and colours, the ASCII
 * column and the address labels. Events go into the test server, the page loads those in its view,
 * and FillDumpContent writes them into a DumpContent. The tests load the page again after events
 * or page settings change, while changed options or a new selection need only a refill. Later
 * tests refill the same content and check which parts count as changed and which texts are kept.
 */
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/DumpCells.h"
#include "views/data/core/DumpPage.h"
#include "views/data/core/Selection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qvx::app::dataview;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// Regions shade events from 1000 ns on; the selection its own colour.
class FakeShading : public CellShading {
public:
    std::optional<Rgb> ColourForEvent(const LogEvent& event, bool selected) const override
    {
        // The selection is asked first, so a selected event inside a region keeps the selection's
        // colour.
        if (selected)
            return kSelected;
        // Tests that stay below 1000 ns therefore see the plain row colours.
        if (event.Timestamp() >= 1000)
            return kRegion;
        return std::nullopt;
    }
    static constexpr Rgb kSelected{174, 211, 255};
    static constexpr Rgb kRegion{10, 20, 30};
};

// Every test gets a new set of these members. The content stays from one Fill to the next within a
// test, which lets a refill keep earlier texts.
struct Fixture : ::testing::Test {
    TestServer server;
    // Members are built in the order they are declared, so the server has to stand before the page
    // that uses its events.
    DumpPage page{server.Events(), server.Info()};
    DumpOptions options;
    Selection selection;
    FakeShading shading;
    DumpContent content;

    // The tests use value 0 for the start of an overrun and 3 for its end.
    LogEvent Gap(std::uint16_t value, std::uint64_t ns)
    {
        LogEvent gap;
        gap.SetType(EventGap);
        gap.SetData(value);
        gap.SetTimestamp(ns);
        return server.Append(gap);
    }
    void Fill(int rows, int columns, int view, std::uint32_t offset = 0)
    {
        // Grid, view and offset are set before Load, so that the page loads the events for the new
        // settings.
        page.SetGrid(rows, columns);
        page.SetView(view);
        page.SetOffset(offset);
        page.Load();
        FillDumpContent(page, options, selection, &shading, content);
    }
    const CellContent& Cell(int row, int column) const
    {
        // Cells lie row by row: with four columns, row 1 and column 2 give index 6. Nothing checks
        // the range, so both must lie inside the grid.
        return content.cells[static_cast<std::size_t>(row * page.DataColumns() + column)];
    }
};

} // namespace

TEST_F(Fixture, BytesShowTheirTextInputColourErrorAndAsciiPair)
{
    server.AppendData(0, 0x41, 10);
    LogEvent cr;
    // Type 1 is data of input B, as the colour expected of this cell shows.
    cr.SetType(1);
    cr.SetData(0x0D);
    cr.SetTimestamp(20);
    cr.SetError(2);
    server.Append(cr);
    server.AppendData(0, 0x1A5, 30);
    server.AppendData(1, 0x10A, 40);
    server.AppendData(0, 0x00, 50);
    options.nameControlChars = true;
    // Five events in rows of four: the last one is the first cell of row 1, which shows the odd
    // row's colour.
    Fill(2, 4, 2);
    EXPECT_EQ(Cell(0, 0).text, "41");
    EXPECT_EQ(Cell(0, 0).foreground, cellcolours::kInputA);
    EXPECT_EQ(Cell(0, 0).background, cellcolours::kEvenRow);
    EXPECT_EQ(Cell(0, 1).text, "CR");
    EXPECT_EQ(Cell(0, 1).foreground, cellcolours::kInputB);
    EXPECT_EQ(Cell(0, 1).error, 2);
    EXPECT_EQ(Cell(0, 2).text, "1A5");
    EXPECT_EQ(Cell(0, 3).text, "10A") << "numbers keep the ninth bit";
    EXPECT_EQ(Cell(1, 0).text, "NUL");
    EXPECT_EQ(Cell(1, 0).background, cellcolours::kOddRow);
    // Two characters per byte: the input digit and the character; a 9-bit
    // value (0x1A5, 0x10A) is a dot, whatever its low 8 bits.
    EXPECT_EQ(content.ascii[0], "0A1.0.1.");
    EXPECT_EQ(content.ascii[1], "0.");

    options.dataFormat = DumpOptions::DataDecimal;
    options.nameControlChars = false;
    Fill(2, 4, 2);
    // Decimal texts are padded to three digits: 0x41 is 065 and 0x0D is 013. 0x1A5 is 256 + 165 =
    // 421, so the ninth bit counts here too.
    EXPECT_EQ(Cell(0, 0).text, "065");
    EXPECT_EQ(Cell(0, 1).text, "013");
    EXPECT_EQ(Cell(0, 2).text, "421");
    options.dataFormat = DumpOptions::DataAscii;
    Fill(2, 4, 2);
    EXPECT_EQ(Cell(0, 0).text, "A");
    EXPECT_EQ(Cell(0, 1).text, ".") << "never the raw control byte";
    EXPECT_EQ(Cell(1, 0).text, ".");
}

TEST_F(Fixture, GapsAndEmptyCellsAndRowLabels)
{
    server.AppendData(0, 'a', 10);
    Gap(0, 15);
    Gap(3, 16);
    server.AppendData(0, 'b', 20);
    Fill(3, 4, 0);
    EXPECT_EQ(Cell(0, 1).text, "Gap>") << "the overrun's start";
    EXPECT_EQ(Cell(0, 2).text, "<Gap") << "its end";
    EXPECT_EQ(Cell(0, 1).background, cellcolours::kGap);
    EXPECT_EQ(Cell(0, 1).foreground, cellcolours::kEmptyText);
    // A gap also takes two characters, its digit and a blank: "0a", "0 ", "0 ", "0b".
    EXPECT_EQ(content.ascii[0], "0a0 0 0b");
    EXPECT_EQ(Cell(1, 0).text, "XX");
    EXPECT_EQ(Cell(1, 0).foreground, cellcolours::kEmptyText);
    EXPECT_EQ(Cell(1, 0).background, cellcolours::kOddRow) << "no shading for an empty cell";
    EXPECT_EQ(content.ascii[1], "");
    // Row 1 starts at address 2: the two gap cells before it hold no address.
    EXPECT_EQ(content.labels[0], "0000:0000");
    EXPECT_EQ(content.labels[1], "0000:0002");
    options.addressFormat = DumpOptions::AddressDecimal;
    Fill(3, 4, 0);
    // Empty cells do count as addresses: row 1 starts at 2 and has four of them, so row 2 starts
    // at 6.
    EXPECT_EQ(content.labels[2], "00000006");
}

TEST(DumpCells, RowLabelsOfLargeAddresses)
{
    qvx::testing::TestServerOptions large;
    // 131072 events, room for the 70040 below; addresses above 0xFFFF are needed to fill the upper
    // half of a label.
    large.capacity = 1u << 17;
    TestServer server(large);
    for (int i = 0; i < 70040; ++i)
        server.AppendData(1, 'x', 10u * i + 10);
    DumpPage page(server.Events(), server.Info());
    page.SetGrid(2, 16);
    page.SetView(1);
    page.SetOffset(70000);
    page.Load();
    DumpOptions options;
    DumpContent content;
    // Shading is optional: null stands for a view without regions.
    FillDumpContent(page, options, Selection(), nullptr, content);
    // 70000 is 65536 + 4464, or 0x11170, written as two groups of four hex digits. The next row is
    // 16 bytes on, at 0x11180.
    EXPECT_EQ(content.labels[0], "0001:1170");
    EXPECT_EQ(content.labels[1], "0001:1180");
    options.addressFormat = DumpOptions::AddressDecimal;
    // Only the address format changed, so the loaded page is filled again as it is.
    FillDumpContent(page, options, Selection(), nullptr, content);
    EXPECT_EQ(content.labels[0], "00070000");
    EXPECT_EQ(content.labels[1], "00070016");
}

TEST_F(Fixture, RegionsAndSelectionShadeBytesAndRulesMarkThem)
{
    const LogEvent a = server.AppendData(0, 0x0D, 10);
    const LogEvent b = server.AppendData(0, 0x41, 20);
    server.AppendData(1, 0x41, 1500);
    // The byte 0x0D fits both rules and takes the colour of the first one. 0x41 is above 31, so
    // only rule 1 can mark it.
    options.colourRules[0] = ColourRule{true, ColourRule::kSourceBoth, 0, 31, Rgb{1, 1, 1}};
    options.colourRules[1] = ColourRule{true, ColourRule::kSourceA, 0, 255, Rgb{2, 2, 2}};
    selection.SetStart(a);
    selection.SetEnd(b);
    Fill(1, 4, 2);
    EXPECT_EQ(Cell(0, 0).background, FakeShading::kSelected);
    // The selection includes its end event.
    EXPECT_EQ(Cell(0, 1).background, FakeShading::kSelected);
    EXPECT_EQ(Cell(0, 2).background, FakeShading::kRegion);
    EXPECT_EQ(Cell(0, 3).background, cellcolours::kEvenRow);
    EXPECT_EQ(Cell(0, 0).marker, (Rgb{1, 1, 1}));
    EXPECT_EQ(Cell(0, 1).marker, (Rgb{2, 2, 2}));
    EXPECT_EQ(Cell(0, 2).marker, std::nullopt) << "rule 1 is for input A";
}

// A refill against what the grid shows: only the cells, ASCII rows and labels
// that look different are to be drawn again.
TEST_F(Fixture, ARefillNamesOnlyWhatLooksDifferent)
{
    // Ten bytes in a grid of 16 cells leave cells 10 to 15 empty for the cases below.
    for (int i = 0; i < 10; ++i)
        server.AppendData(0, static_cast<std::uint16_t>('a' + i), 10u * i + 10);
    Fill(4, 4, 0);
    // A refill overwrites content in place, so the comparison needs a copy of what was shown
    // before.
    DumpContent shown = content;
    // This does not load the page; a case that changes events or the offset does so itself.
    const auto refill = [&] {
        FillDumpContent(page, options, selection, &shading, content);
        return CompareDumpContent(shown, content);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::uint32_t> cells, asciiRows, labelRows;
    };
    // The cases build on each other: each starts from the events, selection and offset that the
    // ones before it left, so their order matters.
    const Case cases[] = {
        {"nothing new", [] {}, {}, {}, {}},
        {"three bytes in the last row with room",
         [&] {
             // They take cells 10 to 12: two in row 2 and one in row 3, hence two ASCII rows.
             for (int i = 0; i < 3; ++i)
                 server.AppendData(0, 'x', 200u + i);
             page.Load();
         },
         {10, 11, 12},
         {2, 3},
         {}},
        {"bytes of the other input do not show in view A",
         [&] {
             server.AppendData(1, 'y', 300);
             page.Load();
         },
         {},
         {},
         {}},
        {"a byte behind the screen in lock mode",
         [&] {
             // Only cells 13 to 15 are free, so the fourth byte falls behind the screen and
             // changes nothing that is shown.
             for (int i = 0; i < 4; ++i)
                 server.AppendData(0, 'z', 400u + i);
             page.Load();
         },
         {13, 14, 15},
         {3},
         {}},
        {"a selection shades its cells only",
         [&] {
             // No load is needed, as the events stay the same and only their shading changes.
             selection.SetStart(page.EventAt(1));
             selection.SetEnd(page.EventAt(2));
         },
         {1, 2},
         {},
         {}},
        {"one row on: every label and the rows whose bytes moved",
         [&] {
             // View A holds 17 bytes by now. From offset 4 there are 13 left to show, so cells 13
             // to 15 become empty, which counts as a change too.
             page.SetOffset(4);
             page.Load();
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        c.change();
        const DumpChanges changes = refill();
        EXPECT_FALSE(changes.whole) << c.name;
        EXPECT_EQ(changes.cells, c.cells) << c.name;
        EXPECT_EQ(changes.asciiRows, c.asciiRows) << c.name;
        EXPECT_EQ(changes.labelRows, c.labelRows) << c.name;
        EXPECT_EQ(changes.Empty(), c.cells.empty() && c.asciiRows.empty() && c.labelRows.empty()) << c.name;
        // The next case is compared with this state, not with the first one.
        shown = content;
    }
    // With three rows instead of four, cells cannot be compared one by one, so the whole grid is
    // reported.
    page.SetGrid(3, 4);
    page.Load();
    EXPECT_TRUE(refill().whole) << "another grid";
}

TEST_F(Fixture, ARefillMakesTheTextsOfChangedCellsOnly)
{
    // Six bytes in eight cells: cells 2 and 3 of row 1 stay empty.
    for (int i = 0; i < 6; ++i)
        server.AppendData(0, 0x41, 10u * i + 10);
    Fill(2, 4, 0);
    // Marks in the texts as filled: a text made again loses its mark.
    for (CellContent& cell : content.cells)
        cell.text += "*";
    server.AppendData(0, 0x42, 100);
    page.Load();
    // The same content goes in again, marks included; a new one would have no texts to keep.
    FillDumpContent(page, options, selection, &shading, content);
    EXPECT_EQ(Cell(0, 0).text, "41*") << "the same byte: its text is kept";
    EXPECT_EQ(Cell(1, 1).text, "41*");
    EXPECT_EQ(Cell(1, 2).text, "42") << "a new byte in a cell that was empty";
    EXPECT_EQ(Cell(1, 3).text, "XX*") << "still empty";
    EXPECT_EQ(content.ascii[1], "0A0A0B") << "a row with a new byte is written again";

    // The bytes are the same as before, so only the new format can be the reason for new texts.
    options.dataFormat = DumpOptions::DataDecimal;
    FillDumpContent(page, options, selection, &shading, content);
    EXPECT_EQ(Cell(0, 0).text, "065") << "other options make every text again";
}
