/*
 * Checks the text panel: what its items say, where they are placed and when they have to be drawn
 * again. The model keeps the values pushed by the setters, and UpdateTexts turns them into item
 * texts for the current page at a given second, so a test sets values, updates, then reads
 * ItemText. Time is passed in as a plain number, which lets the tests jump minutes ahead without
 * waiting. The layout and font size functions are checked apart from the model, with fixed panel
 * sizes and a made-up font.
 */
#include "server/core/PanelModel.h"

#include <gtest/gtest.h>

using namespace qvx::server;

TEST(PanelModel, TheMeterTextAgainstTheNominalRate)
{
    struct Case {
        int nominal;
        int measured;
        const char* text;
    };
    // The percentage is the deviation from the nominal rate: 15 / 9600 is 0.156 %, shown as +0.2%.
    // Exactly 50 % either way still shows a number, while one bit per second more gives "Out!".
    // Without a nominal rate there is nothing to compare with and the bare value stands; a
    // measured 0 against a real nominal rate reads as unknown.
    const std::vector<Case> cases = {
        {9600, 9615, "Mete: 9615 +0.2%"},  {9600, 4800, "Mete: 4800 -50.0%"},
        {9600, 4799, "Mete: 4799 Out!"},   {9600, 14400, "Mete: 14400 +50.0%"},
        {9600, 14401, "Mete: 14401 Out!"}, {0, 0, "Mete: 0"},
        {0, 1234, "Mete: 1234"},           {9600, 0, "Mete: < ? >"},
    };
    for (const Case& c : cases) {
        PanelModel panel("QVX1");
        panel.SetNominalBitRate(c.nominal);
        panel.SetMeasuredBitRate(c.measured);
        panel.UpdateTexts(0);
        EXPECT_EQ(panel.ItemText(2), c.text) << c.nominal << " " << c.measured;
        EXPECT_FALSE(panel.MeterIsGrey());
    }
}

TEST(PanelModel, TheLastValueShowsGreyUntilANewOneAndAStartFromStoppedForgetsIt)
{
    PanelModel panel("QVX1");
    panel.SetNominalBitRate(9600);
    panel.SetMeasuredBitRate(9615);
    // A reading of 0 after a real one does not replace it: the last value stays and turns grey.
    panel.SetMeasuredBitRate(0);
    panel.UpdateTexts(0);
    EXPECT_EQ(panel.ItemText(2), "Mete: 9615 +0.2%");
    EXPECT_TRUE(panel.MeterIsGrey());
    // Leaving the stopped state for recording drops the kept value, so the new recording does not
    // begin with a reading from the old one.
    panel.SetRecordState(3, 5);
    panel.UpdateTexts(5);
    EXPECT_EQ(panel.ItemText(2), "Mete: < ? >");
    EXPECT_FALSE(panel.MeterIsGrey());
}

TEST(PanelModel, RunningTimeCountsThroughAPauseAndStaysAfterTheStop)
{
    PanelModel panel("QVX1");
    panel.SetRecordLength(7);
    panel.UpdateTexts(100);
    EXPECT_EQ(panel.ItemText(0), "00:00:07") << "before the first recording: the record length";
    panel.SetRecordState(3, 100);
    panel.UpdateTexts(110);
    EXPECT_EQ(panel.ItemText(0), "00:00:10");
    panel.SetRecordState(2, 110);
    panel.UpdateTexts(130);
    EXPECT_EQ(panel.ItemText(0), "00:00:10") << "paused: the time stands";
    // The time is counted from the first start at 100, not from the resume: at 131 it is 31
    // seconds, including the 20 spent paused. While paused the display stood at 10.
    panel.SetRecordState(3, 130);
    panel.UpdateTexts(131);
    EXPECT_EQ(panel.ItemText(0), "00:00:31") << "resumed: the pause counts";
    // The stop freezes the running time, so an update at 500 still gives 31 seconds.
    panel.SetRecordState(1, 131);
    panel.UpdateTexts(500);
    EXPECT_EQ(panel.ItemText(0), "00:00:31");
    panel.NextPage();
    panel.UpdateTexts(500);
    EXPECT_EQ(panel.ItemText(0), "00:00:07") << "page 1 shows the record length";
    // 90061 is 25 * 3600 + 60 + 1; the hours run on past 24 instead of wrapping to a new day.
    EXPECT_EQ(PanelModel::TimeText(90061), "25:01:01");
}

TEST(PanelModel, AnOpenedRecordShowsItsLengthAndNoLiveMeterReading)
{
    PanelModel panel("QVX1");
    panel.SetNominalBitRate(19200);
    panel.SetRecordState(3, 100);
    panel.SetMeasuredBitRate(19230);
    // Leaves a grey last value behind, so that the checks after ShowOpenedRecord have something to
    // be cleared.
    panel.SetMeasuredBitRate(0);
    panel.UpdateTexts(232);
    // 232 - 100 is 132 seconds, the 00:02:12 expected below.
    panel.SetRecordState(1, 232);
    panel.UpdateTexts(240);
    EXPECT_EQ(panel.ItemText(0), "00:02:12") << "after a recording: its running time";
    EXPECT_EQ(panel.ItemText(2), "Mete: 19230 +0.2%");
    // From here the old running time no longer counts: page 0 shows the length of the opened
    // record just as page 1 does, and the kept meter value is gone. The loop turns through every
    // page and so ends on the first one again.
    panel.ShowOpenedRecord(20); // a record of 20.17 s
    for (int page = 0; page < PanelModel::kPageCount; ++page) {
        panel.UpdateTexts(300);
        EXPECT_EQ(panel.ItemText(0), "00:00:20") << "page " << page;
        panel.NextPage();
    }
    panel.UpdateTexts(300);
    EXPECT_EQ(panel.ItemText(2), "Mete: < ? >");
    EXPECT_FALSE(panel.MeterIsGrey());
}

TEST(PanelModel, PagesCycleAndShowTheirCounters)
{
    PanelModel panel("QVX12345");
    panel.SetConnectionText("9600 8N1");
    // Bit 9 of the mask switches the Data B counter on and bit 8, clear here, Data A, which
    // therefore shows dashes. The sum on page 1 still takes both counts, 10 + 20, and Events adds
    // the 5.
    panel.SetSignals({"A", "B"}, 0x200);
    panel.SetCounts(10, 20, 5);
    panel.SetGapsFifo(3, 4);
    struct Page {
        const char* items[5];
    };
    const Page pages[] = {
        {{"00:00:00", "9600 8N1", "Mete: 0", "Data A: ------", "Data B: 20"}},
        {{"00:00:00", "9600 8N1", "Mete: 0", "Data: 30", "Events: 35"}},
        {{"00:00:00", "QVX12345", "Link: USB", "Gaps: 3", "Fifo: 4"}},
        {{"00:00:00", "9600 8N1", "Mete: 0", "Data A: ------", "Data B: 20"}},
    };
    for (const Page& page : pages) {
        panel.UpdateTexts(0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(panel.ItemText(i), page.items[i]) << "page " << panel.Page() << " item " << i;
        panel.NextPage();
    }
    panel.SetSignals({}, 0);
    // Four steps through three pages end on page 1, where item 3 is the sum. With neither data bit
    // set it shows dashes too.
    ASSERT_EQ(panel.Page(), 1);
    panel.UpdateTexts(0);
    EXPECT_EQ(panel.ItemText(3), "Data: ------");
    // Counters near their limit (a long tape loop) are summed without overflow.
    panel.SetSignals({"A", "B"}, 0x300);
    // The sum of 4,000,000,000 is beyond a 32-bit int, whose limit is 2,147,483,647, so the adding
    // has to be done in a wider type.
    panel.SetCounts(2'000'000'000, 2'000'000'000, 5);
    panel.UpdateTexts(0);
    EXPECT_EQ(panel.ItemText(3), "Data: 4000000000");
    EXPECT_EQ(panel.ItemText(4), "Events: 4000000005");

    // An empty name stands for no analyzer: the third page then says so in place of the name and
    // the link.
    PanelModel offline("");
    offline.NextPage();
    offline.NextPage();
    offline.UpdateTexts(0);
    EXPECT_EQ(offline.ItemText(1), "Offline Mode");
    EXPECT_EQ(offline.ItemText(2), "Link: Unused");
}

TEST(PanelModel, TheSignalLine)
{
    PanelModel panel;
    // Bit n of the mask belongs to signal n. 0x1FB has bit 2 clear, so RxD becomes dashes. Of a
    // name with a bar the part before it is shown, and an empty name leaves blanks, which keeps
    // the later signals in their places.
    panel.SetSignals({"TxD|Transmit", "", "RxD", "DSR", "DTR"}, 0x1FB);
    EXPECT_EQ(panel.ItemText(5), std::string("TxD ") + "      " + "------ " + "DSR " + "DTR ");
    // An index outside the items is ignored, below zero as well as above the last one.
    panel.SetItemText(9, "x");
    panel.SetItemText(-1, "x");
    panel.SetItemText(5, "own");
    EXPECT_EQ(panel.ItemText(5), "own");
}

TEST(PanelLayout, FieldsOfA400By48PanelAndTheFillMarker)
{
    const auto items = PlacePanelItems(400, 48, 12);
    EXPECT_EQ(items[0], (PanelRect{28, 7, 107, 12}));
    EXPECT_EQ(items[1], (PanelRect{112, 2, 127, 13}));
    EXPECT_EQ(items[2], (PanelRect{112, 16, 127, 13}));
    EXPECT_EQ(items[3], (PanelRect{268, 2, 127, 13}));
    EXPECT_EQ(items[4], (PanelRect{268, 16, 127, 13}));
    EXPECT_EQ(items[5], (PanelRect{8, 32, 383, 13}));
    // Half of the width 383 from x = 8 is 199.5, and the marker goes to the whole pixel 199.
    EXPECT_EQ(FillMarkerX(items[5], 0.5), 199);
    EXPECT_EQ(FillMarkerX(items[5], 0.0), 8);
}

TEST(PanelFields, ATextShrinksUntilItFitsItsRoomAndTheRoomReachesTheNextColumn)
{
    const auto rects = PlacePanelItems(400, 48, 12);
    // The middle column's fields may use the gap up to the right column.
    EXPECT_EQ(PanelFieldRoom(rects, 1, 400), rects[3].x - rects[1].x - 4);
    // 268 - 112 - 4 gives 152 pixels, against the field's own width of 127.
    EXPECT_GT(PanelFieldRoom(rects, 1, 400), rects[1].width);
    EXPECT_EQ(PanelFieldRoom(rects, 4, 400), 400 - 8 - rects[4].x - 2) << "up to the frame's edge";
    EXPECT_EQ(PanelFieldRoom(rects, 5, 400), rects[5].width);

    // A face that is 8 pixels a point wide for this text.
    const auto widthAt = [](int points) { return points * 8; };
    struct Case {
        int pointSize, room, expected;
    };
    // At 8 pixels a point, 9 points need 72 pixels. The size goes down in whole points, so a room
    // of 71 gives 8 points, 64 pixels wide.
    const Case cases[] = {
        {9, 100, 9}, // fits as it is
        {9, 72, 9}, // exactly
        {9, 71, 8}, // one step smaller
        {9, 50, 6}, // 48 fits
        {9, 10, kMinPanelPointSize}, // never smaller than the least size
        {12, 0, kMinPanelPointSize},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittingPointSize(c.pointSize, c.room, widthAt), c.expected) << c.pointSize << " in " << c.room;
}

TEST(PanelModel, OnlyARunningRecordingChangesThePanelByItself)
{
    // What lets a stopped server's panel go without a timer: with no new
    // value its texts stay the same however late they are drawn.
    struct Case {
        std::vector<int> states; // record states, one a second from 100 on
        bool moves;
    };
    const Case cases[] = {
        {{1}, false},
        {{1, 3}, true},
        {{1, 3, 2}, false},
        {{1, 3, 2, 3}, true},
        {{1, 3, 1}, false},
    };
    for (const Case& c : cases) {
        PanelModel panel("QVX1");
        int now = 100;
        for (int state : c.states)
            panel.SetRecordState(state, now++);
        EXPECT_EQ(panel.MovesByItself(), c.moves) << c.states.back();
        // Every page stands still, but for the running time (item 0 of pages 0 and 2).
        for (int page = 0; page < PanelModel::kPageCount; ++page) {
            // The two updates lie 495 seconds apart, so a text that depends on the clock must
            // differ. With the states {1, 3} recording starts at 101 and now is 102: item 0 reads
            // 6 seconds first and 501 seconds later.
            panel.UpdateTexts(now + 5);
            std::vector<std::string> early;
            for (int item = 0; item < PanelModel::kItemCount; ++item)
                early.push_back(panel.ItemText(item));
            panel.UpdateTexts(now + 500);
            for (int item = 0; item < PanelModel::kItemCount; ++item)
                EXPECT_EQ(panel.ItemText(item) != early[static_cast<size_t>(item)], c.moves && page != 1 && item == 0)
                    << "page " << page << ", item " << item << ", state " << c.states.back();
            panel.NextPage();
        }
    }
}

TEST(PanelModel, PumpTicksThatChangeNothingShownAskForNoRender)
{
    // A tick of the pump pushes the counters, gaps, length and fill level
    // (every display refresh) and the panel then looks for a change; the
    // running time shows whole seconds, the fill level the marker's pixel.
    struct Tick {
        int now; // seconds clock
        int dataA;
        int markerX;
        bool render;
    };
    struct Case {
        const char* name;
        int state;
        std::vector<Tick> ticks;
    };
    const Case cases[] = {
        {"stopped", 1, {{50, 7, 8, true}, {50, 7, 8, false}, {51, 7, 8, false}, {90, 7, 8, false}, {90, 8, 8, true},
                        {90, 8, 8, false}, {90, 8, 9, true}, {91, 8, 9, false}}},
        {"recording", 3, {{50, 7, 8, true}, {50, 7, 8, false}, {50, 7, 8, false}, {51, 7, 8, true}, {51, 7, 8, false},
                          {51, 9, 8, true}, {51, 9, 8, false}, {51, 9, 10, true}, {52, 9, 10, true}}},
        {"paused", 2, {{50, 7, 8, true}, {50, 7, 8, false}, {60, 7, 8, false}, {60, 7, 8, false}}},
    };
    for (const Case& c : cases) {
        PanelModel panel("QVX1");
        panel.SetSignals({"TxD", "RxD"}, 0x3FF); // the data counters shown
        panel.SetRecordState(3, 40);
        // Started and changed in the same second, so the stopped and paused cases hold a running
        // time of zero.
        panel.SetRecordState(c.state, 40);
        int renders = 0;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            const Tick& t = c.ticks[i];
            // Pushing the same values again must not count as a change; what matters is whether a
            // shown text or the marker's pixel differs from the last look.
            for (int repeat = 0; repeat < 3; ++repeat) { // several runs of the pump between two looks
                panel.SetCounts(t.dataA, 5, 2);
                panel.SetGapsFifo(0, 0);
                panel.SetRecordLength(3);
            }
            // The first look in each case is true because nothing has been shown yet. Each later
            // change is reported once: the same tick repeated gives false.
            const bool render = panel.TakeShownChange(t.now, t.markerX);
            renders += render;
            EXPECT_EQ(render, t.render) << c.name << ", tick " << i;
        }
        // The recording case reaches the limit: the first look, two new seconds, one new count and
        // one new marker pixel.
        EXPECT_LE(renders, 5) << c.name;
    }
}
