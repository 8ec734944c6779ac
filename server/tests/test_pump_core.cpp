/*
 * Feeds hand-built item streams to a PumpCore and checks what reaches the record, its counters,
 * the control and the window. Bytes go into a fifo, a run takes them out, the decoder turns them
 * into events, and these are stored while the control is recording; markers in the same stream
 * change that state. Pump joins the pump, decoder and control to test doubles for the analyzer,
 * record and window, and fed bytes stay in the fifo until a test calls Run or Drain. The broadest
 * test compares the pump with OneByOne, a plain reference that decodes the same bytes item by
 * item.
 */
#include "server/tests/ServerTestSupport.h"

#include "device/ItemCodes.h"
#include "device/RawEventDecoder.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/PumpCore.h"

#include "device/BugTrace.h"
#include "device/ItemStream.h"
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <unistd.h>

using namespace qvx::server;
using qvx::common::LogInfo;
namespace dev = qvx::device;

namespace {

// A fifo that counts the pump's reads.
class CountingFifo : public zrb::Fifo {
public:
    using Fifo::Fifo;
    int Read(char* buffer, int n) override
    {
        // Counted before the call is passed on, so a read that finds nothing counts too; the test
        // of the empty fifo relies on that.
        ++reads;
        return Fifo::Read(buffer, n);
    }
    int reads = 0;
};

// The pump of a main window over a simulated analyzer and a small record.
struct Pump {
    explicit Pump(std::uint32_t capacity = 1000) : record(capacity)
    {
        // With this scale a tick of 4 becomes a timestamp of 40, the factor that the timestamp
        // checks below expect.
        decoder.SetTimeScale(10);
        // The control has to exist before the pump, which is given a reference to it.
        control = std::make_unique<RecordControl>(analyzer.Get(), settings, *record.store, window);
        pump = std::make_unique<PumpCore>(fifo, decoder, analyzer.Get(), settings, *record.store, *control, window);
    }

    void Feed(const std::vector<std::uint8_t>& bytes) { test::Put(fifo, bytes); }
    PumpRun Run() { return pump->Run(); }
    // Runs until the fifo is empty.
    void Drain()
    {
        // The limit of 1000 runs makes a pump that no longer takes bytes end in a failed check
        // instead of an endless loop.
        for (int i = 0; i < 1000 && fifo.ReadAvailable() > 0; ++i)
            Run();
        // Made even if the fifo was empty from the start, so Drain is at least one run, and that
        // run counts towards the status refresh.
        Run();
    }

    // The order of these members matters: control and pump are built on references to the ones
    // above them, and since members are destroyed in reverse, these two go first.
    test::SimulatedAnalyzer analyzer;
    test::Record record;
    qvx::app::AnalyzerSettings settings;
    test::FakeWindow window;
    // A whole stream must fit in one Feed. The longest here are about 275,000 items of four bytes,
    // some 1.1 million bytes, against 1 << 22 = 4,194,304.
    CountingFifo fifo{1 << 22};
    dev::RawEventDecoder decoder;
    std::unique_ptr<RecordControl> control;
    std::unique_ptr<PumpCore> pump;
};

// The marker that starts a recording. It is a single item of four bytes, a length the split test
// below counts on.
std::vector<std::uint8_t> Recording()
{
    std::vector<std::uint8_t> b;
    test::AppendItem(b, dev::kItemControl, dev::kControlRecording, 0);
    return b;
}

// Alternates between input A (code 0) and input B (code 1), one tick apart: a count of 3 gives a
// on A at tick 1, b on B at tick 2 and c on A at tick 3. The letters start again at a in each
// call, so firstTick is there to let a later batch follow in time.
std::vector<std::uint8_t> Characters(int count, std::uint32_t firstTick = 1)
{
    std::vector<std::uint8_t> b;
    for (int i = 0; i < count; ++i)
        test::AppendItem(b, static_cast<std::uint8_t>(i % 2), static_cast<std::uint8_t>('a' + i % 26),
                         firstTick + static_cast<std::uint32_t>(i));
    return b;
}

// Casts the data of each event to a character whatever the event's type, so the result reads as
// text only for a record that holds nothing but characters.
std::string StoredData(qvx::ipc::SharedArray<qvx::common::LogEvent>& events)
{
    std::string s;
    for (std::uint32_t i = 0; i < events.Count(); ++i)
        s += static_cast<char>(events.At(i)->Data());
    return s;
}

// A stream of every kind of item, `characters` characters long: characters
// of A and B with line states, gaps, CPU and meter items, counter carries,
// valid states, error flags, start-time nibbles, value and link-state
// markers between them, a pause and a resume, and one lost word.
std::vector<std::uint8_t> EveryKindOfItem(std::uint32_t characters)
{
    std::vector<std::uint8_t> b;
    test::AppendItem(b, dev::kItemControl, dev::kControlRecording, 0);
    std::uint32_t tick = 1;
    // The tick is kept to 13 bits and so wraps inside a long stream: character 2730 has tick 8191,
    // and the next gets 8194 & 0x1FFF = 2.
    for (std::uint32_t i = 0; i < characters; ++i, tick = (tick + 3) & 0x1FFF) {
        // Fires on the last of every n characters, so a period of 7 gives i = 6, 13, 20. The item
        // goes in before character i and shares its tick. The periods are distinct primes, which
        // keeps the kinds meeting in changing combinations: 7 and 53 first coincide at i = 370.
        const auto every = [&](std::uint32_t n, std::uint8_t code, std::uint8_t data) {
            if (i % n == n - 1)
                test::AppendItem(b, code, data, tick);
        };
        every(7, dev::kItemLineState, static_cast<std::uint8_t>(i / 7));
        every(53, dev::kItemGap, static_cast<std::uint8_t>(i % 5));
        every(97, dev::kItemCpu, static_cast<std::uint8_t>(i));
        every(101, dev::kItemMeter, static_cast<std::uint8_t>(i));
        every(211, dev::kItemControl, dev::kControlCarry);
        every(307, dev::kItemValidState, static_cast<std::uint8_t>(i / 307));
        every(401, dev::kItemControl, dev::ErrorFlagsControl(static_cast<int>(i / 401 % 2), 1));
        every(503, dev::kItemStartNibble, static_cast<std::uint8_t>(i / 503 % 16));
        every(601, dev::kItemControl, static_cast<std::uint8_t>(dev::kControlValueBase | (i % 8)));
        every(701, dev::kItemControl, static_cast<std::uint8_t>(dev::kControlLinkBase | (i % 4)));
        // Characters 1000 to 1099 lie between the pause and the resume, so both roads must decode
        // them without storing them.
        if (i == 1000)
            test::AppendItem(b, dev::kItemControl, dev::kControlPaused, tick);
        if (i == 1100)
            test::AppendItem(b, dev::kItemControl, dev::kControlRecording, tick);
        // Every third character, from i = 0 on, goes to B, so A gets twice as many and the two
        // inputs reach their data index steps at different places.
        test::AppendItem(b, static_cast<std::uint8_t>(i % 3 == 0), static_cast<std::uint8_t>(i), tick);
        if (i == 2500) { // a start word whose time word was lost
            test::AppendItem(b, dev::kItemCharA, 0x41, tick);
            // Drops the last two of the item's four bytes. The start word of the next item then
            // follows directly on this one's, and both roads have to find their way back in the
            // same manner.
            b.resize(b.size() - 2);
        }
    }
    return b;
}

// The same bytes the one-by-one road: decoded item by item, each event
// stored (while recording, meter items not, up to the capacity) and counted
// by EventCounter::CountEvent into a record information block of its own.
struct OneByOne {
    // Does all the work at construction, so a finished object holds the complete expected result.
    OneByOne(const std::vector<std::uint8_t>& bytes, std::uint32_t capacity)
    {
        info->Clear();
        decoder.SetTimeScale(10);
        test::Put(fifo, bytes);
        dev::ItemStream items(fifo, decoder, 4096);
        qvx::common::EventCounter counter(*info);
        qvx::common::LogEvent event;
        int result = 0;
        std::uint64_t carry = 0;
        bool recording = false;
        while (items.Next(event, carry, false, result)) {
            // A consumed item is not stored, yet it leaves its marker in event, which is how a
            // change of the record state is seen here.
            if (result == dev::RawEventDecoder::kConsumed) {
                if (event.Type() == qvx::common::EventMarkerRecordState)
                    recording = event.Data() == dev::RecordRecording;
                continue;
            }
            if (!recording || event.Type() == qvx::common::EventMeter)
                continue;
            // Tested before storing, so the event that finds the record full is dropped and the
            // size stays at the capacity. A recording marker later in the stream switches
            // recording on again, but the next event to be stored ends it at this same test.
            if (events.size() == capacity)
                recording = false; // the full record stops the recording
            else {
                // The event's number is the size before push_back, so the first event is number 0.
                counter.CountEvent(event, static_cast<std::uint32_t>(events.size()));
                events.push_back(event);
            }
        }
        // The counter is local to this constructor, so its figure has to be copied out before it
        // goes.
        gapFigure = counter.GapFigure();
    }

    zrb::Fifo fifo{1 << 22};
    dev::RawEventDecoder decoder;
    std::unique_ptr<LogInfo> info = std::make_unique<LogInfo>();
    std::vector<qvx::common::LogEvent> events;
    std::int64_t gapFigure = 0;
};

TEST(PumpCore, BlocksStoreAndCountWhatTheOneByOneRoadDoes)
{
    struct Case {
        const char* name;
        std::uint32_t characters;
        std::uint32_t capacity;
        std::size_t chunk; // bytes fed a run (0: all at once)
    };
    // The stream has about 1.2 items per character, so 230,000 characters stay below 400,000
    // events and 6000 below 100,000: these two never fill. A capacity of 1077 is used up before
    // the pause at character 1000, since 1000 characters and 142 line states come ahead of it. A
    // chunk of 1001 bytes is 250 items and one byte, so the cut moves on by one byte with each
    // run.
    const Case cases[] = {
        {"the index steps, blocks and receive buffers", 230000, 400000, 0},
        {"items split between runs", 6000, 100000, 1001},
        {"a record full inside a block", 6000, 1077, 0},
        {"a record full where a run ends", 6000, 3000, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = EveryKindOfItem(c.characters);
        const OneByOne expected(bytes, c.capacity);
        Pump p(c.capacity);
        const std::size_t chunk = c.chunk == 0 ? bytes.size() : c.chunk;
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
            // The last piece is usually shorter than the chunk; min keeps the end of the range
            // inside bytes.
            p.Feed(std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(std::min(chunk, bytes.size() - at))));
            p.Run();
        }
        // A run takes a limited number of buffers, so a stream fed in one piece may need more runs
        // than the loop made.
        p.Drain();

        // A fatal check, because the loop below indexes both sides up to the expected count.
        ASSERT_EQ(p.record.events->Count(), expected.events.size());
        for (std::uint32_t i = 0; i < expected.events.size(); ++i)
            ASSERT_TRUE(*p.record.events->At(i) == expected.events[i]) << "event " << i;
        const LogInfo& info = *p.record.info;
        for (int kind = 0; kind < LogInfo::TypeCounterCount; ++kind) {
            EXPECT_EQ(info.GetTypeCounter(kind), expected.info->GetTypeCounter(kind)) << "kind " << kind;
            EXPECT_EQ(info.GetLatestEventNumber(kind), expected.info->GetLatestEventNumber(kind)) << "kind " << kind;
        }
        EXPECT_EQ(info.GetLastEventTime(), expected.info->GetLastEventTime());
        EXPECT_EQ(p.record.store->GapFigure(), expected.gapFigure);
        // With a step of 100,000 the first case reaches the entries for 100,000 and 200,000. Those
        // for 300,000 are reached in no case and must agree as well.
        for (std::uint32_t n = LogInfo::DataIndexStep; n <= 3 * LogInfo::DataIndexStep; n += LogInfo::DataIndexStep)
            for (int column = 0; column < LogInfo::DataIndexColumns; ++column)
                EXPECT_EQ(info.DataIndexEntry(n, column), expected.info->DataIndexEntry(n, column))
                    << n << " column " << column;
        // In the cases that fill, the stream goes on beyond that point, so a count equal to the
        // capacity means that a further event came and stopped the recording.
        EXPECT_EQ(p.control->RecordState(), expected.events.size() == c.capacity ? kStopped : kRecording);
    }
}

// The first three characters are taken by a run of their own while the state is still stopped, so
// they are gone when the marker arrives, and the record starts at number 0 with the a of the
// second batch.
TEST(PumpCore, EventsAreStoredOnlyWhileRecording)
{
    Pump p;
    p.Feed(Characters(3));
    p.Run();
    EXPECT_EQ(p.record.events->Count(), 0u) << "stopped: decoded, not stored";
    p.Feed(Recording());
    p.Feed(Characters(4));
    p.Run();
    EXPECT_EQ(p.control->RecordState(), kRecording);
    ASSERT_EQ(StoredData(*p.record.events), "abcd");
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.record.events->At(i)->Number(), i);
        EXPECT_EQ(p.record.events->At(i)->ViewIndex(0), i) << "position among all characters";
        // A and B alternate, so events 0 to 3 hold the places 0, 0, 1 and 1 within their inputs.
        EXPECT_EQ(p.record.events->At(i)->ViewIndex(1), i / 2) << "position within its input";
        EXPECT_EQ(p.record.events->At(i)->Timestamp(), 10u * (i + 1));
    }
    EXPECT_EQ(p.record.info->GetTypeCounter(LogInfo::KindDataA), 2);
    EXPECT_EQ(p.record.info->GetTypeCounter(LogInfo::KindDataB), 2);
    EXPECT_EQ(p.record.info->GetLastEventTime(), 40);
}

TEST(PumpCore, AnItemSplitAcrossRunsAndAStreamOneByteOffDecodeWhole)
{
    Pump p;
    auto bytes = Recording();
    const auto chars = Characters(5);
    bytes.insert(bytes.end(), chars.begin(), chars.end());
    bytes.insert(bytes.begin(), 0x33); // one byte before the first item
    // Cut in the middle of the third character's item.
    const std::size_t cut = 1 + 4 + 2 * 4 + 2;
    // These 15 bytes are the stray one, the marker, a and b, and two bytes of c. The pump must
    // keep the two bytes of c until the next run brings the rest.
    p.Feed(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    p.Run();
    EXPECT_EQ(StoredData(*p.record.events), "ab");
    p.Feed(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(cut), bytes.end()));
    p.Run();
    EXPECT_EQ(StoredData(*p.record.events), "abcde");
    // Just the stray byte counts as skipped; the half item held over between the runs does not.
    EXPECT_EQ(p.pump->SkippedBytes(), 1u);
}

// A run takes one buffer after another up to its limit, and what is beyond the limit waits for the
// next run. The bytes taken and the events stored by the first run show where it stopped; the
// drain then shows that nothing was lost.
TEST(PumpCore, ARunTakesBuffersWhileTheFifoKeepsThemFullUpToItsLimit)
{
    // A fifo that fell behind by twenty receive buffers (a busy machine's stall).
    constexpr std::size_t kBehind = 20 * PumpCore::kReceiveBufferSize;
    // With 25 buffers allowed and 20 waiting, the run ends because the fifo is empty, not at its
    // limit.
    const struct {
        int buffersPerRun; // 0: the pump's own
        std::size_t firstRun;
    } cases[] = {
        {0, PumpCore::kCatchUpBuffers * PumpCore::kReceiveBufferSize},
        {1, PumpCore::kReceiveBufferSize},
        {25, kBehind},
    };
    // Keeps the three cases distinct: a default limit of 1 would equal the second, and one of 20
    // or more would empty the fifo like the third.
    static_assert(PumpCore::kCatchUpBuffers > 1 && PumpCore::kCatchUpBuffers < 20);
    for (const auto& c : cases) {
        Pump p(200000);
        if (c.buffersPerRun > 0)
            p.pump->SetBuffersPerRun(c.buffersPerRun);
        // The marker gets a run of its own, so that the run measured below takes characters alone
        // and its bytes divide by 4 into stored events.
        p.Feed(Recording());
        p.Run();
        p.Feed(Characters(static_cast<int>(kBehind / 4)));
        EXPECT_EQ(p.Run().taken, c.firstRun) << c.buffersPerRun;
        EXPECT_EQ(p.record.events->Count(), c.firstRun / 4) << c.buffersPerRun;
        p.Drain();
        EXPECT_EQ(p.record.events->Count(), kBehind / 4) << c.buffersPerRun;
    }
}

// Characters are numbered from 0 and the index maps a character's number, per column, to its event
// number in the record. Columns 0 and 1 are inputs A and B, column 2 is both together. The line
// states between the characters make the event numbers run ahead of the character numbers.
TEST(PumpCore, EveryHundredThousandthCharacterEntersTheDataIndex)
{
    Pump p(300000);
    p.pump->SetBuffersPerRun(1000);
    p.Feed(Recording());
    // Characters alternate between A and B; a line state after every tenth.
    std::vector<std::uint8_t> bytes;
    // This yields 250,000 characters and 25,000 line states, 275,000 events in all, which fit the
    // capacity of 300,000.
    for (std::uint32_t i = 0; i < 250000; ++i) {
        test::AppendItem(bytes, static_cast<std::uint8_t>(i % 2), 0x30, i + 1);
        if (i % 10 == 9)
            test::AppendItem(bytes, dev::kItemLineState, static_cast<std::uint8_t>(i / 10), i + 1);
    }
    p.Feed(bytes);
    p.Drain();
    // The line state for a group of ten comes after its last character, so character 100,000 has
    // 10,000 of them before it and is event 110,000.
    const std::uint32_t number100k = 100000 + 100000 / 10; // 10,000 line states before it
    EXPECT_EQ(p.record.info->DataIndexEntry(100000, 2), number100k);
    EXPECT_EQ(p.record.events->At(number100k)->ViewIndex(0), 100000u);
    // Column A: the 100,000th character of A is character 200,000 overall.
    EXPECT_EQ(p.record.info->DataIndexEntry(100000, 0), 200000u + 20000u);
    // Character 100,000 of B is the one after A's, number 200,001 overall, with the same 20,000
    // line states before it.
    EXPECT_EQ(p.record.info->DataIndexEntry(100000, 1), 200001u + 20000u);
}

// Storing does not depend on a change: the second 0x05 repeats the first and still becomes an
// event, which makes three. The valid state item makes no event of its own but is the first half
// of the published line state.
TEST(PumpCore, LineStatesArePublishedWhenTheyChangeAndStoredAlways)
{
    Pump p;
    p.Feed(Recording());
    std::vector<std::uint8_t> b;
    test::AppendItem(b, dev::kItemValidState, 0x0F, 1);
    test::AppendItem(b, dev::kItemLineState, 0x05, 2);
    test::AppendItem(b, dev::kItemLineState, 0x05, 3);
    test::AppendItem(b, dev::kItemLineState, 0x07, 4);
    p.Feed(b);
    p.Run();
    EXPECT_EQ(p.record.events->Count(), 3u);
    EXPECT_EQ(p.record.info->CurrentLineState(), qvx::common::LineState(0x0F, 0x07));
    EXPECT_EQ(p.record.info->GetTypeCounter(LogInfo::KindLineState), 3);
}

// Each item carries the nibble's index in its upper four bits and its value in the lower four, so
// 0x4A is nibble 4 with value A. The start time is set without a recording marker, while the state
// is still stopped.
TEST(PumpCore, StartTimeNibblesSetTheRecordStart)
{
    Pump p;
    std::vector<std::uint8_t> b;
    // 0x1234ABCD, most significant nibble first; a restart with index 0 in the middle.
    for (std::uint8_t n : {0x09, 0x19}) // a begun value that is dropped
        test::AppendItem(b, dev::kItemStartNibble, n, 0);
    const std::uint8_t nibbles[8] = {0x1, 0x2, 0x3, 0x4, 0xA, 0xB, 0xC, 0xD};
    for (std::uint8_t i = 0; i < 8; ++i)
        test::AppendItem(b, dev::kItemStartNibble, static_cast<std::uint8_t>(i << 4 | nibbles[i]), 0);
    p.Feed(b);
    p.Run();
    EXPECT_EQ(p.record.info->GetRecordStartTime(), 0x1234ABCDu);
}

// The CPU item does both: it reaches the window and becomes event 0 of the record. The meter item
// reaches the window alone, even during a recording.
TEST(PumpCore, MeterAndCpuItemsGoToTheWindowAndAreNotStored)
{
    Pump p;
    p.Feed(Recording());
    std::vector<std::uint8_t> b;
    test::AppendItem(b, dev::kItemCpu, 0x5A, 1);
    test::AppendItem(b, dev::kItemMeter, 0x12, 2);
    p.Feed(b);
    p.Run();
    EXPECT_EQ(p.window.cpuValues, std::vector<int>{0x5A});
    EXPECT_EQ(p.window.meterValues.size(), 1u);
    ASSERT_EQ(p.record.events->Count(), 1u) << "the CPU item is recorded, the meter item is not";
    EXPECT_EQ(p.record.events->At(0)->Type(), qvx::common::EventCpu);
}

// With room for five, the sixth character finds the record full. The run in which this happens
// reports it and the control goes to stopped; the three characters left over are dropped.
TEST(PumpCore, AFullRecordStopsTheAnalyzerOnceAndKeepsWhatWasRecorded)
{
    Pump p(5);
    p.Feed(Recording());
    p.Feed(Characters(8));
    const PumpRun first = p.Run();
    EXPECT_TRUE(first.recordFull);
    EXPECT_EQ(p.control->RecordState(), kStopped);
    EXPECT_EQ(StoredData(*p.record.events), "abcde");
    p.Feed(Characters(8, 100));
    EXPECT_FALSE(p.Run().recordFull) << "later events are decoded, not stored";
    EXPECT_EQ(p.record.events->Count(), 5u);
    // Counted over both runs: the second batch, arriving after the stop, must not send the command
    // again.
    EXPECT_EQ(p.analyzer.Count("6w"), 1);

    // The flag in the middle selects the reason: false names the maximum number of events, true
    // the full disk.
    const std::string message = RecordFullMessage(p.record.events->GetFileName().utf8_string(), false, 5);
    EXPECT_NE(message.find("record.qvxlog"), std::string::npos) << message;
    EXPECT_NE(message.find("maximum of 5 events"), std::string::npos) << message;
    EXPECT_NE(RecordFullMessage("x", true, 5).find("disk has no more free space"), std::string::npos);
}

// Cuts the file under a running recording. The pump has to notice, stop as for a full record and
// keep what the shorter file still holds.
TEST(PumpCore, ARecordFileCutShortStopsTheRecordingWithWhatIsLeft)
{
    Pump p(100000);
    p.Feed(Recording());
    p.Feed(Characters(8));
    // The eight characters have to be stored before the cut, as the end of the test looks for them
    // in what is left.
    p.Drain();
    ASSERT_EQ(p.record.events->Count(), 8u);
    const std::string file = p.record.events->GetFileName().utf8_string();
    ASSERT_EQ(truncate(file.c_str(), 3072), 0); // what is left: 128 events
    // 8 stored and 200 new characters are more than the 128 events left, so the recording cannot
    // go on to the end of this batch.
    p.Feed(Characters(200, 100));
    bool full = false;
    // The test does not fix which run notices the cut, just that one of the first hundred does.
    for (int i = 0; i < 100 && !full; ++i)
        full = p.Run().recordFull;
    EXPECT_TRUE(full) << "the recording goes on into a file that is gone";
    EXPECT_EQ(p.control->RecordState(), kStopped);
    EXPECT_EQ(p.analyzer.Count("6w"), 1);
    EXPECT_TRUE(p.record.events->HasShrunk());
    EXPECT_EQ(p.record.events->Count(), 128u);
    EXPECT_EQ(StoredData(*p.record.events).substr(0, 8), "abcdefgh");
    // The number in the message is the capacity after the cut, 128, not the 100,000 that the
    // record was made with.
    const std::string message = RecordFullMessage(file, p.record.events->IsDiskFull(), p.record.events->Capacity(),
                                                  p.record.events->HasShrunk());
    EXPECT_NE(message.find("cut short"), std::string::npos) << message;
    EXPECT_NE(message.find("128 events"), std::string::npos) << message;
}

// The refresh is counted in runs: 40 / 10 = 4, so eight runs give two. The first run takes the
// data and the other seven find nothing, yet both refreshes come.
TEST(PumpCore, TheStatusIsRefreshedEveryRefreshPeriodAlsoWithoutData)
{
    Pump p;
    p.settings.SetGuiIdleTime(10);
    p.settings.SetGuiDisplayRefreshTime(40); // every fourth run
    p.Feed(Recording());
    p.Feed(Characters(3));
    for (int i = 0; i < 8; ++i)
        p.Run();
    ASSERT_EQ(p.window.refreshes.size(), 2u);
    // a and c came from A and b from B; the fill level is 3 events of the default capacity of
    // 1000.
    EXPECT_EQ(p.window.refreshes[0].dataA, 2);
    EXPECT_EQ(p.window.refreshes[0].dataB, 1);
    EXPECT_DOUBLE_EQ(p.window.refreshes[0].fillLevel, 3.0 / 1000);
}

// The run with the data and the seven empty ones make eight, which at one refresh in four runs
// gives two. An empty run still reports that it ran, unlike a nested one, but leaves the fifo
// unread.
TEST(PumpCore, ATickThatFindsTheFifoEmptyTakesNothingAndCountsTowardsTheRefresh)
{
    Pump p;
    p.settings.SetGuiIdleTime(10);
    p.settings.SetGuiDisplayRefreshTime(40); // every fourth run
    p.Feed(Recording());
    p.Feed(Characters(3));
    ASSERT_EQ(p.Run().stored, 3u);
    const int reads = p.fifo.reads;
    EXPECT_GE(reads, 1);
    for (int i = 0; i < 7; ++i) {
        const PumpRun run = p.Run();
        EXPECT_TRUE(run.ran);
        EXPECT_EQ(run.taken, 0u);
    }
    EXPECT_EQ(p.fifo.reads, reads) << "an empty fifo is looked at, not read";
    EXPECT_EQ(p.window.refreshes.size(), 2u) << "the refresh keeps its cadence";
    EXPECT_EQ(p.record.store->Info().GetTypeCounter(LogInfo::KindDataA), 2);
    // What comes next is taken at the next tick.
    p.Feed(Characters(2, 10));
    EXPECT_EQ(p.Run().stored, 2u);
    EXPECT_EQ(p.record.store->Info().GetTypeCounter(LogInfo::KindDataA) +
                  p.record.store->Info().GetTypeCounter(LogInfo::KindDataB),
              5);
}

// The pump shows a new record state to the window in the middle of a run, and the window may call
// back into the pump. The inner call must return with ran false and touch nothing, while the outer
// run goes on and stores both characters.
TEST(PumpCore, ARunNeverStartsInsideAnother)
{
    Pump p;
    int inner = 0;
    // A dialog's event loop inside the record-state handling would start a run.
    p.window.onShowRecordState = [&] { inner += p.Run().ran ? 1 : 0; };
    p.Feed(Recording());
    p.Feed(Characters(2));
    EXPECT_TRUE(p.Run().ran);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(p.record.events->Count(), 2u);
}

TEST(PumpCore, ALinkStateMarkerLeavesTheRecordAlone)
{
    // While recording: the record is not cleared; while stopped: no stop
    // steps (no autosave, no tape-loop views reopened).
    Pump p;
    p.settings.SetLoopMode(false);
    p.settings.SetAutosaveMode(1);
    p.Feed(Recording());
    p.Feed(Characters(3));
    std::vector<std::uint8_t> link;
    // The link state is in the low bits of the marker, here 1. The window is told the link state
    // together with the record state, 3 while recording and 1 once stopped.
    test::AppendItem(link, dev::kItemControl, dev::kControlLinkBase | 1, 0);
    p.Feed(link);
    p.Feed(Characters(2, 10));
    p.Run();
    EXPECT_EQ(p.control->LinkState(), kLinkMaster);
    // The second batch starts again at a, so abcab means that both batches are in one record.
    EXPECT_EQ(StoredData(*p.record.events), "abcab") << "a link-state change cleared the record";
    EXPECT_TRUE(p.window.Saw("link 1 state 3"));

    std::vector<std::uint8_t> stop;
    test::AppendItem(stop, dev::kItemControl, dev::kControlStopped, 0);
    p.Feed(stop);
    p.Run();
    ASSERT_EQ(p.window.saves.size(), 1u) << "the stop autosaves (mode 1)";
    // Loop mode is switched on after the stop, so that reopened views could show up at the next
    // marker. The calls are cleared for the same reason, while the saves are a list of their own
    // and still hold the one from the stop.
    p.settings.SetLoopMode(true);
    p.window.calls.clear();
    std::vector<std::uint8_t> link2;
    test::AppendItem(link2, dev::kItemControl, dev::kControlLinkBase | 2, 0);
    p.Feed(link2);
    p.Run();
    EXPECT_EQ(p.window.saves.size(), 1u) << "a link-state change while stopped autosaved again";
    EXPECT_FALSE(p.window.Saw("reopen views"));
    EXPECT_TRUE(p.window.Saw("link 2 state 1"));
}

// All four feeds are taken in one run, so the second recording marker has to clear the record
// between two batches of characters: abc goes, and the next a is number 0 again.
TEST(PumpCore, RecordStateMarkersKeepTheirSteps)
{
    Pump p;
    p.Feed(Recording());
    p.Feed(Characters(3));
    p.Feed(Recording()); // 3 while recording: a new record
    p.Feed(Characters(2, 50));
    p.Run();
    EXPECT_EQ(StoredData(*p.record.events), "ab");
    EXPECT_EQ(p.record.events->At(0)->Number(), 0u);
}

// The trace of QVX_DEBUG_LEVEL=2: every marker of a recording writes its line, and none of them asserts
// (an assertion box would hold the pump while it is open).
TEST(PumpCore, TheTraceWritesEveryMarkerLineWithoutAnAssertion)
{
    // Static because the handler is a plain function pointer: its lambda can capture nothing. It
    // is set to 0 again in case the test is repeated in one process.
    static int assertions = 0;
    assertions = 0;
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++assertions; });
    qvx::testsupport::TempFolder folder;
    // The trace is shared by the whole process, so level, file name and assertion handler are put
    // back below, before the checks.
    dev::BugTrace& trace = dev::BugTrace::Global();
    trace.SetFileName(folder.File("trace.txt"));
    trace.SetLevel(2);
    {
        Pump p;
        p.Feed(Recording());
        std::vector<std::uint8_t> b;
        test::AppendItem(b, dev::kItemControl, dev::kControlLinkBase | 3, 0);
        const std::uint8_t nibbles[8] = {0x1, 0x2, 0x3, 0x4, 0xA, 0xB, 0xC, 0xD};
        for (std::uint8_t i = 0; i < 8; ++i)
            test::AppendItem(b, dev::kItemStartNibble, static_cast<std::uint8_t>(i << 4 | nibbles[i]), 0);
        test::AppendItem(b, dev::kItemCpu, 0x5A, 1);
        p.Feed(b);
        p.Drain();
    }
    trace.SetLevel(0);
    trace.SetFileName({});
    wxSetDefaultAssertHandler();
    EXPECT_EQ(assertions, 0);
    const std::string text = qvx::testsupport::ReadFile(folder.File("trace.txt"));
    // The UTC lines show the nibble items as sent, index and value: the first is 01, the last 7d.
    // The start time line comes from all eight together.
    for (const char* line : {"CHANGE Record state: ", "New link state: 03\n", "UTC: 01\n", "UTC: 7d\n",
                             "Start time: 1234abcd\n", "CPU Event: 5a\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing in:\n" << text;
}

// Both periods are 20, so a refresh falls due with each run. It has to come after the storing, or
// its counts would lag behind the record: here it must show all 20,000 characters and 20,000 /
// 100,000 = 0.2.
TEST(PumpCore, TheViewsSeeARunsEventsWithTheirCounts)
{
    Pump p(100000);
    // A status refresh every run: it comes at the run's end and shows what was stored.
    ASSERT_TRUE(p.settings.SetGuiIdleTime(20));
    ASSERT_TRUE(p.settings.SetGuiDisplayRefreshTime(20));
    p.Feed(Recording());
    p.Feed(Characters(20000));
    p.Run();
    ASSERT_EQ(p.record.events->Count(), 20000u);
    EXPECT_EQ(p.record.info->GetTypeCounter(LogInfo::KindDataAB), 20000);
    EXPECT_EQ(p.record.info->GetLatestEventNumber(LogInfo::KindDataAB), 19999u);
    EXPECT_EQ(p.record.info->GetLastEventTime(), static_cast<std::int64_t>(p.record.events->At(19999)->Timestamp()));
    ASSERT_FALSE(p.window.refreshes.empty());
    EXPECT_EQ(p.window.refreshes.back().dataA + p.window.refreshes.back().dataB, 20000);
    EXPECT_DOUBLE_EQ(p.window.refreshes.back().fillLevel, 0.2);
    // Steps of 997 take samples across the whole record instead of checking every event.
    for (std::uint32_t i = 0; i < 20000; i += 997)
        EXPECT_EQ(p.record.events->At(i)->Number(), i);
}

// While the loop runs, its newest events are kept apart from the record; the stop marker copies
// them over. Of 5000 characters the last 1000 remain, numbered from 0 and counted anew. The three
// characters after the marker arrive in state stopped and are dropped.
TEST(PumpCore, ATapeLoopStoppedInsideARunFillsTheRecordNumbered)
{
    Pump p(100000);
    p.settings.SetLoopMode(true);
    p.settings.SetLoopTimeOrEvents(1);
    p.settings.SetLoopMaxEvents(1000);
    // Comes after the settings, which decide whether there is a loop and how much it keeps, and
    // before the recording starts.
    p.control->SetupTapeLoop();
    p.Feed(Recording());
    p.Feed(Characters(5000));
    std::vector<std::uint8_t> stop;
    test::AppendItem(stop, dev::kItemControl, dev::kControlStopped, 0);
    p.Feed(stop);
    p.Feed(Characters(3, 9000));
    p.Run();
    EXPECT_EQ(p.control->RecordState(), kStopped);
    ASSERT_EQ(p.record.events->Count(), 1000u) << "the stop copies the newest 1000 events into the record";
    for (std::uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(p.record.events->At(i)->Number(), i);
    EXPECT_EQ(p.record.info->GetTypeCounter(LogInfo::KindDataAB), 1000);
}

} // namespace
