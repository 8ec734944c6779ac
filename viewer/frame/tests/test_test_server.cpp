/*
 * Checks the test server itself: it appends events to a record, keeps counters and published
 * values in a shared LogInfo block, and takes messages on a loopback port, each ended by a NUL
 * byte. A client connects with the server's token, and WaitForMessage holds the test until a
 * matching message has come in. Destroying the server removes its shared memory object and its
 * record file.
 */
#include "viewer/frame/testing/TestServer.h"

#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/LoopbackClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::testsupport::ConnectToLoopback;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;
using qvx::testing::WithCode;

TEST(TestServer, KeepsTheRecordAsTheServerDoes)
{
    TestServer server;
    const LogInfo& info = server.Info();
    EXPECT_EQ(info.GetArrayFileName().utf8_string(), server.RecordPath());
    EXPECT_EQ(info.SocketPort(), server.Port());
    EXPECT_EQ(info.GetSignalName(0), "DCD");
    EXPECT_EQ(info.GetSignalName(7), "RI");

    server.AppendLineState(0x0F, 0x05, 10);
    const LogEvent a = server.AppendData(0, 'A', 20, 0x0F, 0x05);
    // A repeated state is recorded like a change, so the line state counter below reaches 2 and
    // the B byte becomes event 3.
    server.AppendLineState(0x0F, 0x05, 30); // the same state again
    const LogEvent b = server.AppendData(1, 'B', 40);
    EXPECT_EQ(a.Number(), 1u);
    EXPECT_EQ(b.Number(), 3u);
    // Line states do not count here: the A byte is number 0 and this B byte number 1 in the common
    // A and B numbering.
    EXPECT_EQ(b.ViewIndex(false), 1u);
    EXPECT_EQ(server.Events().Count(), 4u);
    EXPECT_EQ(info.CurrentLineState(), (qvx::common::LineState(0x0F, 0x05)));
    EXPECT_EQ(info.GetTypeCounter(LogInfo::KindLineState), 2);

    const std::uint32_t resets = info.RecordResetCounter();
    server.ResetRecord();
    EXPECT_EQ(server.Events().Count(), 0u);
    EXPECT_EQ(info.RecordResetCounter(), resets + 1);
    EXPECT_EQ(server.AppendData(0, 'C', 50).Number(), 0u);
}

TEST(TestServer, PublishesWhatTheServerPublishes)
{
    TestServer server;
    LogInfo& info = server.Info();
    // The counter is read before publishing because HasNewSync compares it with the current one.
    // Read afterwards, it would show nothing new.
    std::uint32_t sync = info.SyncCounter();
    server.PublishGotoRegion(12345);
    EXPECT_TRUE(info.HasNewSync(sync));
    LogEvent first, second;
    info.GetSyncEvents(first, second);
    // A region made from a single time has the same event at both ends.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.Timestamp(), 12345u);
    EXPECT_EQ(first.Type(), qvx::common::EventLineState);
    EXPECT_EQ(first.ValidState(), 0) << "only a time";

    server.PublishGoto(-7);
    EXPECT_EQ(info.GetGotoTime(), -7);
    const std::uint32_t commands = info.CommandCounter();
    server.SendCommand(4);
    EXPECT_EQ(info.GetCommand(), 4);
    EXPECT_EQ(info.CommandCounter(), commands + 1);
}

TEST(TestServer, SplitsItsInputAtEveryNulAndRemovesItsObjects)
{
    wxString name;
    std::string path;
    {
        TestServer server;
        // The name and path are copied out because the server is gone when the checks after this
        // block run.
        name = qvx::ipc::InfoBlockName(server.Pid());
        path = server.RecordPath();
        const int fd = ConnectToLoopback(server.Port(), server.Token());
        ASSERT_GE(fd, 0);
        // Two messages in one write, a third split over two writes.
        const std::string bytes = std::string("|01|00000010|qvx_check| -s1|") + '\0' + "|02|00000010|qvx_check||" +
            '\0' + "|14|00000010|qvx_check|Led";
        // The NUL bytes were added as single chars, since a string made from a literal stops at
        // the first NUL. size() counts them, so they are sent too.
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Numbers in a message are hexadecimal: 00000010 is 0x10, and code 14 is the 20 awaited
        // below. Waiting here also ensures the server has read past the second NUL before the rest
        // of the third message is sent.
        ASSERT_TRUE(server.WaitForMessage(WithCode(2, 0x10)));
        const std::string rest = std::string("tester|") + '\0';
        ASSERT_EQ(write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        qvx::testing::ReceivedMessage help;
        ASSERT_TRUE(server.WaitForMessage(WithCode(20), std::chrono::seconds(20), &help));
        EXPECT_EQ(help.message.GetArguments(), "Ledtester");
        EXPECT_EQ(server.Messages().size(), 3u);
        close(fd);
        ASSERT_TRUE(server.WaitForClosedConnections(1));
    }
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + name.utf8_string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TestServer, WithoutAControlServerThePortIsZero)
{
    TestServerOptions options;
    // Without a listener the info block is still there, and its port reads 0.
    options.listen = false;
    TestServer server(options);
    EXPECT_EQ(server.Port(), 0);
    EXPECT_EQ(server.Info().SocketPort(), 0);
}
