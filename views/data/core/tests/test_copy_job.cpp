/*
 * Checks how a selection is copied as text: which bytes a view takes, how the lines are laid out,
 * how the work is cut into steps and when a range counts as too large. SnapshotCopyRange turns a
 * selection and a view into a start address and a count, and a CopyJob works through that range
 * with repeated calls of Step. The last test covers the percent arithmetic on its own.
 */
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/CopyJob.h"
#include "views/data/core/Progress.h"
#include "views/data/core/Selection.h"

#include <gtest/gtest.h>

using namespace qvx::app::dataview;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// Steps the job to its end before taking the text. The default of 4 bytes a line makes even a
// short record wrap, so the address of a second line is tested too.
std::string CopyAll(TestServer& server, const Selection& selection, int view, std::uint32_t perLine = 4)
{
    CopyJob job(server.Events(), server.Info(), SnapshotCopyRange(selection, view), perLine, 16, 16);
    while (job.Step()) {
    }
    return job.PlainText();
}

} // namespace

TEST(CopyJob, CopiesTheViewsBytesBetweenTheEndsFromTheFirstOnesAddress)
{
    TestServer server;
    // A0 B0 gap A1 B1 A2 B2
    const LogEvent a0 = server.AppendData(0, 'a', 10);
    const LogEvent b0 = server.AppendData(1, 'B', 20);
    LogEvent gap;
    gap.SetType(EventGap);
    gap.SetTimestamp(25);
    server.Append(gap);
    server.AppendData(0, 'c', 30);
    server.AppendData(1, 'D', 40);
    server.AppendData(0, 'e', 50);
    const LogEvent b2 = server.AppendData(1, 'F', 60);
    Selection all;
    all.SetStart(a0);
    all.SetEnd(b2);
    EXPECT_EQ(CopyAll(server, all, 2), "00000000 | .61 :42 .63 :44  | aBcD\n00000004 | .65 :46          | eF  \n")
        << "the gap marker is no byte";
    EXPECT_EQ(CopyAll(server, all, 0), "00000000 | .61 .63 .65      | ace \n");
    // Ends of input B: view A copies its bytes between them, from their address.
    Selection fromB;
    // One byte of input A lies before B0 and three lie before B2, so view A starts at address 1
    // and holds 3 - 1 = 2 bytes. The expected line still begins at address 0 and leaves the first
    // place blank, which keeps bytes in the column of their address.
    fromB.SetStart(b0);
    fromB.SetEnd(b2);
    EXPECT_EQ(SnapshotCopyRange(fromB, 0).count, 2u);
    EXPECT_EQ(SnapshotCopyRange(fromB, 0).startAddress, 1u);
    EXPECT_EQ(CopyAll(server, fromB, 0), "00000000 |     .63 .65      |  ce \n");
    EXPECT_EQ(CopyAll(server, fromB, 1), "00000000 | :42 :44 :46      | BDF \n");
}

TEST(CopyJob, ProgressStepsAndAStopKeepsWhatWasGathered)
{
    TestServer server;
    std::vector<LogEvent> bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(server.AppendData(0, static_cast<std::uint16_t>('0' + i % 10), 10u * i + 10));
    Selection s;
    s.SetStart(bytes.front());
    s.SetEnd(bytes.back());
    CopyJob job(server.Events(), server.Info(), SnapshotCopyRange(s, 0), 10, 10, 16);
    EXPECT_FALSE(job.TooLarge());
    int steps = 0;
    int last = -1;
    // The percent is tested before the step, so no step is taken beyond 40. A step covers 10 of
    // the 1000 bytes, or 1 percent, which makes 40 steps, 400 bytes and 40 lines of 10.
    while (job.Percent() < 40 && job.Step()) {
        EXPECT_GT(job.Percent(), last) << "each step moves the percent";
        last = job.Percent();
        ++steps;
    }
    EXPECT_EQ(job.Copied(), 400u);
    EXPECT_EQ(steps, 40);
    // A stop: the texts hold the first 40 %, in both forms.
    const std::string plain = job.PlainText();
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 40);
    const std::string rich = job.RichText();
    EXPECT_EQ(std::count(rich.begin(), rich.end(), '\n'), 40);
    // Rich Text is a group in braces, so a text cut short by a stop must still get its closing
    // brace.
    EXPECT_EQ(rich.back(), '}');
}

TEST(CopyJob, NothingToCopyAndTooMuchToCopy)
{
    TestServer server;
    const LogEvent a = server.AppendData(1, 'x', 10);
    Selection s;
    s.SetStart(a);
    CopyJob none(server.Events(), server.Info(), SnapshotCopyRange(s, 0), 16, 16, 16);
    EXPECT_TRUE(none.Done()) << "no byte of view A in the range";
    EXPECT_EQ(none.Percent(), 100) << "and no division by zero";
    // Step has to answer false for an empty range, since loops like the one in CopyAll run until
    // it does.
    EXPECT_FALSE(none.Step());
    EXPECT_EQ(none.PlainText(), "");

    CopyRange huge;
    huge.first = a;
    huge.last = a;
    huge.view = 2;
    // The range is filled in by hand because the size test goes by the count, not by stored
    // events. 64 MiB leaves less than 17 bytes of Rich Text for each of 4000000 bytes, but about
    // 671 for each of 100000.
    huge.count = 4000000; // four million bytes: well beyond 64 MiB of Rich Text
    CopyJob big(server.Events(), server.Info(), huge, 16, 16, 16);
    EXPECT_TRUE(big.TooLarge());
    huge.count = 100000;
    EXPECT_FALSE(CopyJob(server.Events(), server.Info(), huge, 16, 16, 16).TooLarge());
}

TEST(CopyJob, PercentsOfLongRangesStayExact)
{
    struct Case {
        std::uint64_t done;
        std::uint64_t total;
        int percent;
    };
    // Percents round down, so one short of the total stays at 99. In the last case done times 100
    // is about 1.15e20, beyond the 1.8e19 that 64 bits hold, so a plain product would wrap.
    const Case cases[] = {
        {0, 0, 100},
        {5, 0, 100},
        {0, 10, 0},
        {21500000, 43000000, 50}, // done x 100 is beyond 32 bits
        {4294967295u, 4294967296u, 99},
        {7, 5, 100}, // never above 100
        {(std::uint64_t{1} << 60) - 1, std::uint64_t{1} << 60, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
    // The search and the file jobs report again at the first count of a higher
    // percent: not one count later (a percent shown late) nor earlier.
    for (const std::uint64_t total : {1u, 3u, 7u, 99u, 100u, 101u, 12345u}) {
        for (int percent = 0; percent < 100; ++percent) {
            const std::uint64_t next = FirstDoneOfNextPercent(percent, total);
            // The two checks enclose the exact threshold: for 50 percent of 7 it is 4, as 4 of 7
            // is 57 percent and 3 of 7 is 42.
            EXPECT_GT(ProgressPercent(next, total), percent) << percent << " of " << total;
            // Keeps the unsigned next - 1 from wrapping.
            if (next > 0) {
                EXPECT_LE(ProgressPercent(next - 1, total), percent) << percent << " of " << total;
            }
        }
    }
}
