/*
 * Checks how a log event, together with the event before it, becomes the text, colour, icons and
 * level lines of a list row, and how a cache supplies such pairs. The first three tests build
 * events by hand and compare the results with tables. The last one records events in a test
 * server, takes current and previous event from the cache and hands them to the same text and
 * transition functions. Because the cache keeps what it has read, Forget comes before a counted
 * render and after the record is reset.
 */
#include "libqvxcommon/testing/EventMaker.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/event/core/EventCells.h"
#include "views/event/core/RowEvents.h"

#include "libqvxcommon/files/Catalogue.h"

#include <gtest/gtest.h>
#include <wx/init.h>

using namespace qvx::app::eventview;
using qvx::testing::TestServer;
using qvx::testsupport::MakeEvent;

namespace {

// The position is the bit number in the valid and logic masks: 0x04 is bit 2 and so RxD, 0x80 is
// bit 7 and so RI.
const SignalNames kNames = {"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI"};

// Takes the mask of driven lines first and their levels second, the reverse of the order in which
// MakeEvent wants them.
LogEvent Lines(std::uint8_t valid, std::uint8_t logic)
{
    return MakeEvent(qvx::common::EventLineState, 0, 0, logic, valid);
}

} // namespace

TEST(EventCells, TextsOfCharactersGapsAndLineChanges)
{
    const LogEvent none = Lines(0, 0);
    struct Case {
        LogEvent current;
        LogEvent previous;
        std::string text;
        AlterationColour colour;
    };
    // The arguments of MakeEvent are type, time, data, logic, valid, number and error, the last
    // with 1 for frame, 2 for parity and 3 for break. The quoted name follows the low byte: 0x10A
    // has the low byte 0x0A and reads 'LF', 256 has 0x00 and reads 'NUL'. In Lines(0x81, 0x80) bit
    // 0 is driven at 0 and bit 7 at 1, hence "+DCD -RI ".
    const Case cases[] = {
        {MakeEvent(0, 0, 'A'), none, "65 0x41 'A' ", AlterationColour::InputA},
        {MakeEvent(1, 0, 13, 0, 0, 0, 1), none, "13 0x0D 'CR' !Frame", AlterationColour::InputB},
        {MakeEvent(1, 0, 0x41, 0, 0, 0, 2), none, "65 0x41 'A' !Parity", AlterationColour::InputB},
        {MakeEvent(0, 0, 0, 0, 0, 0, 3), none, "0 0x00 'NUL' !Break", AlterationColour::InputA},
        {MakeEvent(0, 0, 256), none, "256 0x100 'NUL' ", AlterationColour::InputA},
        // 9-bit values over control codes never put the raw byte into the text.
        {MakeEvent(0, 0, 0x10A), none, "266 0x10A 'LF' ", AlterationColour::InputA},
        {MakeEvent(1, 0, 0x10D), none, "269 0x10D 'CR' ", AlterationColour::InputB},
        {MakeEvent(0, 0, 0xE4), none, "228 0xE4 '\xC3\xA4' ", AlterationColour::InputA},
        {MakeEvent(6, 0, 0), none, "Beginning Fifo overrun...", AlterationColour::Row},
        {MakeEvent(6, 0, 25), none, "End of Fifo overrun after 200ms", AlterationColour::Row},
        // Line changes: + for to 0 (or driven at 0), - for to 1, ! for released.
        {Lines(0x04, 0x00), Lines(0x04, 0x04), "+RxD ", AlterationColour::Row},
        {Lines(0x00, 0x00), Lines(0x04, 0x04), "!RxD ", AlterationColour::Row},
        {Lines(0x81, 0x80), Lines(0x00, 0x00), "+DCD -RI ", AlterationColour::Row},
        {Lines(0x01, 0x00), Lines(0x01, 0x00), "", AlterationColour::Row},
        {Lines(0x00, 0xFF), Lines(0x00, 0x00), "", AlterationColour::Row}, // logic bits of lines not driven
    };
    for (const Case& c : cases) {
        const std::string text = AlterationText(c.current, c.previous, kNames);
        EXPECT_EQ(text, c.text);
        // UTF-8 bytes such as 0xC3 are negative where char is signed, so without the test for ch
        // >= 0 the text of 0xE4 would count as a control byte.
        for (const char ch : text)
            EXPECT_FALSE(ch >= 0 && ch < 32) << "a control byte in " << text;
        EXPECT_EQ(AlterationColourOf(c.current), c.colour) << c.text;
    }
    // The number lies above 2147483647 and would turn negative in a signed 32-bit conversion.
    EXPECT_EQ(NumberText(MakeEvent(0, 0, 0, 0, 0, 4000000000u)), "4000000000");
    EXPECT_EQ(TimestampText(MakeEvent(0, 1500000000)), "1.5s");
    // Times are in nanoseconds: 1,500,000,000 less 1,000,000 leaves 1,499,000,000, which is
    // 1.499s. The two events differ in type, which does not matter for the distance.
    EXPECT_EQ(DtText(MakeEvent(0, 1500000000), MakeEvent(2, 1000000)), "1.499s");
}

TEST(EventCells, ErrorTextsSpeakTheUsersLanguage)
{
    // Keeps wxWidgets initialised until the end of the test, so it has to stand before the texts
    // are loaded.
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    ASSERT_TRUE(qvx::common::LoadProgramTexts(true));
    const LogEvent none = Lines(0, 0);
    EXPECT_EQ(AlterationText(MakeEvent(1, 0, 13, 0, 0, 0, 1), none, kNames), "13 0x0D 'CR' !Rahmen");
    EXPECT_EQ(AlterationText(MakeEvent(1, 0, 0x41, 0, 0, 0, 2), none, kNames), "65 0x41 'A' !Parit\xC3\xA4t");
    EXPECT_EQ(AlterationText(MakeEvent(0, 0, 'A'), none, kNames), "65 0x41 'A' ");
    // The loaded texts outlive this test, and the table above expects "!Frame" rather than
    // "!Rahmen", so the English ones are put back. The comparisons before this use EXPECT, so a
    // mismatch there still reaches this line.
    ASSERT_TRUE(qvx::common::LoadProgramTexts(false));
}

TEST(EventCells, IconsTransitionsAndLevelTraces)
{
    struct IconCase {
        LogEvent event;
        int first, second;
    };
    const IconCase icons[] = {
        {MakeEvent(0, 0), IconDataA, IconNone},
        {MakeEvent(1, 0, 0, 0, 0, 0, 1), IconDataB, IconFrameError},
        {MakeEvent(0, 0, 0, 0, 0, 0, 2), IconDataA, IconParityError},
        {MakeEvent(1, 0, 0, 0, 0, 0, 3), IconDataB, IconBreak},
        {MakeEvent(2, 0), IconLineState, IconNone},
        {MakeEvent(6, 0, 0), IconNone, IconOverrunBegin},
        {MakeEvent(6, 0, 3), IconNone, IconOverrunEnd},
        {MakeEvent(251, 0), IconNone, IconNone},
    };
    for (const IconCase& c : icons) {
        const RowIcons got = IconsOf(c.event);
        EXPECT_EQ(got.first, c.first) << int(c.event.Type());
        EXPECT_EQ(got.second, c.second) << int(c.event.Type());
    }

    // Current state (rows) against the state before (columns): 0 not driven, 1 at 0, 2 at 1.
    const LogEvent states[3] = {Lines(0, 0), Lines(1, 0), Lines(1, 1)};
    // The diagonal holds the steady states 0, 1 and 2, and the other six codes stand for one
    // change each. A line that was at 1 and is now released is row 0, column 2, so code 8.
    const int codes[3][3] = {{0, 6, 8}, {3, 1, 7}, {4, 5, 2}};
    for (int now = 0; now < 3; ++now)
        for (int before = 0; before < 3; ++before)
            EXPECT_EQ(TransitionCode(states[now], states[before], 0), codes[now][before]) << now << before;

    // A cell at (100, 20), 40 x 20: tracks 106 (1), 120 (not driven), 134 (0).
    struct TraceCase {
        int code;
        std::vector<std::pair<int, int>> points;
    };
    // The upper half of the cell shows the level before and the lower half the present one. Code 5
    // goes from 0 to 1: down track 134 to the middle at y 30, across to 106, then down to 40. A
    // steady level needs just two points.
    const TraceCase traces[] = {
        {0, {{120, 20}, {120, 40}}},
        {1, {{134, 20}, {134, 40}}},
        {2, {{106, 20}, {106, 40}}},
        {5, {{134, 20}, {134, 30}, {106, 30}, {106, 40}}},
        {8, {{106, 20}, {106, 30}, {120, 30}, {120, 40}}},
    };
    for (const TraceCase& c : traces) {
        const LevelTrace t = LevelTraceFor(c.code, 100, 20, 40, 20);
        // Has to be an ASSERT, since the loop below indexes the expected points by the count that
        // was returned.
        ASSERT_EQ(t.count, static_cast<int>(c.points.size())) << c.code;
        for (int i = 0; i < t.count; ++i) {
            EXPECT_EQ(t.points[i].x, c.points[i].first) << c.code << " point " << i;
            EXPECT_EQ(t.points[i].y, c.points[i].second) << c.code << " point " << i;
        }
    }
    EXPECT_EQ(LevelTraceFor(3, 0, 0, 8, 20).count, 4) << "a narrow cell crosses its tracks without failing";
}

TEST(RowEventCache, EachRowIsReadOncePerRenderAndRowZeroStartsFromTheInitialState)
{
    TestServer server;
    // Row 0 has no event before it, so this state serves as its previous one: RxD at 1 here and
    // released by the first event gives "!RxD " and code 8.
    server.Info().SetInitialLineState(0x04, 0x04); // line 2 driven at 1
    server.AppendLineState(0x00, 0x00, 100); // releases it
    for (int i = 1; i < 30; ++i)
        server.AppendData(i & 1, static_cast<std::uint16_t>(i), 100 + i * 10);
    RowEventCache cache(server.Events(), &server.Info());

    const RowEvents& first = cache.Row(0);
    EXPECT_EQ(AlterationText(first.current, first.previous, kNames), "!RxD ");
    EXPECT_EQ(TransitionCode(first.current, first.previous, 2), 8);
    EXPECT_EQ(DtText(first.current, first.previous), "100ns") << "row 0 measures from 0";

    // One render of a 20-row page: the background and thirteen cells per row.
    cache.Forget();
    // Taken after Forget and compared as a difference, so the read for row 0 above does not count.
    const std::uint64_t before = cache.Reads();
    for (int row = 5; row < 25; ++row)
        cache.Row(row);
    for (int row = 5; row < 25; ++row)
        for (int cell = 0; cell < EventColumnCount; ++cell)
            EXPECT_EQ(cache.Row(row).previous.Number(), static_cast<std::uint32_t>(row - 1));
    // Rows 5 to 24 need their own events and row 5 also needs event 4 as its previous one. The
    // second pass over the cells adds no reads.
    EXPECT_EQ(cache.Reads() - before, 21u) << "20 rows and the one above the page";

    // Rows past the end are no events, and a reset record is read afresh.
    EXPECT_FALSE(cache.Row(40).current.IsValid());
    // The cache is told of the reset through Forget before row 0 is asked for again. The new
    // record holds one event, so row 1, which existed before, is now past the end.
    server.ResetRecord();
    server.AppendData(1, 'z', 5);
    cache.Forget();
    EXPECT_EQ(cache.Row(0).current.Data(), 'z');
    EXPECT_FALSE(cache.Row(1).current.IsValid());
}
