#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/DataFinder.h"
#include "views/data/core/SearchInput.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace qvx::app::dataview;
using qvx::common::EventDataA;
using qvx::common::EventDataB;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

constexpr std::uint64_t kSecond = 1000000000;

// What one search posted, and a hook run on the finder's thread at each
// message (to append events or ask for a stop at a known point).
struct Posted {
    std::mutex mutex;
    std::vector<FinderMessage> messages;
    std::function<void(const FinderMessage&)> hook;

    QvxFinder::Post Sink()
    {
        return [this](const FinderMessage& m) {
            if (hook)
                hook(m);
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(m);
        };
    }
    const FinderMessage& Last() const { return messages.back(); }
};

struct Search {
    int view = 2;
    std::function<bool(QvxFinder&)> configure;
    std::uint32_t start = 0;
};

// Runs one search to its end; the last message.
FinderMessage RunSearch(TestServer& server, const Search& search, Posted* posted = nullptr)
{
    Posted own;
    Posted& p = posted ? *posted : own;
    QvxFinder finder(server.Events(), 7, p.Sink());
    finder.SetViewFilter(search.view);
    EXPECT_TRUE(search.configure(finder));
    LogEvent start;
    start.SetNumber(search.start);
    finder.SetStartEvent(start);
    finder.Run();
    finder.Join();
    EXPECT_FALSE(finder.IsRunning());
    EXPECT_FALSE(p.messages.empty());
    for (std::size_t i = 0; i + 1 < p.messages.size(); ++i)
        EXPECT_EQ(p.messages[i].kind, FinderMessage::Kind::Progress) << "one result, last";
    for (const FinderMessage& m : p.messages)
        EXPECT_EQ(m.job, 7) << "every message carries the search's id";
    return p.messages.empty() ? FinderMessage() : p.Last();
}

std::function<bool(QvxFinder&)> Pattern(const char* text)
{
    return [text](QvxFinder& f) { return f.SetPatternSearch(text); };
}

LogEvent Event(std::uint8_t type, std::uint16_t data, std::uint64_t ns, std::uint16_t error = 0)
{
    LogEvent e;
    e.SetType(type);
    e.SetData(data);
    e.SetTimestamp(ns);
    e.SetError(error);
    return e;
}

// The number of the event a search found; -1 when it found nothing.
long FoundAt(const FinderMessage& m)
{
    return m.kind == FinderMessage::Kind::Found ? static_cast<long>(m.found.Number()) : -1;
}

} // namespace

TEST(DataFinder, APatternIsFedTheViewsDataAndGapMarkersAndFindsOverlappingMatches)
{
    TestServer server;
    server.AppendData(0, 'A', 10); // 0
    server.AppendData(1, 'B', 20); // 1
    server.AppendData(0, 'A', 30); // 2
    server.AppendData(0, 'B', 40); // 3
    server.Append(Event(EventGap, 'G', 50)); // 4
    server.AppendData(1, 'A', 60); // 5
    server.AppendData(1, 'A', 70); // 6
    server.AppendData(1, 'B', 80); // 7
    server.AppendData(0, 0x141, 90); // 8: a 9-bit value
    struct Case {
        int view;
        const char* pattern;
        std::uint32_t start;
        long found;
    } cases[] = {
        {2, "AB", 0, 0}, // A of input A, B of input B
        {0, "AB", 0, 2}, // A A B in view A: the broken attempt goes on at the second A
        {1, "AB", 0, 6}, // B G A A B in view B: the overlapping attempt again
        {2, "AB", 1, 2}, // searching on behind the first match
        {0, "G", 0, 4}, // a gap marker is fed with its value
        {1, "BG", 0, 1}, // markers belong to every view; the match is where it began
        {0, "A", 3, -1}, // the 9-bit value 0x141 is no 'A'
        {0, "\\X141", 0, 8}, {2, "A*AB", 0, 0}, // the searching A skips the B at 1 and takes 2, then B at 3
        {2, "Q", 0, -1},
    };
    for (const Case& c : cases) {
        const FinderMessage m = RunSearch(server, {c.view, Pattern(c.pattern), c.start});
        EXPECT_EQ(FoundAt(m), c.found) << c.pattern << " in view " << c.view << " from " << c.start;
        if (c.found < 0) {
            EXPECT_FALSE(m.stopped) << c.pattern;
        }
    }
}

TEST(DataFinder, ErrorsAndGapsAreFoundByTheirFlags)
{
    TestServer server;
    server.AppendData(0, 'a', 10); // 0
    server.Append(Event(EventDataB, 'b', 20, 2)); // 1 parity
    server.Append(Event(EventGap, 0, 30)); // 2
    server.Append(Event(EventDataA, 'c', 40, 1)); // 3 framing
    server.Append(Event(EventDataA, 'd', 50, 3)); // 4 break
    struct Case {
        int view;
        int flags;
        long found;
    } cases[] = {
        {2, QvxFinder::kGaps, 2},
        {2, QvxFinder::kFraming, 3},
        {2, QvxFinder::kParity, 1},
        {0, QvxFinder::kParity, -1}, // the parity error is of input B
        {2, QvxFinder::kBreak, 4},
        {2, QvxFinder::kFraming | QvxFinder::kParity, 1},
        {2, 0, -1},
    };
    for (const Case& c : cases) {
        const FinderMessage m = RunSearch(server, {c.view, [&](QvxFinder& f) { return f.SetErrorSearch(c.flags); }, 0});
        EXPECT_EQ(FoundAt(m), c.found) << "flags " << c.flags << " view " << c.view;
    }
}

TEST(DataFinder, ADelayIsTheTimeBetweenTwoConsecutiveEventsOfTheViewFoundAtTheSecond)
{
    TestServer server;
    server.AppendData(0, 1, 0); // 0
    server.AppendData(1, 2, kSecond / 2); // 1: 0.5 s after A
    server.AppendData(0, 3, 2 * kSecond); // 2: 1.5 s, B then A
    server.AppendData(1, 4, 15 * kSecond); // 3: 13 s, A then B
    server.AppendData(0, 5, 16 * kSecond); // 4: 1 s, B then A
    server.AppendData(1, 6, 18 * kSecond); // 5: 2 s, A then B
    server.AppendData(0, 7, 19 * kSecond); // 6: 1 s, B then A
    struct Case {
        int view;
        DelaySettings delay;
        std::uint32_t start;
        long found;
    } cases[] = {
        {2, {kSecond, 10 * kSecond, true, 0}, 0, 2},
        {2, {kSecond, 10 * kSecond, true, 1}, 0, 5}, // only A then B
        {2, {kSecond, 10 * kSecond, true, 2}, 0, 2},
        // The first event searched has no predecessor: the B-A pair 3 -> 4 (1 s) is not looked at.
        {2, {kSecond, 10 * kSecond, true, 2}, 4, 6},
        {2, {10 * kSecond, kSecond / 10, false, 0}, 0, 3}, // either bound: 13 s >= 10 s
        {2, {20 * kSecond, kSecond / 10, false, 2}, 0, -1}, // no B then A pair of the bounds
        {0, {kSecond, 2 * kSecond, true, 0}, 0, -1}, // view A: 2 s, 14 s, 3 s apart
        {0, {kSecond, 3 * kSecond + 1, true, 0}, 0, 2},
        {1, {kSecond, 10 * kSecond, true, 0}, 0, 5}, // view B: 14.5 s then 3 s
        {2, {kSecond, kSecond, true, 0}, 0, -1}, // an empty range
    };
    for (const Case& c : cases) {
        const FinderMessage m =
            RunSearch(server, {c.view, [&](QvxFinder& f) { return f.SetDelaySearch(c.delay); }, c.start});
        EXPECT_EQ(FoundAt(m), c.found) << "view " << c.view << " order " << c.delay.order << " from " << c.start;
    }
}

TEST(DataFinder, MatchesOverTheEdgesOfWhatItReadsAtOnceAreFoundAlsoWhenABrokenAttemptGoesBack)
{
    // "AAA B" around 32768 and 65536 (the search reads 32768 events at a
    // time): the attempt that begins at the first A breaks at the third, the
    // search goes back to the second A, behind the edge, and matches there.
    qvx::testing::TestServerOptions options;
    options.capacity = 70000;
    TestServer server(options);
    for (std::uint32_t i = 0; i < 70000; ++i) {
        const bool a = (i >= 32766 && i <= 32768) || (i >= 65534 && i <= 65536);
        const bool b = i == 32769 || i == 65537;
        server.AppendData(0, a ? 'A' : (b ? 'B' : 'x'), 10u * i + 10);
    }
    struct Case {
        std::uint32_t start;
        long found;
    } cases[] = {{0, 32767}, {32768, 65535}, {65536, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FoundAt(RunSearch(server, {0, Pattern("AAB"), c.start})), c.found) << "from " << c.start;
}

TEST(DataFinder, SearchesOnIntoEventsAppendedWhileItRuns)
{
    TestServer server;
    for (int i = 0; i < 100; ++i)
        server.AppendData(0, 'x', 10u * i + 10);
    Posted posted;
    bool appended = false;
    // At its first progress the search has read the count: the match comes after it.
    posted.hook = [&](const FinderMessage& m) {
        if (m.kind == FinderMessage::Kind::Progress && !appended) {
            appended = true;
            server.AppendData(0, 'O', 2000);
            server.AppendData(0, 'K', 2010);
        }
    };
    const FinderMessage m = RunSearch(server, {0, Pattern("OK"), 0}, &posted);
    EXPECT_EQ(FoundAt(m), 100);
    EXPECT_EQ(m.found.Data(), 'O');
}

TEST(DataFinder, ProgressRisesToTheEndAndAStopOrAnEmptyRecordFinishes)
{
    TestServer server;
    {
        const FinderMessage m = RunSearch(server, {2, Pattern("A"), 0});
        EXPECT_EQ(m.kind, FinderMessage::Kind::Finished) << "an empty record";
        EXPECT_TRUE(m.error.empty());
    }
    for (int i = 0; i < 1000; ++i)
        server.AppendData(0, 'x', 10u * i + 10);
    Posted posted;
    RunSearch(server, {2, Pattern("A"), 0}, &posted);
    int last = -1;
    int count = 0;
    for (const FinderMessage& m : posted.messages) {
        if (m.kind != FinderMessage::Kind::Progress)
            continue;
        EXPECT_GT(m.percent, last);
        EXPECT_LE(m.percent, 100);
        last = m.percent;
        ++count;
    }
    EXPECT_EQ(count, 100) << "one message per whole percent, 0..99";
    // A stop at the first progress: finished, stopped, nothing found.
    Posted stopped;
    QvxFinder* running = nullptr;
    stopped.hook = [&](const FinderMessage&) { running->RequestStop(); };
    QvxFinder finder(server.Events(), 9, stopped.Sink());
    running = &finder;
    ASSERT_TRUE(finder.SetPatternSearch("A"));
    finder.Run();
    finder.Join();
    ASSERT_FALSE(stopped.messages.empty());
    EXPECT_EQ(stopped.Last().kind, FinderMessage::Kind::Finished);
    EXPECT_TRUE(stopped.Last().stopped);
    EXPECT_LT(stopped.messages.size(), 5u);
}

TEST(DataFinder, ARecordThatCannotBeOpenedFinishesWithTheReason)
{
    qvx::ipc::SharedArray<LogEvent> missing(wxString("/nonexistent-qvx-folder/record.bin"), qvx::ipc::kSharedReader);
    Posted posted;
    QvxFinder finder(missing, 3, posted.Sink());
    ASSERT_TRUE(finder.SetPatternSearch("A"));
    finder.Run();
    finder.Join();
    ASSERT_EQ(posted.messages.size(), 1u);
    EXPECT_EQ(posted.Last().kind, FinderMessage::Kind::Finished);
    EXPECT_NE(posted.Last().error.find("cannot be searched"), std::string::npos) << posted.Last().error;
    EXPECT_EQ(posted.Last().job, 3);
}

TEST(DataFinder, SearchingOnFindsTheNextOccurrenceAndTheDelayPairThatBeginsAtTheMatch)
{
    TestServer server;
    server.AppendData(0, 'A', 0); // 0
    server.AppendData(0, 'A', 2 * kSecond); // 1
    server.AppendData(0, 'A', 4 * kSecond); // 2
    server.AppendData(0, 'B', 4 * kSecond + kSecond / 10); // 3
    const auto delay = [](QvxFinder& f) { return f.SetDelaySearch({kSecond, 10 * kSecond, true, 0}); };
    FinderMessage m = RunSearch(server, {0, delay, 0});
    ASSERT_EQ(FoundAt(m), 1);
    // The match (1) is the second event of its pair; the pair 1 -> 2 is next.
    m = RunSearch(server, {0, delay, SearchOnAfter(m.found, QvxFinder::Search::Delay).Number()});
    EXPECT_EQ(FoundAt(m), 2);
    m = RunSearch(server, {0, delay, SearchOnAfter(m.found, QvxFinder::Search::Delay).Number()});
    EXPECT_EQ(FoundAt(m), -1);
    // A pattern goes on behind the first event of its match: overlaps count.
    m = RunSearch(server, {0, Pattern("AA"), 0});
    ASSERT_EQ(FoundAt(m), 0);
    m = RunSearch(server, {0, Pattern("AA"), SearchOnAfter(m.found, QvxFinder::Search::Pattern).Number()});
    EXPECT_EQ(FoundAt(m), 1);
    // Start: the first event, or the cursor's; an empty cell has no event.
    LogEvent cursor = server.Events().At(2)[0];
    EXPECT_EQ(StartSearchAt(true, cursor).Number(), 2u);
    EXPECT_EQ(StartSearchAt(false, cursor).Number(), 0u);
    LogEvent empty;
    empty.SetType(qvx::common::EventNone);
    empty.SetNumber(12345);
    EXPECT_EQ(StartSearchAt(true, empty).Number(), 0u);
}

TEST(DelayFromTexts, ReadsDecimalSecondsExactlyWithTheBoundsOfAnEmptyEntry)
{
    struct Case {
        const char* minimum;
        const char* maximum;
        int order;
        int view;
        DelaySettings expected;
    } cases[] = {
        {"1.0", "10.0", 0, 2, {kSecond, 10 * kSecond, true, 0}},
        {"0.000065", ".5", 1, 2, {65000, kSecond / 2, true, 1}},
        {"123456.123456", "", 2, 2, {123456123456000ull, 1000000000ull * kSecond, true, 2}},
        {"", ".", 1, 0, {0, 1000000000ull * kSecond, true, 0}}, // the order counts in view A+B only
        {"0.0000000019", "3.", 2, 1, {1, 3 * kSecond, true, 0}},
    };
    for (const Case& c : cases) {
        const DelaySettings d = DelayFromTexts(c.minimum, c.maximum, true, c.order, c.view);
        EXPECT_EQ(d.minimum, c.expected.minimum) << c.minimum;
        EXPECT_EQ(d.maximum, c.expected.maximum) << c.maximum;
        EXPECT_EQ(d.order, c.expected.order) << c.minimum;
        EXPECT_TRUE(d.both);
    }
}
