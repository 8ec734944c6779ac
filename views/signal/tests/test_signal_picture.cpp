// The signal picture and the data-frame boxes of one window, built from a
// record that the test server publishes.
#include "viewer/frame/testing/TestServer.h"
#include "views/signal/core/LineSummary.h"
#include "views/signal/core/PictureBuilder.h"
#include "views/signal/core/PictureCycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

using namespace qvx::app::signal;
using qvx::common::LineState;
using qvx::common::LogEvent;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;

namespace {

// Builds signal scenes from records kept in a test server and checks their columns, boxes and data
// end mark. Events go into the server, a PictureBuilder is started with Begin for a window, and
// Continue then reads the record into the scene. A build in one call from the events alone is the
// reference: scenes built with a LineSummary, in small steps, after Reopen or by a PictureCycle
// must equal it. The larger records come from generators with fixed seeds, so both sides of a
// comparison see the same events.
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
const double kNoBitRate = std::numeric_limits<double>::infinity();

// The time base is nanoseconds per column and the character width is in columns. The default
// initial state has all eight lines driven with their logic bits clear, so columns ahead of the
// first event read as kHigh.
PictureRequest Request(std::int64_t start, std::int64_t timeBase, std::int32_t width, double characterWidth = 1,
                       double pixelsPerBit = 0, LineState initial = LineState(0xFF, 0x00))
{
    return PictureRequest{TimeWindow{start, timeBase, width}, initial, characterWidth, pixelsPerBit};
}

// Continue is not handed the scene, so the builder fills the one given to Begin, and that scene
// has to outlive the building. With kAll as its budget a single call must finish, which is why a
// false return counts as a failure here.
SignalScene Build(TestServer& server, const PictureRequest& request, const LineSummary* summary = nullptr,
                  std::int64_t liveEnd = 0)
{
    SignalScene scene;
    PictureBuilder builder;
    builder.Begin(request, scene);
    EXPECT_TRUE(builder.Continue(server.Events(), summary, liveEnd, kAll));
    return scene;
}

LevelRange Cell(const SignalScene& scene, int line, int column)
{
    return scene.picture.At(line, column);
}

// A range holds the lowest and the highest level seen within one column, so a steady line has two
// equal ends.
constexpr LevelRange kHigh{1, 1}; // logic bit clear
constexpr LevelRange kLow{-1, -1}; // logic bit set
// A column in which the line was both low and high; the order of the two levels is not kept.
constexpr LevelRange kEdge{-1, 1};
// Stands for a line that is not driven as well as for a column that was not written, so a test has
// to know which of the two it expects.
constexpr LevelRange kIdle{0, 0};

// Any input other than 0 makes a character of B. The valid state 0xFF keeps all eight lines
// driven, so a character does not show up as a line going idle.
LogEvent Data(int input, std::uint16_t value, std::uint64_t ns, std::uint16_t error = 0)
{
    LogEvent e;
    e.SetType(input == 0 ? qvx::common::EventDataA : qvx::common::EventDataB);
    e.SetData(value);
    e.SetError(error);
    e.SetTimestamp(ns);
    e.SetValidState(0xFF);
    return e;
}

} // namespace

TEST(SignalPicture, ColumnsBeforeTheFirstEventShowTheInitialStateAndTheLastStateRepeatsAfterTheEnd)
{
    TestServer server;
    server.AppendLineState(0xFF, 0x01, 1000); // line 0 set at 1 us
    // With 100 ns a column, column m holds the times after m * 100 up to and including (m + 1) *
    // 100. The event at 1000 therefore falls into column 9, not 10, and that column shows the
    // level before it as well as the one after.
    const SignalScene scene = Build(server, Request(0, 100, 20));
    ASSERT_TRUE(scene.hasEvents);
    for (int m = 0; m < 9; ++m)
        EXPECT_EQ(Cell(scene, 0, m), kHigh) << m;
    EXPECT_EQ(Cell(scene, 0, 9), kEdge) << "column 9 holds (900, 1000]";
    for (int m = 10; m < 20; ++m)
        EXPECT_EQ(Cell(scene, 0, m), kLow) << m;
    EXPECT_EQ(Cell(scene, 1, 9), kHigh);
    EXPECT_EQ(Cell(scene, 0, 20), kIdle) << "no column beyond the drawing width is written";
}

TEST(SignalPicture, ColumnZeroSpansTheInitialStateAndTheStateAtTheWindowStart)
{
    TestServer server;
    server.AppendLineState(0xFF, 0x01, 100);
    server.AppendLineState(0xFE, 0x00, 5000); // line 0 no longer driven
    const SignalScene scene = Build(server, Request(3000, 100, 40));
    // The request's initial state is high and the state at the window start is low, so column 0
    // covers both although no event falls into it.
    EXPECT_EQ(Cell(scene, 0, 0), kEdge);
    EXPECT_EQ(Cell(scene, 0, 1), kLow);
    EXPECT_EQ(Cell(scene, 0, 18), kLow);
    EXPECT_EQ(Cell(scene, 0, 19), (LevelRange{-1, 0})) << "(4900, 5000]: driven low, then not driven";
    EXPECT_EQ(Cell(scene, 0, 20), kIdle);
    EXPECT_EQ(Cell(scene, 1, 0), kHigh);
}

TEST(SignalPicture, AnEmptyRecordOrNoDrawingWidthDrawsNothing)
{
    TestServer server;
    SignalScene empty = Build(server, Request(0, 100, 100));
    EXPECT_FALSE(empty.hasEvents);
    EXPECT_TRUE(empty.window == (TimeWindow{0, 100, 100})) << "a scene without events still has its window";
    EXPECT_EQ(empty.picture, SignalPicture{});
    EXPECT_EQ(empty.dataEndColumn, 0);
    server.AppendLineState(0xFF, 0x01, 100);
    server.AppendData(0, 0x41, 150, 0xFF, 0x01);
    // Without a drawing width nothing is drawn, but hasEvents must still be true, as it tells
    // about the record and not about the window. The character width of 20 would give a box for
    // the character at 150 if there were columns.
    for (std::int32_t width : {0, -5}) {
        const SignalScene none = Build(server, Request(0, 100, width, 20));
        EXPECT_TRUE(none.hasEvents);
        EXPECT_EQ(none.picture, SignalPicture{}) << width;
        EXPECT_TRUE(none.boxesA.Boxes().empty()) << width;
    }
    // A request wider than the picture is cut to its 4000 columns. The last state repeats as far
    // as the last of them.
    const SignalScene wide = Build(server, Request(0, 100, 5000));
    EXPECT_EQ(Cell(wide, 0, SignalPicture::kColumns - 1), kLow) << "only columns 0..3999 exist";
}

TEST(SignalPicture, TheFirstCharacterOfAColumnWinsAndNarrowCharactersMerge)
{
    // A box is its left column, its width, the character's value and its error. It ends at the
    // character's own column and reaches one character width to the left: the time 1350 is column
    // 13, so with width 13 the box starts at 0.
    struct Case {
        const char* name;
        double characterWidth;
        std::vector<std::uint64_t> times; // characters 1, 2, 3 ... of input A
        std::vector<DataFrameBox> boxes;
        bool labelled;
    };
    // In the second case the characters sit in columns 10, 18 and 26, so boxes of width 8 touch
    // and become one from 2 to 26, which carries the last value, 3. Boxes of width 12 touch as
    // well but stay separate. A box of 12 columns has no label, one of 13 has.
    const Case cases[] = {
        {"three in one column", 20, {1010, 1020, 1030}, {{0, 10, 1, 0}}, false},
        {"width 8 every 8 columns", 8, {1050, 1850, 2650}, {{2, 24, 3, 0}}, false},
        {"width 12 every 12 columns", 12, {1250, 2450}, {{0, 12, 1, 0}, {12, 12, 2, 0}}, false},
        {"width 13 every 13 columns", 13, {1350, 2650}, {{0, 13, 1, 0}, {13, 13, 2, 0}}, true},
        {"cut at column 0", 20, {350}, {{0, 3, 1, 0}}, false},
    };
    for (const auto& c : cases) {
        TestServer server;
        // The values count up from 1, so the value in a box tells which character it was taken
        // from.
        std::uint16_t value = 1;
        for (std::uint64_t t : c.times)
            server.Append(Data(0, value++, t));
        const SignalScene scene = Build(server, Request(0, 100, 100, c.characterWidth));
        EXPECT_EQ(scene.boxesA.Boxes(), c.boxes) << c.name;
        EXPECT_TRUE(scene.boxesB.Boxes().empty()) << c.name;
        EXPECT_EQ(scene.boxesA.IsLabelled(scene.boxesA.Boxes().back()), c.labelled) << c.name;
    }
}

TEST(SignalPicture, BoxesSitHalfABitRightOfTheirColumnAndCarryTheirErrorLetter)
{
    TestServer server;
    server.Append(Data(1, 0x41, 1050, 2));
    server.Append(Data(1, 0x1FF, 3050));
    server.Append(Data(1, 0x05, 5050, 3));
    server.Append(Data(1, 0x06, 7050, 1));
    // Half of 9.9 pixels is cut to 4. The first character is in column 10, so its box would run
    // from -6 to 14 and keeps 14 columns after the cut at 0.
    const SignalScene scene = Build(server, Request(0, 100, 100, 20, 9.9));
    ASSERT_EQ(scene.boxesB.Boxes().size(), 4u);
    EXPECT_EQ(scene.boxesB.Boxes()[0].x, 0);
    EXPECT_EQ(scene.boxesB.Boxes()[0].width, 14) << "column 10 + 4, cut at column 0";
    EXPECT_EQ(scene.boxesB.Boxes()[1].x, 14) << "column 30 + 4 - 20";
    // The value is written with at least two hex digits and grows as needed, so 5 gives 05 and
    // 0x1FF gives 1FF. The errors 1, 2 and 3 add #F, #P and #B, and error 0 adds nothing.
    const char* labels[] = {"41#P", "1FF", "05#B", "06#F"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(BoxLabel(scene.boxesB.Boxes()[static_cast<std::size_t>(i)]), labels[i]);
    EXPECT_EQ(HexText(0x1000), "1000");
}

// An infinite character width asks for boxes sized from the time between characters instead of one
// fixed width. That distance can be far larger than the picture, so it has to be limited before it
// becomes a column.
TEST(SignalPicture, PerColumnBoxesOfARecordWithoutABitRateStayInsideThePicture)
{
    TestServer server;
    // A first character after a long time: its frame start is the record's
    // start, far more pixels back than any column.
    const std::uint64_t late = std::uint64_t{1} << 50;
    for (std::uint64_t t : {late, late + 300}) {
        LogEvent e = Data(0, 0x41, t);
        e.SetLogicState(0x10); // line 4 high: no frame starts
        server.Append(e);
    }
    // The window starts 1000 ns before the first character and has 1 ns a column, so the two
    // characters fall into columns 999 and 1299. The time back to the record's start is about 2^50
    // columns, far beyond a 32-bit number.
    const SignalScene scene = Build(server, Request(static_cast<std::int64_t>(late) - 1000, 1, 2000, kNoBitRate));
    ASSERT_EQ(scene.boxesA.Boxes().size(), 2u);
    for (const DataFrameBox& box : scene.boxesA.Boxes()) {
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.width, 0);
        EXPECT_LE(box.x + box.width, 1300) << "a box ends at its own column";
    }
    EXPECT_EQ(scene.boxesA.Boxes()[0].x, 0);
    EXPECT_EQ(scene.boxesA.Boxes()[0].width, 999) << "from column 0 to its own, 999";
    EXPECT_EQ(scene.boxesA.Boxes()[1].x, 999);
    EXPECT_EQ(scene.boxesA.Boxes()[1].width, 300) << "the time since the previous character";
}

// Column 0 doubles as "no mark". The mark needs a last event older than the live end and a column
// for it inside the window: with a width of 5, column 9 does not exist and the result is 0 again.
TEST(SignalPicture, TheDataEndIsMarkedWhereTheArrayEndsBeforeTheLiveEnd)
{
    TestServer server;
    server.AppendLineState(0xFF, 0x01, 100);
    server.AppendLineState(0xFF, 0x00, 1000);
    EXPECT_EQ(Build(server, Request(0, 100, 50), nullptr, 2000).dataEndColumn, 9)
        << "newer data is coming: the column of the last event, (900, 1000]";
    EXPECT_EQ(Build(server, Request(0, 100, 50), nullptr, 1000).dataEndColumn, 0) << "the record ends there";
    EXPECT_EQ(Build(server, Request(0, 100, 5), nullptr, 2000).dataEndColumn, 0) << "beyond the window";
}

namespace {

// Events of every kind at uneven steps, the same on every run; a further
// call goes on from the last time.
struct RecordFiller {
    // Generator, time and line states live on between calls of Fill, so a record can grow without
    // its times or states starting over.
    std::mt19937 random;
    std::uint64_t t = 500;
    std::uint8_t valid = 0xF7;
    std::uint8_t logic = 0x00;

    explicit RecordFiller(std::uint32_t seed) : random(seed) {}
    void Fill(TestServer& server, std::uint32_t count);
};

// Makes a new filler for each call, so the times begin near 500 again. Use it on an empty or
// freshly reset record; to add to a record, keep a RecordFiller.
void FillRecord(TestServer& server, std::uint32_t count, std::uint32_t seed)
{
    RecordFiller(seed).Fill(server, count);
}

void RecordFiller::Fill(TestServer& server, std::uint32_t count)
{
    for (std::uint32_t n = 0; n < count; ++n) {
        // Steps run from 0 to 96 ns, so neighbouring events can share a time, and about one in
        // fifty adds a gap of 20000. That makes some 450 ns an event on average, or about 45 ms
        // for 100000 events.
        t += random() % 97 + (random() % 50 == 0 ? 20000 : 0);
        LogEvent e;
        const unsigned kind = random() % 10;
        e.SetType(kind < 4       ? qvx::common::EventDataA
                      : kind < 8 ? qvx::common::EventDataB
                                 : qvx::common::EventLineState);
        // Only line state events change the lines. Characters, about four fifths of the record,
        // carry the state reached so far.
        if (e.Type() == qvx::common::EventLineState) {
            logic ^= static_cast<std::uint8_t>(1u << (random() % 8));
            if (random() % 5 == 0)
                valid ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        e.SetData(static_cast<std::uint16_t>(random() & 0x1FF));
        // One event in sixteen draws an error from 0 to 3, so some of these still end up without
        // one.
        e.SetError(static_cast<std::uint16_t>(random() % 16 == 0 ? random() % 4 : 0));
        e.SetTimestamp(t);
        e.SetValidState(valid);
        e.SetLogicState(logic);
        server.Append(e);
    }
}

// The window is not compared, so a test that cares about it has to check it separately. The text
// names the case in a failure, as the calls sit in loops.
void ExpectSameScene(const SignalScene& a, const SignalScene& b, const std::string& what)
{
    EXPECT_EQ(a.picture, b.picture) << what;
    EXPECT_EQ(a.boxesA.Boxes(), b.boxesA.Boxes()) << what;
    EXPECT_EQ(a.boxesB.Boxes(), b.boxesB.Boxes()) << what;
    EXPECT_EQ(a.boxesA.CharacterWidth(), b.boxesA.CharacterWidth()) << what;
    EXPECT_EQ(a.dataEndColumn, b.dataEndColumn) << what;
    EXPECT_EQ(a.hasEvents, b.hasEvents) << what;
}

struct Window {
    std::int64_t start, timeBase;
    std::int32_t width;
    double characterWidth, pixelsPerBit;
};

// A block is 8192 events, which in these records last about 3.7 ms on average. The time bases
// reach from 10 ms, where whole blocks fit into a column, down to 2000 ns, where a block covers
// many columns.
const Window kWindows[] = {
    {0, 10000000, 1000, 0.4, 0.1}, // blocks inside columns
    {0, 2000000, 400, 0, 0}, // blocks across column ends
    {1000000, 5000000, 50, 0.01, 0}, // from inside the record
    {123456, 5000, 777, 3, 2.6}, // narrow boxes
    {9000000, 2000, 300, 14, 7}, // separate, labelled boxes
    {0, 50000, 4000, 1, 0.5}, // every column
};

} // namespace

TEST(SignalPicture, TheLineSummaryGivesThePictureThatTheEventsGive)
{
    TestServerOptions options;
    options.capacity = 1u << 17;
    TestServer server(options);
    FillRecord(server, 100000, 7);
    LineSummary summary;
    ASSERT_TRUE(summary.Update(server.Events(), kAll));
    // 100000 / 8192 gives 12: the events after the last full block are not counted as one.
    EXPECT_EQ(summary.BlockCount(), 100000 / LineSummary::kBlockEvents);
    const std::int64_t end = static_cast<std::int64_t>(server.Events().Last()->Timestamp());
    for (const Window& w : kWindows) {
        const PictureRequest request = Request(w.start, w.timeBase, w.width, w.characterWidth, w.pixelsPerBit);
        SignalScene fromSummary;
        PictureBuilder builder;
        builder.Begin(request, fromSummary);
        // A live end one past the last event makes that event count as the end of the data, so the
        // data end mark is compared too wherever its column lies in the window.
        ASSERT_TRUE(builder.Continue(server.Events(), &summary, end + 1, kAll));
        ExpectSameScene(fromSummary, Build(server, request, nullptr, end + 1), std::to_string(w.timeBase));
        // At 5 ms and more a column is longer than an average block, so some block must have been
        // taken whole. Without this check a builder that ignores the summary would pass. Finer
        // windows promise nothing here.
        if (w.timeBase >= 5000000) {
            EXPECT_GT(builder.BlocksRead(), 0u) << "blocks that fit a column are read whole, " << w.timeBase;
        }
    }
}

TEST(SignalPicture, ASceneBuiltInStepsOrExtendedByNewEventsIsTheOneBuiltAtOnce)
{
    TestServerOptions options;
    options.capacity = 1u << 17;
    TestServer server(options);
    FillRecord(server, 40000, 11);
    LineSummary summary;
    summary.Update(server.Events(), kAll);
    for (const Window& w : kWindows) {
        const PictureRequest request = Request(w.start, w.timeBase, w.width, w.characterWidth, w.pixelsPerBit);
        SignalScene stepped;
        PictureBuilder builder;
        builder.Begin(request, stepped);
        int steps = 0;
        // 997 does not divide the 8192 events of a block, so the pauses fall at changing places
        // inside blocks. Continue must pick up exactly where it stopped, and the count proves that
        // it did stop at least once.
        while (!builder.Continue(server.Events(), &summary, 0, 997))
            ++steps;
        EXPECT_GT(steps, 0) << w.timeBase;
        ExpectSameScene(stepped, Build(server, request, &summary), "stepped " + std::to_string(w.timeBase));
    }

    // A scene of the growing record takes the new events in; it ends up as the
    // scene built over the whole record, per-column boxes included.
    TestServer growing(options);
    RecordFiller filler(11);
    filler.Fill(growing, 10000);
    // The window is taken by value because the per-column pass overwrites its character width; the
    // table must stay as it is for the other tests. The record grows by 3000 events a round, from
    // 10000 to 46000 after twelve rounds.
    for (Window w : kWindows) {
        for (bool perColumn : {false, true}) {
            if (perColumn)
                w.characterWidth = kNoBitRate;
            const PictureRequest request = Request(w.start, w.timeBase, w.width, w.characterWidth, w.pixelsPerBit);
            SignalScene extended;
            PictureBuilder builder;
            builder.Begin(request, extended);
            ASSERT_TRUE(builder.Continue(growing.Events(), nullptr, 0, kAll));
            filler.Fill(growing, 3000);
            // Reopen accepts the same request and keeps the scene, so the next Continue adds the
            // new events to what is there. A second Begin would start over and test nothing new.
            ASSERT_TRUE(builder.Reopen(request));
            ASSERT_TRUE(builder.Continue(growing.Events(), nullptr, 0, kAll));
            ExpectSameScene(extended, Build(growing, request), "extended " + std::to_string(w.timeBase));
        }
    }
    SignalScene other;
    PictureBuilder builder;
    builder.Begin(Request(0, 100, 10), other);
    builder.Continue(growing.Events(), nullptr, 0, kAll);
    EXPECT_FALSE(builder.Reopen(Request(0, 200, 10))) << "another window needs a new scene";
}

TEST(SignalPicture, TheSummaryFollowsTheRecordAndStartsAgainForANewOne)
{
    TestServerOptions options;
    options.capacity = 1u << 16;
    TestServer server(options);
    LineSummary summary;
    FillRecord(server, LineSummary::kBlockEvents + 100, 3);
    // The record has 8292 events. After 5000 of them no block is full, so the step reports
    // unfinished work and no block; the next call completes the first, and the last 100 events
    // wait for a second.
    EXPECT_FALSE(summary.Update(server.Events(), 5000)) << "a bounded step";
    EXPECT_EQ(summary.BlockCount(), 0u);
    EXPECT_TRUE(summary.Update(server.Events(), kAll));
    ASSERT_EQ(summary.BlockCount(), 1u);
    const BlockSummary* block = summary.Block(0);
    LogEvent last = *server.Events().At(LineSummary::kBlockEvents - 1);
    EXPECT_EQ(block->endValid, last.ValidState());
    EXPECT_EQ(block->endLogic, last.LogicState());
    // Holds for this record because the filler's times never go back, which makes the last event
    // of the block also its latest.
    EXPECT_EQ(block->latestTime, static_cast<std::int64_t>(last.Timestamp()));
    EXPECT_EQ(server.Events().At(block->firstDataA)->Type(), qvx::common::EventDataA);
    EXPECT_EQ(summary.Block(1), nullptr);
    EXPECT_LT(summary.MemoryBytes(), 64u);

    // Ten events are fewer than the summary has already read. It has to drop its block then, or it
    // would describe events that are gone.
    server.ResetRecord();
    FillRecord(server, 10, 3);
    EXPECT_TRUE(summary.Update(server.Events(), kAll));
    EXPECT_EQ(summary.BlockCount(), 0u) << "a shorter record is a new one";
}

namespace {

// A record of a given shape: a time step with some jitter, a line that
// changes every so often, characters of A and B every so many events, runs of
// times that go back (a hostile record), one long silence.
struct RecordShape {
    const char* name;
    std::uint32_t events;
    std::uint32_t step; // ns between events
    std::uint32_t jitter; // plus up to this many ns
    std::uint32_t toggleEvery; // a line changes every so many events
    std::uint32_t aEvery, bEvery; // a character of A, B every so many events; 0: none
    std::uint32_t backEvery; // the first third of every so many events 500 steps back; 0: never
    std::uint32_t silenceAt; // 100 us without events before this event; 0: none
};

void FillShape(TestServer& server, const RecordShape& shape)
{
    std::mt19937 random(5);
    std::uint64_t t = 1000;
    std::uint8_t valid = 0xEF, logic = 0;
    // Counting from 1 keeps the first event from being a multiple of every period. toggleEvery is
    // used as a divisor without a test for 0, so a shape must give it a value.
    for (std::uint32_t i = 1; i <= shape.events; ++i) {
        t += shape.step + (shape.jitter > 0 ? random() % (shape.jitter + 1) : 0);
        if (shape.silenceAt == i)
            t += 100000;
        std::uint64_t time = t;
        // Only the stored time goes back, while t runs on. With a period of 997 and steps of 100
        // ns, event 997 is stored at 50700 after event 996 at 100600, and the times return to t
        // once the first third is over.
        if (shape.backEvery != 0 && i % shape.backEvery < shape.backEvery / 3)
            time -= 500 * shape.step;
        if (i % shape.toggleEvery == 0) {
            const unsigned line = i / shape.toggleEvery % 8;
            logic ^= static_cast<std::uint8_t>(1u << line);
            if (line == 3)
                valid ^= 0x10; // line 4 driven, then not
        }
        LogEvent e;
        // Where both periods divide the number the event is a character of A: with 2 and 5, event
        // 10 goes to A and event 5 to B.
        e.SetType(shape.aEvery != 0 && i % shape.aEvery == 0       ? qvx::common::EventDataA
                      : shape.bEvery != 0 && i % shape.bEvery == 0 ? qvx::common::EventDataB
                                                                   : qvx::common::EventLineState);
        e.SetData(static_cast<std::uint16_t>(i & 0x1FF));
        e.SetError(static_cast<std::uint16_t>(i % 7 == 0 ? 2 : 0));
        e.SetTimestamp(time);
        e.SetValidState(valid);
        e.SetLogicState(logic);
        server.Append(e);
    }
}

} // namespace

TEST(SignalPicture, PicturesFromTheSummaryEqualThoseFromTheEventsForEveryRecordShapeAndZoom)
{
    constexpr std::uint32_t K = LineSummary::kBlockEvents;
    const RecordShape shapes[] = {
        {"dense", 5 * K + 300, 100, 50, 3, 2, 5, 0, 0},
        {"rare line changes and characters", 6 * K, 100, 0, 2900, 3100, 4700, 0, 0},
        {"blocks without characters", 4 * K + 1, 100, 20, 7, 0, 0, 0, 2 * K},
        {"column ends on block edges", 4 * K, 100, 0, 1000, 5000, 0, 0, 0},
        {"shorter than a block", K - 1, 100, 30, 5, 3, 4, 0, 0},
        {"times that go back", 5 * K, 100, 0, 11, 6, 13, 997, 0},
        {"a silence inside a block", 4 * K, 100, 10, 600, 1500, 0, 0, K + 4000},
    };
    struct Zoom {
        std::int64_t start, timeBase;
        std::int32_t width;
        double characterWidth;
    };
    // At 100 ns an event, 819200 ns hold 8192 events, exactly one block. With 819300 a column
    // holds one event more, so the column ends move against the block ends by one event a column.
    const Zoom zooms[] = {
        {0, 1000000, 400, 0.5}, // many blocks a column
        {0, 819200, 400, 0.5}, // a block a column
        {0, 819300, 400, 13}, // a block a column, just off the block edges
        {300000, 300000, 400, 0.2}, // columns across block ends
        {0, 20000, 4000, 3}, // 200 events a column: inside blocks
        {1234567, 7000, 2000, 14}, // fewer events a column than read one by one
    };
    for (const RecordShape& shape : shapes) {
        TestServerOptions options;
        options.capacity = 1u << 16;
        TestServer server(options);
        FillShape(server, shape);
        LineSummary summary;
        ASSERT_TRUE(summary.Update(server.Events(), kAll)) << shape.name;
        for (const Zoom& z : zooms) {
            const std::string what = std::string(shape.name) + ", " + std::to_string(z.timeBase) + " ns a column";
            const PictureRequest request = Request(z.start, z.timeBase, z.width, z.characterWidth, 1.5);
            const SignalScene fromEvents = Build(server, request, nullptr, 1);
            ExpectSameScene(Build(server, request, &summary, 1), fromEvents, what);
            SignalScene stepped;
            PictureBuilder builder;
            builder.Begin(request, stepped);
            // All the work is in the condition. 333 does not divide a block either, so the steps
            // also end inside blocks.
            while (!builder.Continue(server.Events(), &summary, 1, 333)) {
            }
            ExpectSameScene(stepped, fromEvents, what + ", in steps");
        }
    }
}

TEST(SignalPicture, AColumnOverManyBlocksReadsTheirSummariesAndFewOfTheirEvents)
{
    TestServerOptions options;
    options.capacity = 1u << 17;
    TestServer server(options);
    FillRecord(server, 100000, 9); // about 45 ms, 12 blocks
    LineSummary summary;
    ASSERT_TRUE(summary.Update(server.Events(), kAll));
    for (const std::int64_t timeBase : {10000000, 40000000}) {
        SignalScene scene;
        PictureBuilder builder;
        builder.Begin(Request(0, timeBase, 1000, 0.5), scene);
        ASSERT_TRUE(builder.Continue(server.Events(), &summary, 0, kAll));
        // The limit is 5000 of the 100000 events. Equal pictures cannot show this, as a builder
        // that read each event would draw the same ones.
        EXPECT_LT(builder.EventsRead(), 100000u / 20) << timeBase << " ns a column";
        EXPECT_GT(builder.BlocksRead(), 0u);
    }
}

TEST(SignalPicture, UpdateCyclesSpreadABigWindowAndItsNewEventsWhileTheShownSceneStaysWhole)
{
    TestServerOptions options;
    options.capacity = 1u << 17;
    TestServer server(options);
    RecordFiller filler(13);
    filler.Fill(server, 100000); // about 45 ms
    constexpr std::uint64_t kBudget = 20000;
    // A clock that stands still: the events alone bound each cycle here.
    PictureCycle cycle(kBudget, PictureCycle::kTimePerCycle, [] { return std::chrono::steady_clock::time_point{}; });

    const PictureRequest near = Request(0, 100, 100);
    // The first Advance comes without NewCycle: a newly made cycle already has its budget.
    EXPECT_EQ(cycle.Advance(server.Events(), near, 0), PictureCycle::Step::NewScene)
        << "a window over few events is whole in the cycle it was asked for, the summary aside";
    const SignalScene nearScene = Build(server, near);
    ExpectSameScene(cycle.Shown(), nearScene, "near");

    const PictureRequest all = Request(0, 100000, 1000); // 100 ms
    int cycles = 0;
    PictureCycle::Step step = PictureCycle::Step::Waiting;
    // The limit of 100 cycles turns a build that makes no progress into a failed check below
    // instead of an endless loop.
    while (step == PictureCycle::Step::Waiting && cycles < 100) {
        cycle.NewCycle();
        step = cycle.Advance(server.Events(), all, 0);
        ++cycles;
        if (step == PictureCycle::Step::Waiting) {
            // Until the new scene is complete, the scene and the window of the previous request
            // must both stay in place. If one changed early, the picture and the ruler would
            // disagree.
            ExpectSameScene(cycle.Shown(), nearScene, "the previous scene, cycle " + std::to_string(cycles));
            EXPECT_TRUE(cycle.Shown().window == near.window) << "and its window, which the ruler names";
        }
    }
    ASSERT_EQ(step, PictureCycle::Step::NewScene);
    EXPECT_TRUE(cycle.Shown().window == all.window);
    EXPECT_GE(cycles, 3) << "100,000 events in cycles of 20,000";
    ExpectSameScene(cycle.Shown(), Build(server, all), "fit all");

    // More new events than a cycle reads: the shown scene takes them in over
    // several cycles and is never swapped for another.
    filler.Fill(server, 30000);
    cycles = 0;
    // The body runs before the test because only Advance sees the new events. 30000 events against
    // a budget of 20000 need at least two cycles, and each must report Extended.
    do {
        cycle.NewCycle();
        EXPECT_EQ(cycle.Advance(server.Events(), all, 0), PictureCycle::Step::Extended) << cycles;
        ++cycles;
    } while (cycle.IsBuilding() && cycles < 100);
    EXPECT_GE(cycles, 2);
    ExpectSameScene(cycle.Shown(), Build(server, all), "extended");
    // 130000 / 8192 gives 15, so the summary has also kept up with the added events.
    EXPECT_EQ(cycle.Summary().BlockCount(), 130000 / LineSummary::kBlockEvents);
}

TEST(SignalPicture, ACycleEndsWhenItsTimeIsUsedUpThoughEventsAreLeftInItsCount)
{
    TestServerOptions options;
    options.capacity = 1u << 17;
    TestServer server(options);
    RecordFiller filler(17);
    filler.Fill(server, 100000);
    const PictureRequest all = Request(0, 100000, 1000);
    const SignalScene whole = Build(server, all);

    // Every look at the clock finds 10 ms gone: a 30 ms cycle reads a few
    // slices, not the million events its count allows.
    struct Case {
        std::chrono::milliseconds perLook;
        int fewestCycles;
        int mostCycles;
    };
    for (const Case c : {Case{std::chrono::milliseconds(0), 1, 1}, Case{std::chrono::milliseconds(10), 4, 1000}}) {
        auto now = std::chrono::steady_clock::time_point{};
        // The clock is a function that moves now forward by itself, so the test needs no real
        // waiting. It refers to now and c, which therefore have to outlive the cycle.
        PictureCycle cycle(PictureCycle::kEventsPerCycle, std::chrono::milliseconds(30), [&now, &c] {
            now += c.perLook;
            return now;
        });
        int cycles = 0;
        PictureCycle::Step step = PictureCycle::Step::Waiting;
        while (step == PictureCycle::Step::Waiting && cycles < 2000) {
            cycle.NewCycle();
            step = cycle.Advance(server.Events(), all, 0);
            ++cycles;
            // With a clock that stands still the bound is 0 and allows the whole count to be used.
            // With 10 ms a look at least half of the count must be left, which shows that time
            // ended the cycle.
            EXPECT_GE(cycle.BudgetLeft(), c.perLook.count() == 0 ? 0u : PictureCycle::kEventsPerCycle / 2)
                << "cycle " << cycles << ": the time, not the count, ended it";
        }
        ASSERT_EQ(step, PictureCycle::Step::NewScene) << c.perLook.count() << " ms a look";
        EXPECT_GE(cycles, c.fewestCycles) << c.perLook.count() << " ms a look";
        EXPECT_LE(cycles, c.mostCycles) << c.perLook.count() << " ms a look";
        ExpectSameScene(cycle.Shown(), whole, "built in " + std::to_string(cycles) + " cycles");
    }
}
