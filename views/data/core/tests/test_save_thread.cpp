/*
 * Checks that saving a range of events writes the right bytes, reports its progress and leaves an
 * existing file alone when it does not complete. Save builds a SaveThread with a sink that
 * collects its messages, runs it, joins it and checks what holds for each job: one Finished
 * message, in last place, and the job number on all of them. The tests then read the file and pick
 * out progress or failure messages.
 */
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/data/core/SaveThread.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using namespace qvx::app::dataview;
using qvx::common::EventGap;
using qvx::common::LogEvent;
using qvx::testing::TestServer;

namespace {

// The sink captures this object's address, so a Posted must stay where it is until the job has
// been joined.
struct Posted {
    std::vector<JobMessage> messages;
    std::function<void(const JobMessage&)> hook;
    WorkerThread::Post Sink()
    {
        return [this](const JobMessage& m) {
            // The hook runs before the message is stored, so it can act on the job, for instance
            // stop it, while the job is still posting.
            if (hook)
                hook(m);
            messages.push_back(m);
        };
    }
    std::vector<JobMessage> Of(JobMessage::Kind kind) const
    {
        std::vector<JobMessage> out;
        for (const JobMessage& m : messages)
            if (m.kind == kind)
                out.push_back(m);
        return out;
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Saves [first, last] of the view into `path`; what was posted.
Posted Save(TestServer& server, const std::string& path, const LogEvent& first, const LogEvent& last, int view,
            std::function<void(const JobMessage&, WorkerThread&)> hook = {})
{
    Posted posted;
    SaveThread* job = nullptr;
    // The hook refers to locals of this call and reads job only when a message arrives. So job has
    // to be set before Run, and the hook must not be called once Save has returned.
    if (hook)
        posted.hook = [&](const JobMessage& m) { hook(m, *job); };
    SaveThread save(path, server.Events(), first, last, view, 5, posted.Sink());
    job = &save;
    save.Run();
    // The messages are read only after the join, when the job can post no more.
    save.Join();
    EXPECT_FALSE(posted.messages.empty());
    if (!posted.messages.empty()) {
        EXPECT_EQ(posted.messages.back().kind, JobMessage::Kind::Finished) << "finished comes last, always";
    }
    EXPECT_EQ(posted.Of(JobMessage::Kind::Finished).size(), 1u);
    for (const JobMessage& m : posted.messages)
        EXPECT_EQ(m.job, 5);
    return posted;
}

} // namespace

TEST(SaveThread, WritesTheLowBytesOfTheViewsDataBytesOnly)
{
    TestServer server;
    qvx::testsupport::TempFolder folder;
    const LogEvent b0 = server.AppendData(1, 'B', 10);
    server.AppendData(0, 'a', 20);
    LogEvent gap;
    gap.SetType(EventGap);
    // The marker carries a printable value, so a G in the file would show that a gap was written
    // as data.
    gap.SetData('G');
    gap.SetTimestamp(25);
    server.Append(gap);
    server.AppendLineState(0xFF, 0x01, 27);
    server.AppendData(0, 0x162, 30); // a 9-bit value: its low byte 'b'
    server.AppendData(1, 'C', 40);
    const LogEvent a3 = server.AppendData(0, 'c', 50);
    const LogEvent b2 = server.AppendData(1, 'D', 60);
    server.AppendData(0, 'z', 70);
    // All cases save to the same path, so each one also replaces the file of the case before.
    const std::string path = folder.Path() + "/sel.bin";
    struct Case {
        int view;
        LogEvent first, last;
        std::string bytes;
    } cases[] = {
        {0, b0, b2, "abc"}, // the B byte at the start is not one of view A's
        {1, b0, b2, "BCD"}, {2, b0, b2, "BabCcD"}, {2, a3, a3, "c"}, {1, a3, b2, "D"},
    };
    // The ends of the range need not be bytes of the view: view 1 from the A byte at 50 to the B
    // byte at 60 gives just D.
    for (const Case& c : cases) {
        const Posted posted = Save(server, path, c.first, c.last, c.view);
        EXPECT_TRUE(posted.Of(JobMessage::Kind::Failure).empty());
        EXPECT_EQ(ReadFile(path), c.bytes) << "view " << c.view;
    }
}

TEST(SaveThread, ProgressIsThinnedAndClampedEvenPastTheEndEventsTime)
{
    TestServer server;
    qvx::testsupport::TempFolder folder;
    std::vector<LogEvent> bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(server.AppendData(0, static_cast<std::uint16_t>('0' + i % 10), 10u * i + 10));
    // Two more with the end event's time: the walk ends by time, so they
    // belong to the range, past the end event's number.
    server.AppendData(0, 'x', bytes.back().Timestamp());
    server.AppendData(0, 'y', bytes.back().Timestamp());
    const std::string path = folder.Path() + "/p.bin";
    Posted posted = Save(server, path, bytes.front(), bytes.back(), 0);
    EXPECT_EQ(ReadFile(path).size(), 1002u);
    // Starting from -1 lets a first message of 0 percent pass the check that each value is higher
    // than the last.
    int last = -1;
    for (const JobMessage& m : posted.Of(JobMessage::Kind::Progress)) {
        EXPECT_GT(m.percent, last);
        EXPECT_LE(m.percent, 100);
        last = m.percent;
    }
    EXPECT_EQ(last, 100);
    // Rising whole numbers from 0 to 100 allow 101 messages at most, however many bytes are saved.
    EXPECT_LE(posted.Of(JobMessage::Kind::Progress).size(), 101u);
    // A range of one event: nothing to divide by.
    posted = Save(server, path, bytes[5], bytes[5], 0);
    EXPECT_EQ(ReadFile(path), "5");
    for (const JobMessage& m : posted.Of(JobMessage::Kind::Progress))
        EXPECT_LE(m.percent, 100);
}

TEST(SaveThread, StopFailureAndAFullDiskKeepNoPartialFileAndLeaveAnOldOneIntact)
{
    TestServer server;
    qvx::testsupport::TempFolder folder;
    std::vector<LogEvent> bytes;
    for (int i = 0; i < 20000; ++i)
        bytes.push_back(server.AppendData(0, 'x', 10u * i + 10));
    const std::string path = folder.Path() + "/old.bin";
    {
        // The unnamed stream is closed at the end of the statement, so the old content is in the
        // file before the first save starts.
        std::ofstream(path) << "old content";
    }
    // A stop at the first progress.
    Posted posted = Save(server, path, bytes.front(), bytes.back(), 0,
                         [](const JobMessage&, WorkerThread& job) { job.RequestStop(); });
    EXPECT_TRUE(posted.messages.back().stopped);
    EXPECT_TRUE(posted.Of(JobMessage::Kind::Failure).empty()) << "a stop is no failure";
    EXPECT_EQ(ReadFile(path), "old content");
    // The folder holds one entry, old.bin itself; anything the stopped job had left behind would
    // make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";

    // A selection whose end lies beyond the record (it was reset meanwhile).
    LogEvent beyond = bytes.back();
    // The record ends at event 19999 and time 200000, so an end at number 50000 and time 10000000
    // is never reached. That must count as a failure and not as a short but complete save.
    beyond.SetNumber(50000);
    beyond.SetTimestamp(10000000);
    posted = Save(server, path, bytes.front(), beyond, 0);
    ASSERT_EQ(posted.Of(JobMessage::Kind::Failure).size(), 1u);
    EXPECT_NE(posted.Of(JobMessage::Kind::Failure)[0].error.find(path), std::string::npos);
    EXPECT_EQ(ReadFile(path), "old content") << "no truncated file is kept";

    // A folder that does not exist.
    const std::string nowhere = folder.Path() + "/missing/x.bin";
    posted = Save(server, nowhere, bytes.front(), bytes.back(), 0);
    ASSERT_EQ(posted.Of(JobMessage::Kind::Failure).size(), 1u);
    EXPECT_NE(posted.Of(JobMessage::Kind::Failure)[0].error.find(nowhere), std::string::npos);

    // A full disk: the file size limit makes the writes fail as ENOSPC would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered, to 4096 bytes against the 20,000 to be saved; the hard limit
    // stays, so the old value can be set again.
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    posted = Save(server, path, bytes.front(), bytes.back(), 0);
    // The limit holds for the whole process. It is put back before the next ASSERT, which leaves
    // the test when it fails and would otherwise keep the limit for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(posted.Of(JobMessage::Kind::Failure).size(), 1u) << "a failed write is never reported as finished";
    EXPECT_NE(posted.Of(JobMessage::Kind::Failure)[0].error.find("Cannot write " + path), std::string::npos)
        << posted.Of(JobMessage::Kind::Failure)[0].error;
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";
}
