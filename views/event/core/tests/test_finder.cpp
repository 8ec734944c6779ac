// The search thread's body over a record of the test server: where it starts,
// what it reports, and what it does when the record grows, is reset or the
// frame asks it to stop while it runs. A frame stands in that takes each
// report on the finder's own thread, so the test acts in the middle of a
// search without any timing.
#include "views/event/core/QvxFinder.h"
#include "views/event/core/SearchRuleParser.h"

#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

using namespace qvx::app;
using namespace qvx::app::eventview;

namespace {

using qvx::testing::NoListening;

// Progress may come many times in a search, while a search ends with a single Found or Finished.
enum class Kind { Progress, Found, Finished };

struct Report {
    Kind kind;
    int percent;
    uint32_t number;
};

// Stands in for the frame: keeps each report and may act on it, on the
// finder's thread, before the finder goes on.
class FrameStandIn {
public:
    // Set it before the finder runs, because Take reads it on the finder's thread without the
    // lock.
    std::function<void(const Report&)> onReport;

    // The report is stored first and the lock released before the callback runs, so a callback can
    // read the reports so far. Calling it under the lock would deadlock there, as std::mutex is
    // not recursive.
    void Take(Report report)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back(report);
        }
        if (onReport)
            onReport(report);
    }
    // Returns a copy made under the lock, so the caller can walk it while the finder's thread adds
    // more.
    std::vector<Report> Reports()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    std::vector<int> Percents()
    {
        std::vector<int> percents;
        for (const Report& r : Reports())
            if (r.kind == Kind::Progress)
                percents.push_back(r.percent);
        return percents;
    }
    // The one found or finished report: the number found, or -1 for finished.
    long Outcome()
    {
        // Counts the ending reports so that a missing or doubled one shows up as -3. The start
        // value -2 never gets out, because a count of one means that a branch below has set the
        // outcome.
        long outcome = -2, ends = 0;
        for (const Report& r : Reports()) {
            if (r.kind == Kind::Found)
                outcome = r.number, ++ends;
            else if (r.kind == Kind::Finished)
                outcome = -1, ++ends;
        }
        return ends == 1 ? outcome : -3;
    }
    std::unique_ptr<FinderReport> Reporter();

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
};

// Turns the finder's calls into Report values, with 0 in the field that does not apply. It keeps a
// reference, so the frame has to outlive the finder that owns this reporter.
class ReportTo : public FinderReport {
public:
    explicit ReportTo(FrameStandIn& frame) : frame_(frame) {}
    void Progress(int percent) override { frame_.Take({Kind::Progress, percent, 0}); }
    void Found(const LogEvent& event) override { frame_.Take({Kind::Found, 0, event.Number()}); }
    void Finished() override { frame_.Take({Kind::Finished, 0, 0}); }

private:
    FrameStandIn& frame_;
};

// Defined down here because it creates a ReportTo, which is not yet declared inside FrameStandIn.
std::unique_ptr<FinderReport> FrameStandIn::Reporter()
{
    return std::make_unique<ReportTo>(*this);
}

SearchRule Parse(const char* text)
{
    SearchRuleParser parser(text);
    SearchRule rule;
    EXPECT_TRUE(parser.Parse(rule)) << text;
    return rule;
}

// Gives each test a record and a frame of its own. The finders are locals of the tests or of
// Search, so they are gone before the members they refer to.
class Finder : public ::testing::Test {
protected:
    Finder() : server_(NoListening()) {}
    // Stamps the events 1000, 2000 and so on from the current count, so times keep rising when a
    // test appends to a record that already has events.
    void Fill(const std::vector<uint16_t>& bytesOnA)
    {
        for (uint16_t b : bytesOnA)
            server_.AppendData(0, b, 1000 * (server_.Events().Count() + 1));
    }
    // Returns after Join, so the reports in frame_ are complete when the caller looks at them.
    void Search(const char* rule, FinderStart start)
    {
        QvxFinder finder(server_.Events(), Parse(rule), start, frame_.Reporter());
        finder.Run();
        finder.Join();
    }

    qvx::testing::TestServer server_;
    FrameStandIn frame_;
};

TEST_F(Finder, StartsWhereToldAndReportsOneOutcome)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> record;
        const char* rule;
        FinderStart start;
        long outcome; // found number, -1 finished
        std::size_t progress;
    };
    // The last column fits one report for each event that raises the whole percentage. Of three
    // events, a match at index 2 comes after one report, and a search that runs to the end brings
    // two.
    const Case cases[] = {
        {"an empty record", {}, "A=*", {}, -1, 0},
        {"a match at the start event", {1, 2, 3}, "A=$01", {}, 0, 0},
        {"a match later", {1, 2, 3}, "A=$03", {}, 2, 1},
        {"a start beyond the end", {1, 2}, "A=*", {.number = 2}, -1, 0},
        // A rule of two lines that one event completes by itself is found at
        // its start only when that is not the last match again.
        {"two lines, the start could complete them", {1, 1, 2}, "A=$01\nA=*", {}, 0, 0},
        {"two lines, on from the last match", {1, 1, 2}, "A=$01\nA=*", {0, true}, 1, 0},
        {"two lines, the last match is not found again", {1, 2, 2}, "A=$01\nA=*", {0, true}, -1, 2},
        {"two lines, the start begins the next match", {5, 1, 2}, "A=$01\nA=$02", {1, true}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.ResetRecord();
        Fill(c.record);
        // Declared before the finder and so destroyed after it, which the reporter's reference
        // needs. A new one per case also keeps the reports of the case before out of the count.
        FrameStandIn frame;
        QvxFinder finder(server_.Events(), Parse(c.rule), c.start, frame.Reporter());
        finder.Run();
        finder.Join();
        EXPECT_EQ(frame.Outcome(), c.outcome);
        EXPECT_EQ(frame.Percents().size(), c.progress);
        if (!frame.Reports().empty()) {
            EXPECT_NE(frame.Reports().back().kind, Kind::Progress) << "the outcome comes last";
        }
    }
}

TEST_F(Finder, EachWholePercentIsPostedOnceUpToTheEnd)
{
    // With 200 events each percent spans two of them, so a finder that posted per event would
    // repeat numbers. Neither 0 nor 100 is expected.
    Fill(std::vector<uint16_t>(200, 7));
    Search("A=$08", {});
    std::vector<int> expected;
    for (int p = 1; p <= 99; ++p)
        expected.push_back(p);
    EXPECT_EQ(frame_.Percents(), expected);
    EXPECT_EQ(frame_.Outcome(), -1);
}

TEST_F(Finder, EventsAppendedWhileItRunsAreSearched)
{
    Fill(std::vector<uint16_t>(100, 7));
    // Lets the record grow just once; otherwise every progress report would append another 100
    // events. The finder's thread alone touches it while the search runs, so it needs no lock.
    bool appended = false;
    frame_.onReport = [&](const Report& r) {
        if (r.kind == Kind::Progress && !appended) {
            appended = true;
            // 100 events and these 99 fill the indexes 0 to 198, so the 0x55 gets 199. It is found
            // only if the finder looks at the record's size again after it has started.
            Fill(std::vector<uint16_t>(99, 7));
            Fill({0x55});
        }
    };
    Search("A=$55", {});
    EXPECT_EQ(frame_.Outcome(), 199);
}

TEST_F(Finder, AResetRecordOrAStopEndsTheSearchWithoutAMatch)
{
    Fill(std::vector<uint16_t>(1000, 7));
    // The match sits at index 1000, behind the point where each case acts. A search that went on
    // regardless would report 1000 instead of -1.
    Fill({0x55});
    struct Case {
        const char* what;
        std::function<void(QvxFinder&)> act; // at 10 percent
    };
    const Case cases[] = {
        {"record reset", [&](QvxFinder&) { server_.ResetRecord(); }},
        {"stop request", [](QvxFinder& finder) { finder.RequestStop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameStandIn frame;
        QvxFinder finder(server_.Events(), Parse("A=$55"), {}, frame.Reporter());
        // Set after the finder exists, because the callback refers to it, and before Run, because
        // the thread reads it from then on.
        frame.onReport = [&](const Report& r) {
            if (r.kind == Kind::Progress && r.percent == 10)
                c.act(finder);
        };
        finder.Run();
        finder.Join();
        EXPECT_EQ(frame.Outcome(), -1);
        ASSERT_FALSE(frame.Percents().empty());
        EXPECT_LE(frame.Percents().back(), 11) << "it ended there";
        // The reset case leaves the record empty, so it is filled again for the case that follows.
        if (server_.Events().Count() == 0) {
            Fill(std::vector<uint16_t>(1000, 7));
            Fill({0x55});
        }
    }
}

TEST_F(Finder, ARecordItCannotOpenEndsTheSearch)
{
    // The path is that of the real record with a suffix added, so there is no array to open. The
    // frame must still get its Finished report.
    qvx::ipc::SharedArray<LogEvent> missing(wxString(server_.RecordPath() + ".gone"), qvx::ipc::kSharedReader);
    QvxFinder finder(missing, Parse("A=*"), {}, frame_.Reporter());
    finder.Run();
    finder.Join();
    EXPECT_EQ(frame_.Outcome(), -1);
}

TEST_F(Finder, ADestroyedFinderHasStoppedAndPostedOnce)
{
    Fill(std::vector<uint16_t>(5000, 7));
    {
        // Leaves the scope without Join, so the destructor has to end the thread. The record has
        // no 0x55, so the outcome is -1 whether the search was cut short or had reached the end.
        QvxFinder finder(server_.Events(), Parse("A=$55"), {}, frame_.Reporter());
        finder.Run();
    }
    EXPECT_EQ(frame_.Outcome(), -1);
    // Built and destroyed without Run: the destructor must also cope with a search that never
    // started.
    QvxFinder neverRun(server_.Events(), Parse("A=*"), {}, frame_.Reporter());
}

} // namespace
