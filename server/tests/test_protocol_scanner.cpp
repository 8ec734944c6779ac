/*
 * Checks the scanners that find out the parameters of an unknown line: asynchronous, Manchester
 * and SSI. A scanner gets the current parameters, sends requests through its sink after Start, and
 * takes the answers through OnResult until a final result or the last Tick ends the run. Rows then
 * holds the texts for the grid, Result the parameters with the measured fields replaced, and
 * CanUseScan tells whether they may be taken over. The tests play the analyzer's part by feeding
 * in results and comparing the recorded requests.
 */
#include "server/core/ProtocolScanner.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace qvx::server;

namespace {

using Requests = std::vector<std::pair<int, int>>;

// Puts a scanner together with a list of the requests it sends, in order, so a test can compare a
// whole run at once. The arguments go on to the scanner's constructor.
template <class Scanner>
struct Scan {
    template <class... Args>
    explicit Scan(Args&&... args) : scanner(std::forward<Args>(args)...)
    {
        // The sink holds this object's address, so a Scan has to stay where it was built; a copy's
        // scanner would still write to the first one's list.
        scanner.SetRequestSink([this](int kind, int value) { requests.emplace_back(kind, value); });
    }
    Scanner scanner;
    Requests requests;
};

// The sixteen tagged nibbles that make one SSI word, most significant first.
std::vector<int> SsiWords(std::uint64_t word)
{
    std::vector<int> out;
    // The upper four bits carry the nibble's position and the lower four its value: for
    // 0x0123456789ABCDEF the list begins 0xF0, 0xE1 and ends with 0x0F.
    for (int i = 15; i >= 0; --i)
        out.push_back((i << 4) | static_cast<int>((word >> (4 * i)) & 0xF));
    return out;
}

} // namespace

TEST(AsyncScanner, SnapsToAStandardRateOnlyWithinThreePercent)
{
    // The pairs sit on both sides of the limits: 9600 less and plus three percent is 9312 and
    // 9888, so 9311 and 9889 stay as measured. At 150 the limits are 145.5 and 154.5, yet 145
    // still snaps while 155 does not. 100000 has no standard rate near enough, and 0 stays 0.
    const std::vector<std::pair<int, int>> cases = {
        {9500, 9600}, {9312, 9600}, {9888, 9600}, {9311, 9311},     {9889, 9889},     {100000, 100000}, {145, 150},
        {154, 150},   {144, 144},   {155, 155},   {111744, 115200}, {118656, 115200}, {921600, 921600}, {0, 0},
    };
    for (const auto& [measured, snapped] : cases)
        EXPECT_EQ(AsyncScanner::SnapToStandardRate(measured), snapped) << measured;
}

TEST(AsyncScanner, StatusWordsGiveTheFramingAndWhetherItCanBeUsed)
{
    struct Case {
        int word;
        const char* text;
        bool usable;
        int dataBits;
        int parity;
    };
    // The record starts at 7 data bits, odd parity, so unchanged fields show.
    const std::vector<Case> cases = {
        {0x95, "9N1", false, 9, 0},
        {0x03, "8N1", true, 8, 0},
        {0x07, "8E1", true, 8, 2},
        {0x0F, "8O1", true, 8, 1},
        {0x20, "5N1", true, 5, 0},
        {0x10, "", false, 7, 1},
        {0xC0, "None, uncertain stream", false, 7, 1},
        {0xA0, "None, too few data...", false, 7, 1},
    };
    for (const Case& c : cases) {
        qvx::common::UartParameters current;
        current.dataBits = 7;
        current.parity = 1;
        Scan<AsyncScanner> scan(current);
        scan.scanner.Start();
        // A status word ends the run whether or not it can be used. A word that gives no framing
        // leaves data bits and parity as they were; 9N1 does change them, but the result is still
        // refused.
        scan.scanner.OnResult(kScanStatusWord, c.word);
        EXPECT_EQ(scan.scanner.Rows()[1].value, c.text) << std::hex << c.word;
        EXPECT_EQ(scan.scanner.CanUseScan(), c.usable) << std::hex << c.word;
        EXPECT_EQ(scan.scanner.Result().dataBits, c.dataBits) << std::hex << c.word;
        EXPECT_EQ(scan.scanner.Result().parity, c.parity) << std::hex << c.word;
        EXPECT_FALSE(scan.scanner.IsRunning());
    }
}

TEST(AsyncScanner, OneSetRateRequestPerRunThenTheFramingEndsIt)
{
    Scan<AsyncScanner> scan;
    scan.scanner.Start();
    scan.scanner.OnResult(kScanBitRate, 9500);
    // The second rate still updates the row and the result, 19000 snapping to 19200, but sends no
    // second request: the list below holds the one for 9600, snapped from 9500.
    scan.scanner.OnResult(kScanBitRate, 19000);
    EXPECT_EQ(scan.scanner.Rows()[0].value, "19200");
    EXPECT_EQ(scan.scanner.Result().bitrate, 19200);
    scan.scanner.OnResult(kScanStatusWord, 0x03);
    EXPECT_EQ(scan.requests, (Requests{{kScanStartMeter, 0}, {kScanMeasureAtRate, 9600}, {kScanStopMeter, 0}}));
    EXPECT_TRUE(scan.scanner.CanUseScan());

    // A second run asks for the rate again.
    scan.requests.clear();
    // Start has to forget that the rate was already requested, or this run would wait without
    // asking.
    scan.scanner.Start();
    scan.scanner.OnResult(kScanBitRate, 9600);
    EXPECT_EQ(scan.requests, (Requests{{kScanStartMeter, 0}, {kScanMeasureAtRate, 9600}}));
}

TEST(AsyncScanner, OnlyTheMeasuredFieldsChange)
{
    qvx::common::UartParameters current;
    current.invert = true;
    current.revert = true;
    current.bitrate = 300;
    Scan<AsyncScanner> scan(current);
    scan.scanner.Start();
    scan.scanner.OnResult(kScanBitRate, 9600);
    scan.scanner.OnResult(kScanStatusWord, 0x07);
    // Inversion and bit order are not measured by this scan, so they must come through from the
    // current parameters.
    EXPECT_TRUE(scan.scanner.Result().invert);
    EXPECT_TRUE(scan.scanner.Result().revert);
    EXPECT_EQ(scan.scanner.Result().bitrate, 9600);
    EXPECT_EQ(scan.scanner.Result().parity, 2);
}

TEST(ProtocolScanner, UseScanGoesOffAtEveryStartAndResultsOutsideARunAreIgnored)
{
    Scan<AsyncScanner> scan;
    scan.scanner.OnResult(kScanStatusWord, 0x03); // before Start
    EXPECT_FALSE(scan.scanner.CanUseScan());
    EXPECT_EQ(scan.scanner.Rows()[1].value, "<?>");

    scan.scanner.Start();
    scan.scanner.OnResult(kScanStatusWord, 0x03);
    ASSERT_TRUE(scan.scanner.CanUseScan());
    // The run ended with the word before, so this late one must not overwrite a result the user
    // may already be looking at.
    scan.scanner.OnResult(kScanStatusWord, 0xC0); // after the final result
    EXPECT_EQ(scan.scanner.Rows()[1].value, "8N1");

    scan.scanner.Start();
    EXPECT_FALSE(scan.scanner.CanUseScan()) << "an earlier result does not stand for a new run";
    EXPECT_EQ(scan.scanner.Rows()[1].value, "<?>");
}

TEST(ProtocolScanner, WithoutAnAnswerTheGaugeStopsTheScanOnTheTwentyFirstTick)
{
    Scan<ManchesterScanner> scan;
    scan.scanner.Start();
    // Counts from 1 because the call that returns false is a tick too: twenty calls return true
    // and the twenty-first ends the run.
    int ticks = 1;
    while (scan.scanner.Tick())
        ++ticks;
    EXPECT_EQ(ticks, 21);
    EXPECT_FALSE(scan.scanner.IsRunning());
    EXPECT_EQ(scan.scanner.Gauge(), 100);
    EXPECT_FALSE(scan.scanner.CanUseScan());
    EXPECT_EQ(scan.requests, (Requests{{kScanStartMeter, 0}, {kScanStopMeter, 0}}));
    // A tick still pending after the end stops nothing again.
    EXPECT_FALSE(scan.scanner.Tick());
    EXPECT_EQ(scan.requests.size(), 2u);
}

TEST(ManchesterScanner, TakesTheFirstRateAsMeasuredAndKeepsTheRest)
{
    qvx::common::ManchesterParameters current;
    current.msbFirst = false;
    current.type = 3;
    Scan<ManchesterScanner> scan(current);
    scan.scanner.Start();
    // This scan ignores status words; the run must go on until a bit rate comes.
    scan.scanner.OnResult(kScanStatusWord, 0x03); // not the Manchester scanner's
    EXPECT_TRUE(scan.scanner.IsRunning());
    // One rate completes the run, and it is not snapped: 9500 stays 9500, where the asynchronous
    // scanner would make it 9600.
    scan.scanner.OnResult(kScanBitRate, 9500);
    EXPECT_EQ(scan.scanner.Rows()[0].value, "9500");
    EXPECT_EQ(scan.scanner.Result().bitrate, 9500);
    EXPECT_FALSE(scan.scanner.Result().msbFirst);
    EXPECT_EQ(scan.scanner.Result().type, 3);
    EXPECT_TRUE(scan.scanner.CanUseScan());
    EXPECT_FALSE(scan.scanner.IsRunning());
}

TEST(SsiScanner, SixteenTagsMakeOneWordWithItsRowsAndWarnings)
{
    qvx::common::SsiParameters current;
    current.delay = 1;
    current.doubleTransmission = true;
    Scan<SsiScanner> scan(current);
    scan.scanner.Start();
    // Unlike the other two, this scan starts without kScanStartMeter and asks for the measurement
    // at once, with the value 0.
    EXPECT_EQ(scan.requests, (Requests{{kScanMeasureAtRate, 0}}));
    // Every hex digit differs, so a nibble put in the wrong place shows up in the rows. The period
    // is 0xCDEF = 52719, and 200,000,000 / 52719 gives 3793.7 Hz. The monoflop field 0x9AB = 2475
    // and the repeat field 0x45678 = 284280 are divided by 25 for 99 us and 11371.2 us. The clocks
    // are 0x23 = 35 and the warnings 0x01.
    const auto words = SsiWords(0x0123456789ABCDEFull);
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        scan.scanner.OnResult(kScanStatusWord, words[i]);
    EXPECT_TRUE(scan.scanner.IsRunning()) << "fifteen tags are not a word";
    scan.scanner.OnResult(kScanStatusWord, words.back());

    const std::vector<ScanRow> rows = {
        {"Detected Bitrate:", "3793.7 Hz", false},
        {"Clocks per Frame:", "35", false},
        {"Monoflop Time:", "99 us", false},
        {"Repeat Time:", "11371.2 us", false},
        {"Warning code:", "01", true},
        {"Clock mismatch:", "Setup must be 35", true},
    };
    EXPECT_EQ(scan.scanner.Rows(), rows);
    // The result takes the whole hertz, cut and not rounded: 3793.7 becomes 3793.
    EXPECT_EQ(scan.scanner.Result().bitrate, 3793);
    EXPECT_EQ(scan.scanner.Result().bits, 35);
    EXPECT_EQ(scan.scanner.Result().delay, 1);
    EXPECT_TRUE(scan.scanner.Result().doubleTransmission);
    EXPECT_FALSE(scan.scanner.CanUseScan()) << "a word with warnings is refused";
    EXPECT_FALSE(scan.scanner.IsRunning());

    // A new start brings the grid back to its five rows.
    scan.scanner.Start();
    EXPECT_EQ(scan.scanner.Rows().size(), 5u);
    EXPECT_EQ(scan.scanner.Rows()[4], (ScanRow{"Warning code:", "No warnings", false}));
}

TEST(SsiScanner, OnlyAWordWithoutWarningsOverflowsAndWithAFrameLengthOfFiveToSixtyThreeCanBeUsed)
{
    // Fields: period bits 0-15, monoflop 16-27, repeat 28-47, clocks 48-55, warnings 56-63.
    auto word = [](std::uint64_t period, std::uint64_t monoflop, std::uint64_t repeat, std::uint64_t clocks,
                   std::uint64_t warnings) {
        // The shifts bind tighter than the ors. Nothing is masked, so a value wider than its field
        // would spill into the next one.
        return period | monoflop << 16 | repeat << 28 | clocks << 48 | warnings << 56;
    };
    struct Case {
        std::uint64_t word;
        bool usable;
        const char* what;
        std::vector<ScanRow> extraRows; // from row 4
    };
    // The top bit of each field is its overflow flag: 0x8000, 0x800, 0x80000 and 0x80. A flag
    // alone refuses the word although the grid says "No warnings". The Overflow row appears with
    // warning 0x04 and names the flagged fields, so without a flag it is empty. 64 clocks are
    // refused for their number, since 0x40 does not reach the flag.
    const std::vector<Case> cases = {
        {word(200, 25, 2500, 24, 0), true, "a clean 24-bit frame", {{"Warning code:", "No warnings", false}}},
        {word(200, 25, 2500, 5, 0), true, "5 bits", {{"Warning code:", "No warnings", false}}},
        {word(200, 25, 2500, 63, 0), true, "63 bits", {{"Warning code:", "No warnings", false}}},
        {word(200, 25, 2500, 4, 0), false, "4 bits", {{"Warning code:", "No warnings", false}}},
        {word(200, 25, 2500, 64, 0), false, "64 bits", {{"Warning code:", "No warnings", false}}},
        {word(0x8000 | 200, 25, 2500, 24, 0),
         false,
         "period overflow without a warning",
         {{"Warning code:", "No warnings", false}}},
        {word(200, 0x800, 2500, 24, 0), false, "monoflop overflow", {{"Warning code:", "No warnings", false}}},
        {word(200, 25, 0x80000, 24, 0), false, "repeat overflow", {{"Warning code:", "No warnings", false}}},
        {word(0x8000, 25, 2500, 0x80 | 24, 0x04),
         false,
         "overflow of n and T",
         {{"Warning code:", "04", true}, {"Overflow:", "Clock n, T", true}}},
        {word(200, 25, 2500, 24, 0x04),
         false,
         "overflow warning without a flag",
         {{"Warning code:", "04", true}, {"Overflow:", "", true}}},
        {word(200, 25, 2500, 24, 0x7A),
         false,
         "inputs and a frame error",
         {{"Warning code:", "7A", true},
          {"Clock Input:", "Permanent 1", true},
          {"Data Input:", "Permanent 1", true},
          {"Frame error:", "Data signal invalid", true}}},
    };
    for (const Case& c : cases) {
        Scan<SsiScanner> scan;
        scan.scanner.Start();
        for (int w : SsiWords(c.word))
            scan.scanner.OnResult(kScanStatusWord, w);
        EXPECT_EQ(scan.scanner.CanUseScan(), c.usable) << c.what;
        const auto& rows = scan.scanner.Rows();
        // Rows 0 to 3 are the measured values; the warning row and what follows it differ by case.
        // The size must match before the iterators below are used.
        ASSERT_EQ(rows.size(), 4 + c.extraRows.size()) << c.what;
        EXPECT_EQ(std::vector<ScanRow>(rows.begin() + 4, rows.end()), c.extraRows) << c.what;
    }
}

TEST(SsiScanner, APeriodOfZeroIsZeroHertz)
{
    Scan<SsiScanner> scan;
    scan.scanner.Start();
    // Just the clock count is set. The rate is a division by the period, so zero needs its own
    // answer.
    for (int w : SsiWords(24ull << 48))
        scan.scanner.OnResult(kScanStatusWord, w);
    EXPECT_EQ(scan.scanner.Rows()[0].value, "0 Hz");
    EXPECT_EQ(scan.scanner.Result().bitrate, 0);
}

TEST(ScanMeterInputs, AMeterSwitchedOffMeasuresBothInputsDuringAScan)
{
    // Sources 1 and 2 measure one input each and 3 both. 0, the switched-off meter, counts as
    // both, because a scan needs an input to measure.
    const std::vector<std::tuple<int, bool, bool>> cases = {
        {0, true, true}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& [source, a, b] : cases) {
        EXPECT_EQ(ScanMeterInputs(source).a, a) << source;
        EXPECT_EQ(ScanMeterInputs(source).b, b) << source;
    }
}
