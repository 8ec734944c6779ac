/*
 * Checks the exact bytes that columns and rows produce. A table of single-column cases runs
 * through Row, which feeds a list of events to a fresh format and writes the row of the last one.
 * The remaining tests drive ExportFormat directly: history around markers, time differences,
 * calendar values, separators, signal names and item ownership. The last two keep one format over
 * many rows, because text remembered from an earlier row could only show up there.
 */
#include "export/ExportColumns.h"
#include "export/ExportFormat.h"

#include "libqvxcommon/testing/EventMaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qvx::app;
using qvx::testsupport::MakeEvent;

namespace {

// Copies the value as it lies in memory, which is how the raw columns write it, so expectations
// for numbers need no hand-made byte order.
template <typename T>
std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// One column over the given events; the row of the last one.
std::string Row(std::unique_ptr<ExportObject> item, const std::vector<LogEvent>& events, uint32_t start = 0)
{
    // The empty separator leaves nothing but the column's own bytes in the row.
    ExportFormat format("");
    format.SetStartTime(start);
    format.Add(std::move(item));
    // Each event passes through SetEvent to build the history, but only the last is written. With
    // an empty list the row shows the zeroed initial event.
    for (const LogEvent& e : events)
        format.SetEvent(e);
    StringExportWriter out;
    WriteExportRow(out, format);
    return out.Text();
}

// The column comes from a factory because a format takes ownership of its item, while test
// parameters must stay copyable. `name` becomes part of the test's name, so it has to be unique
// and made of letters, digits and underscores.
struct ColumnCase {
    const char* name;
    std::function<std::unique_ptr<ExportObject>()> make;
    std::vector<LogEvent> events;
    // A string rather than a char pointer, since raw output may contain zero bytes; such values
    // are built with an explicit length, as Bytes does.
    std::string expected;
};

class ExportColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ExportColumnTest, WritesTheBytes)
{
    const ColumnCase& c = GetParam();
    EXPECT_EQ(Row(c.make(), c.events), c.expected);
}

template <typename T, typename... A>
std::function<std::unique_ptr<ExportObject>()> Make(A... args)
{
    // The arguments are captured by value because the factory runs long after Make has returned.
    // Each call creates a new column.
    return [=] { return std::unique_ptr<ExportObject>(new T(args...)); };
}

// MakeEvent takes type, nanoseconds, data, logic byte, valid byte, event number and error, in that
// order; trailing ones may be left out.
const LogEvent kDataA = MakeEvent(0, 12000104166, 65, 0, 0, 17);
// 0x141 is 321 and needs the ninth bit, so it tells one-byte output from two-byte output.
const LogEvent kData9Bit = MakeEvent(1, 5, 0x141, 0, 0, 3);
const LogEvent kFrameError = MakeEvent(0, 7, 0x0D, 0, 0, 4, 1);
const LogEvent kLines = MakeEvent(2, 9, 0, 0x7F, 0x03, 0xFFFFFFFE);

INSTANTIATE_TEST_SUITE_P(
    Columns, ExportColumnTest,
    ::testing::Values(
        ColumnCase{"position", Make<ExportObjectPosition>(1), {kDataA}, "17"},
        ColumnCase{"position_unsigned", Make<ExportObjectPosition>(1), {kLines}, "4294967294"},
        ColumnCase{"position_raw", Make<ExportObjectPosition>(2), {kDataA}, Bytes(uint32_t{17})},
        ColumnCase{"type_a", Make<ExportObjectType>(1), {kDataA}, "A"},
        ColumnCase{"type_b", Make<ExportObjectType>(1), {kData9Bit}, "B"},
        ColumnCase{"type_l", Make<ExportObjectType>(1), {kLines}, "L"},
        ColumnCase{"type_raw", Make<ExportObjectType>(2), {kLines}, std::string(1, '\x02')},
        ColumnCase{"timestamp", Make<ExportObjectTimestamp>(1), {kDataA}, "12.000104166"},
        ColumnCase{"timestamp_zero", Make<ExportObjectTimestamp>(1), {}, "0.000000000"},
        ColumnCase{"timestamp_raw", Make<ExportObjectTimestamp>(2), {kDataA}, Bytes(12000104166 / 1e9)},
        ColumnCase{"data_decimal", Make<ExportObjectData>(5), {kData9Bit}, "321"},
        ColumnCase{"data_hex2", Make<ExportObjectData>(9), {kData9Bit}, "141"},
        ColumnCase{"data_hex3", Make<ExportObjectData>(41), {kData9Bit}, "141"},
        ColumnCase{"data_hex2_pad", Make<ExportObjectData>(9), {kFrameError}, "0d"},
        ColumnCase{"data_hex3_pad", Make<ExportObjectData>(41), {kFrameError}, "00d"},
        ColumnCase{"data_byte", Make<ExportObjectData>(18), {kData9Bit}, std::string(1, '\x41')},
        ColumnCase{"data_word", Make<ExportObjectData>(34), {kData9Bit}, Bytes(uint16_t{0x141})},
        ColumnCase{"datastate_data", Make<ExportObjectDataState>(1), {kData9Bit}, "0141"},
        ColumnCase{"datastate_lines", Make<ExportObjectDataState>(1), {kLines}, "7f03"},
        ColumnCase{"datastate_raw", Make<ExportObjectDataState>(2), {kData9Bit}, Bytes(uint16_t{0})},
        ColumnCase{"datastate_raw_lines", Make<ExportObjectDataState>(2), {kLines}, Bytes(uint16_t{0x7F03})},
        ColumnCase{"error_none", Make<ExportObjectError>(1), {kDataA}, ""},
        ColumnCase{"error_frame", Make<ExportObjectError>(1), {kFrameError}, "F"},
        ColumnCase{"error_digit", Make<ExportObjectError>(2), {kFrameError}, "1"},
        ColumnCase{"signal_valid_set", Make<ExportObjectSignalState>(1, 1), {kLines}, "-1"},
        ColumnCase{"signal_not_valid", Make<ExportObjectSignalState>(3, 1), {kLines}, "0"},
        ColumnCase{"signal_raw", Make<ExportObjectSignalState>(2, 2), {kLines}, std::string(1, '\xFF')},
        ColumnCase{"signal_clear", Make<ExportObjectSignalState>(1, 1), {MakeEvent(2, 0, 0, 0, 1)}, "1"},
        ColumnCase{"linefeed", Make<ExportObjectLinefeed>(1), {kDataA}, "\n"},
        ColumnCase{"linefeed_binary", Make<ExportObjectLinefeed>(2), {kDataA}, ""},
        ColumnCase{"usec_raw", Make<ExportObjectDateTimeUsec>(2), {kDataA}, Bytes(uint32_t{12000104})},
        ColumnCase{"alteration_data", Make<ExportObjectAlteration>(), {kDataA}, "\"65 0x41 'A' \""},
        ColumnCase{"alteration_9bit", Make<ExportObjectAlteration>(), {kData9Bit}, "\"321 0x141 'A' \""},
        ColumnCase{"alteration_error", Make<ExportObjectAlteration>(), {kFrameError}, "\"13 0x0D 'CR' !Frame\""},
        ColumnCase{
            "alteration_latin1", Make<ExportObjectAlteration>(), {MakeEvent(0, 0, 0xE9)}, "\"233 0xE9 '\xC3\xA9' \""},
        ColumnCase{"alteration_first_lines", Make<ExportObjectAlteration>(), {kLines}, "\"-Sig1 -Sig2\""},
        ColumnCase{"alteration_no_change",
                   Make<ExportObjectAlteration>(),
                   {MakeEvent(2, 1, 0, 0x01, 0x01), MakeEvent(2, 2, 0, 0x81, 0x01)},
                   "\"\""},
        ColumnCase{"alteration_change",
                   Make<ExportObjectAlteration>(),
                   {MakeEvent(2, 1, 0, 0x01, 0x03), MakeEvent(0, 2, 1), MakeEvent(2, 3, 0, 0x02, 0x01)},
                   "\"+Sig1 !Sig2\""},
        // A marker's row has an empty change text, also as the first row.
        ColumnCase{"alteration_marker", Make<ExportObjectAlteration>(), {kLines, MakeEvent(6, 1)}, ""},
        ColumnCase{"alteration_marker_first", Make<ExportObjectAlteration>(), {MakeEvent(6, 1)}, ""},
        ColumnCase{"signal_alteration",
                   Make<ExportObjectSignalAlteration>(),
                   {MakeEvent(2, 1, 0, 0x02, 0x03), MakeEvent(2, 2, 0, 0x00, 0x03)},
                   "\"^^Sig1,v^Sig2,--Sig3,--Sig4,--Sig5,--Sig6,--Sig7,--Sig8\""}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

// Types 6 and 253 both lie above the line-state type and so count as markers. Two in a row show
// that the second does not measure from the first.
TEST(ExportFormat, MarkersLeaveTheHistory)
{
    ExportFormat format(",");
    format.SetEvent(kDataA);
    format.SetEvent(MakeEvent(6, 99, 1, 0, 0, 99));
    EXPECT_EQ(format.Current().Number(), 99u) << "a marker is the event of its own row";
    EXPECT_EQ(format.Previous().Number(), 17u);
    format.SetEvent(MakeEvent(253, 100, 3, 0, 0, 100));
    EXPECT_EQ(format.Previous().Number(), 17u) << "markers measure from the last data or line-state event";
    // This is the first event of type 1, so its predecessor of any type is event 17 while the slot
    // for its own type is still empty.
    format.SetEvent(kData9Bit);
    EXPECT_EQ(format.Previous().Number(), 17u);
    EXPECT_EQ(format.GetPreviousOfSameType().Type(), 0u); // the zeroed start
    EXPECT_EQ(format.GetPreviousOfSameType().Number(), 0u);
}

// Both forms of each time difference measure from the event the name says.
TEST(ExportFormat, TimeDifferencesMeasureFromTheNamedEvent)
{
    std::vector<LogEvent> events = {MakeEvent(1, 1000000000), MakeEvent(0, 3000000000), MakeEvent(0, 3500000000),
                                    MakeEvent(1, 5250000000)};
    ExportFormat format("");
    for (const LogEvent& e : events)
        format.SetEvent(e);
    // Ten digits plus the unit: 5.25 s minus 3.5 s, then 5.25 s minus 1 s. The types alternate so
    // that the two differences cannot be equal by chance.
    EXPECT_EQ(format.GetTimeToLastText(), "1.750000000s"); // from the type-0 event at 3.5 s
    EXPECT_EQ(format.GetTimeToSameLastText(), "4.250000000s"); // from the type-1 event at 1 s
    EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToLastEvent>(1), events), "1.750000000s");
    EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToSameLastEvent>(1), events), "4.250000000s");
    // 1.75 and 4.25 are exact in binary, so comparing the bytes does not depend on rounding.
    EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToLastEvent>(2), events), Bytes(1.75));
    EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToSameLastEvent>(2), events), Bytes(4.25));
    // The first event of a type measures from time 0.
    EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToSameLastEvent>(1), {MakeEvent(0, 1), MakeEvent(1, 5000000)}),
              "0.005000000s");
}

// The columns write the same text as the getters, also for the largest gap and
// for an event older than the one before it (the difference wraps).
TEST(ExportFormat, TimeDifferenceColumnsMatchTheirTexts)
{
    // The second case has different types, so one difference is 999999998 and the other, measured
    // from time 0, is 999999999. The third ends at 2^56 - 1 ns. The fourth goes back by 2 s and
    // wraps to 2^64 - 2000000000.
    const std::vector<std::vector<LogEvent>> cases = {
        {MakeEvent(0, 0), MakeEvent(0, 0)},
        {MakeEvent(0, 1), MakeEvent(1, 999999999)},
        {MakeEvent(0, 1000000000), MakeEvent(0, 72057594037927935u)},
        {MakeEvent(0, 3000000000), MakeEvent(0, 1000000000)},
    };
    for (const auto& events : cases) {
        ExportFormat format("");
        for (const LogEvent& e : events)
            format.SetEvent(e);
        // The expected text comes from the getter, so this proves that the two agree, not that
        // either is right; the fixed values are in the test above.
        EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToLastEvent>(1), events), format.GetTimeToLastText());
        EXPECT_EQ(Row(std::make_unique<ExportObjectTimeToSameLastEvent>(1), events), format.GetTimeToSameLastText());
    }
}

// `start` is in seconds since 1970 and `ns` is the event's offset from it; the other fields are
// the results expected for their sum.
struct DayCase {
    uint32_t start;
    uint64_t ns;
    int32_t excelDays;
    int32_t dayMs;
    const char* dateTime;
};

TEST(ExportFormat, SpreadsheetDaysAndDayMilliseconds)
{
    // Second case: 20000 days plus 3600 s, then 1.5 s, gives day 20000 + 25569 = 45569 and 3601.5
    // s into the day. The last start does not fit a signed 32-bit integer: 46603 whole days leave
    // 32640 s, which is 32640000 ms.
    const DayCase cases[] = {
        {0, 0, 25569, 0, "1970-01-01 00:00:00"},
        {86400u * 20000 + 3600, 1500000000, 45569, 3601500, "2024-10-04 01:00:01"},
        {1704067200, 0, 45292, 0, "2024-01-01 00:00:00"}, // spreadsheets show 45292 for this day
        {4026531840u, 0, 72172, 32640000, "2097-08-05 09:04:00"}, // after 2038
    };
    for (const DayCase& c : cases) {
        ExportFormat format("");
        format.SetStartTime(c.start);
        format.SetEvent(MakeEvent(0, c.ns));
        EXPECT_EQ(format.GetExcelDays(), c.excelDays) << c.start;
        EXPECT_EQ(format.GetDayMilliseconds(), c.dayMs) << c.start;
        EXPECT_EQ(format.GetDateTimeText(), c.dateTime) << c.start; // the test runs with TZ=UTC
    }
}

// The fraction is smaller than a millisecond, so its leading zeros must survive when the part
// after the dot is cut out and appended.
TEST(ExportFormat, DateTimeUsecText)
{
    ExportFormat format("");
    format.SetStartTime(1714658587);
    format.SetEvent(MakeEvent(0, 104166));
    EXPECT_EQ(format.GetDateTimeUsecText(), "2024-05-02 14:03:07+000104166s");
}

TEST(ExportFormat, RowPutsTheSeparatorBeforeEveryItemButTheFirst)
{
    ExportFormat format(",");
    // The raw-pointer overload hands the column over to the format, which deletes it.
    format.Add(new ExportObjectPosition(1));
    format.Add(new ExportObjectType(1));
    format.Add(new ExportObjectLinefeed(1));
    format.SetEvent(kDataA);
    StringExportWriter out;
    WriteExportRow(out, format);
    // The line end is an item like the others, so it too gets a separator before it.
    EXPECT_EQ(out.Text(), "17,A,\n");

    // Without items the row has no column and no literal, so nothing may be written.
    ExportFormat empty(",");
    StringExportWriter none;
    WriteExportRow(none, empty);
    EXPECT_EQ(none.Text(), "");
}

TEST(ExportFormat, SignalNamesReplaceTheDefaults)
{
    ExportFormat format("");
    format.SetSignalNames({"TX", "RX"});
    format.Add(new ExportObjectAlteration);
    // All three valid lines rise from the zeroed start to level +1. The third has no name in the
    // list, so only its sign is left instead of the default name.
    format.SetEvent(MakeEvent(2, 1, 0, 0x00, 0x07));
    StringExportWriter out;
    WriteExportRow(out, format);
    EXPECT_EQ(out.Text(), "\"+TX +RX +\"");
}

// The format deletes items through the base; a derived destructor must run.
TEST(ExportFormat, DeletesItemsThroughTheBase)
{
    // Static because the member functions of a local struct cannot use the enclosing function's
    // automatic variables.
    static int destroyed = 0;
    struct Counting : ExportObject {
        // A member with a destructor of its own, long enough to need heap memory in the usual
        // string implementations, so skipping the derived destructor would also leak.
        std::string payload = std::string(100, 'x');
        ~Counting() override { ++destroyed; }
        ExportWriter& Write(ExportWriter& out) override { return out; }
    };
    {
        ExportFormat format("");
        format.Add(new Counting);
        format.Add(new Counting);
    }
    // Checked after the inner block, when the format and its two items are gone.
    EXPECT_EQ(destroyed, 2);
}

} // namespace

namespace {

// Character change texts are kept per value and error code: the same value
// with another error, and a value again after others, must not reuse a wrong text.
TEST(ExportFormat, CharacterTextsFollowValueAndError)
{
    // One format serves all rows, since the kept texts belong to it and a new format would start
    // without any.
    ExportFormat format("");
    format.Add(std::make_unique<ExportObjectAlteration>());
    // The first two rows differ in error and so in slot, 19 against 1043. 0x113 shares its low
    // byte and control name with 0x13 but has slot 275. The last row asks for slot 19 again after
    // the others were filled.
    const std::pair<LogEvent, const char*> rows[] = {
        {MakeEvent(0, 1, 0x13, 0, 0, 0, 0), "\"19 0x13 'XOFF' \""},
        {MakeEvent(1, 2, 0x13, 0, 0, 0, 2), "\"19 0x13 'XOFF' !Parity\""},
        {MakeEvent(0, 3, 0xE9, 0, 0, 0, 3), "\"233 0xE9 '\xC3\xA9' !Break\""},
        {MakeEvent(0, 4, 0x113, 0, 0, 0, 0), "\"275 0x113 'XOFF' \""},
        {MakeEvent(0, 5, 0x13, 0, 0, 0, 0), "\"19 0x13 'XOFF' \""},
    };
    for (const auto& [event, expected] : rows) {
        format.SetEvent(event);
        // A new writer for each row, so the comparison sees that row alone.
        StringExportWriter out;
        WriteExportRow(out, format);
        EXPECT_EQ(out.Text(), expected);
    }
}

} // namespace

namespace {

// The number and time columns keep the text of the last row and change only
// what changed: each row must still be the number's and the time's own text,
// whatever came before (counting up across digits, jumps, the 32-bit wrap,
// times across a second and back).
TEST(ExportFormat, NumberAndTimeTextsOfEveryRow)
{
    // Both columns stay in the same format for all rows; a Timestamp column keeps the text of its
    // whole seconds from one row to the next.
    ExportFormat format(";");
    format.Add(new ExportObjectPosition(1));
    format.Add(new ExportObjectTimestamp(1));
    // The number grows a digit from 9 to 10 and from 99 to 100, then shrinks from ten digits to
    // one. The time crosses into second 1, stays there for a row, falls back to second 0 with
    // eight leading zeros in the fraction, and later jumps to eight digits of seconds. The
    // repeated last row covers the case where nothing changes.
    const std::pair<LogEvent, const char*> rows[] = {
        {MakeEvent(0, 999999999, 0, 0, 0, 8), "8;0.999999999"},
        {MakeEvent(0, 1000000000, 0, 0, 0, 9), "9;1.000000000"},
        {MakeEvent(0, 1000000001, 0, 0, 0, 10), "10;1.000000001"},
        {MakeEvent(0, 5, 0, 0, 0, 99), "99;0.000000005"},
        {MakeEvent(0, 99999999999, 0, 0, 0, 100), "100;99.999999999"},
        {MakeEvent(0, 100000000000, 0, 0, 0, 4294967295u), "4294967295;100.000000000"},
        {MakeEvent(0, 72057594037927935u, 0, 0, 0, 0), "0;72057594.037927935"},
        {MakeEvent(0, 0, 0, 0, 0, 1), "1;0.000000000"},
        {MakeEvent(0, 0, 0, 0, 0, 1), "1;0.000000000"},
    };
    for (const auto& [event, expected] : rows) {
        format.SetEvent(event);
        StringExportWriter out;
        WriteExportRow(out, format);
        EXPECT_EQ(out.Text(), expected);
    }
}

} // namespace
