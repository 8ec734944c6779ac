/*
 * Checks the pictures and texts that LayoutPanel computes from a PanelState: number of rows,
 * positions, LED colours, legends and names. Only the returned items are compared, so no window is
 * needed. Rows() groups the items by height and tells the texts apart by their x; the last test
 * reads the raw items instead, because there the positions themselves are in question.
 */
#include "ledtest/LedPanelLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace qvx::ledtest;

namespace {

// A field stays empty when the layout has no such item, which is how the tests see a ground row
// without LEDs or a line without a legend.
struct Row {
    wxString pin;
    int y;
    std::vector<LedPicture> leds; // left, right
    wxString legend;
    wxString name;
};

// The items of the layout grouped by row (their y).
std::vector<Row> Rows(const PanelState& state)
{
    // The map sorts by y, so the rows come out from top to bottom whatever the order of the items.
    std::map<int, Row> rows;
    for (const PanelItem& item : LayoutPanel(state)) {
        // Texts stand 2 pixels lower than the pictures of their row: in the second row pictures
        // are at 24 and texts at 26, and both give the key 24.
        const int y = item.isPicture ? item.y : item.y - 2;
        Row& row = rows[y];
        row.y = y;
        // Pictures keep the order in which the layout lists them, so leds[0] is the left LED only
        // as long as the layout puts it first. Texts are known by their column alone; one at
        // another x fails the test.
        if (item.isPicture)
            row.leds.push_back(item.picture);
        else if (item.x == 20)
            row.pin = item.text;
        else if (item.x == 74)
            row.legend = item.text;
        else if (item.x == 116)
            row.name = item.text;
        else
            ADD_FAILURE() << "a text at x " << item.x;
    }
    std::vector<Row> list;
    for (auto& [y, row] : rows)
        list.push_back(row);
    return list;
}

} // namespace

TEST(LedPanelLayout, AnRs232RecordShowsNineRowsWithTheGroundPin)
{
    PanelState state;
    const auto rows = Rows(state);
    ASSERT_EQ(rows.size(), 9u);
    const char* pins[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const char* names[] = {"DCD", "TxD", "RxD", "DSR", "GND", "DTR", "CTS", "RTS", "RI"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].pin, pins[i]);
        EXPECT_EQ(rows[i].name, names[i]);
        // Rows are 20 pixels apart from 4 on, so the ground row, index 4, is at 84.
        EXPECT_EQ(rows[i].y, 4 + 20 * static_cast<int>(i));
        EXPECT_EQ(rows[i].leds.size(), i == 4 ? 0u : 2u) << "the ground row has no LEDs";
    }
    EXPECT_EQ(PanelRows(false), 9);
}

TEST(LedPanelLayout, AnRs485RecordShowsEightRowsWithoutGround)
{
    PanelState state;
    state.rs485 = true;
    const auto rows = Rows(state);
    ASSERT_EQ(rows.size(), 8u);
    // The pins run from 1 to 8 without a gap, unlike the RS-232 rows, where pin 5 carries no line.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].pin, wxString::Format("%d", static_cast<int>(i) + 1));
    EXPECT_EQ(rows.back().y, 4 + 7 * 20);
    EXPECT_EQ(PanelRows(true), 8);
}

TEST(LedPanelLayout, EachLineShowsItsLevelAndWithTheMouseOverItsLegend)
{
    struct Case {
        bool valid;
        bool logic;
        bool legend;
        LedPicture left;
        LedPicture right;
        const char* legendText;
    };
    // Without the valid bit the logic bit is ignored: both LEDs are grey and no legend appears. A
    // valid line lights the left LED for logic 1 or the right one for logic 0, and only the lit
    // one is marked.
    const Case cases[] = {
        {false, false, false, LedPicture::Grey, LedPicture::Grey, ""},
        {false, true, false, LedPicture::Grey, LedPicture::Grey, ""},
        {false, true, true, LedPicture::Grey, LedPicture::Grey, ""},
        {true, true, false, LedPicture::Red, LedPicture::Grey, ""},
        {true, false, false, LedPicture::Grey, LedPicture::Green, ""},
        {true, true, true, LedPicture::RedMarked, LedPicture::Grey, "0S"},
        {true, false, true, LedPicture::Grey, LedPicture::GreenMarked, "1M"},
    };
    for (const auto& c : cases) {
        PanelState state;
        state.valid = c.valid ? 0x01 : 0;
        state.logic = c.logic ? 0x01 : 0;
        state.legend = c.legend;
        const Row first = Rows(state).front();
        ASSERT_EQ(first.leds.size(), 2u);
        EXPECT_EQ(first.leds[0], c.left) << c.valid << c.logic << c.legend;
        EXPECT_EQ(first.leds[1], c.right) << c.valid << c.logic << c.legend;
        EXPECT_EQ(first.legend, c.legendText);
    }
}

TEST(LedPanelLayout, BitIBelongsToLineIAndItsName)
{
    PanelState state;
    state.valid = 0xFF;
    // 0x81 sets bits 0 and 7. Bit 7 lands in rows[8], not rows[7], because the ground row at index
    // 4 takes no bit and moves the later lines down by one.
    state.logic = 0x81; // lines 1 and 8 high
    // Names are indexed by line like the bits, so names[7] also shows in rows[8].
    state.names[7] = "Ring";
    const auto rows = Rows(state);
    EXPECT_EQ(rows[0].leds[0], LedPicture::Red);
    EXPECT_EQ(rows[1].leds[0], LedPicture::Grey);
    EXPECT_EQ(rows[8].leds[0], LedPicture::Red);
    EXPECT_EQ(rows[8].name, "Ring");
}

// The legend never covers an LED's ring, however wide the font draws it; the
// name follows the right LED.
TEST(LedPanelLayout, TheLegendStandsBetweenTheRingsOfTheTwoLeds)
{
    // The widths run from 0 to 40, the last one wider than a whole 36 pixel picture, so the right
    // LED has to make room.
    for (int width : {0, 12, 16, 20, 26, 40}) {
        // With all lines valid, 0x00 gives every line the legend "1M" and 0xFF gives "0S", so both
        // texts are tried at each width.
        for (std::uint8_t logic : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
            PanelState state;
            state.valid = 0xFF;
            state.logic = logic;
            state.legend = true;
            state.legendWidth = width;
            std::map<int, std::vector<PanelItem>> rows;
            for (const PanelItem& item : LayoutPanel(state))
                rows[item.isPicture ? item.y : item.y - 2].push_back(item);
            int legends = 0;
            for (const auto& [y, items] : rows) {
                const PanelItem* legend = nullptr;
                std::vector<const PanelItem*> leds;
                for (const PanelItem& item : items) {
                    if (item.isPicture)
                        leds.push_back(&item);
                    else if (item.text == "0S" || item.text == "1M")
                        legend = &item;
                }
                // The ground row has no legend and is passed over; the count of 8 after the loop
                // ensures that no other row slips through here unchecked.
                if (legend == nullptr)
                    continue;
                ++legends;
                ASSERT_EQ(leds.size(), 2u);
                EXPECT_GE(legend->x, leds[0]->x + kLedRingRight) << "width " << width;
                EXPECT_LE(legend->x + width, leds[1]->x + kLedRingLeft) << "width " << width;
                // Relies on the name being the last item the layout lists for a row. It may reach
                // at most 4 pixels into the right picture.
                const PanelItem& name = items.back();
                EXPECT_GE(name.x, leds[1]->x + kLedPictureWidth - 4) << "width " << width;
            }
            EXPECT_EQ(legends, 8) << "width " << width;
        }
    }
}
