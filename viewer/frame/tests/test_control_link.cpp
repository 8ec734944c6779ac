#include "viewer/frame/core/ControlLink.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace qvx::app;
using qvx::testing::ReceivedMessage;
using qvx::testing::TestServer;
using qvx::testing::WithCode;

TEST(ControlLink, EachMessageArrivesWithItsNul)
{
    TestServer server;
    ASSERT_GE(server.Port(), 50000);
    ASSERT_LE(server.Port(), 50099);
    ControlLink link;
    ASSERT_TRUE(link.Connect(server.Port(), server.Token()));
    const std::string first = ViewMessageText(kViewOpened, 6699, "qvx_dump", " -g900x600+0+120");
    EXPECT_EQ(first, "|01|00001A2B|qvx_dump| -g900x600+0+120|");
    EXPECT_EQ(link.Send(first), first.size() + 1);
    EXPECT_EQ(link.Send(ViewMessageText(kAddRegion, 6699, "qvx_dump", RegionArguments(-5, 9000000000))),
              std::string("|1F|00001A2B|qvx_dump|-5,9000000000|").size() + 1);
    ReceivedMessage region;
    ASSERT_TRUE(server.WaitForMessage(WithCode(kAddRegion), std::chrono::seconds(20), &region));
    const auto all = server.Messages();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, first);
    EXPECT_EQ(all[0].message.GetArguments(), " -g900x600+0+120");
    EXPECT_EQ(region.message.GetArguments(), "-5,9000000000");
}

TEST(ControlLink, NoControlServerIsNoLinkAndNoError)
{
    ControlLink link;
    EXPECT_FALSE(link.Connect(0, 1));
    EXPECT_FALSE(link.Connect(70000, 1));
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.Send("|01|00000001|qvx_check||"), 0u);
    // A port with no listener refuses at once. The port stays bound (without
    // listening) while the link tries it, so no test running beside this one
    // can take it in between.
    const int bound = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(bound, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
    EXPECT_FALSE(link.Connect(ntohs(address.sin_port), 1));
    close(bound);
}

TEST(ControlLink, AServerThatGoesAwayOnlyMakesSendsFail)
{
    TestServer server;
    ControlLink link;
    ASSERT_TRUE(link.Connect(server.Port(), server.Token()));
    ASSERT_TRUE(server.WaitForConnections(1));
    server.CloseControlServer();
    // The first sends may still land in the socket; then the closed peer
    // answers, and a send must return 0 rather than raise SIGPIPE.
    std::size_t sent = 1;
    for (int i = 0; i < 1000 && sent != 0; ++i) {
        sent = link.Send("|01|00000001|qvx_check| -s1|");
        if (sent != 0)
            usleep(1000);
    }
    EXPECT_EQ(sent, 0u);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.Send("|02|00000001|qvx_check||"), 0u);
}

TEST(ControlLink, AServerThatStopsReadingNeverHoldsTheViewAndTheStreamStaysInFrame)
{
    TestServer server;
    ControlLink link;
    ASSERT_TRUE(link.Connect(server.Port(), server.Token()));
    ASSERT_TRUE(server.WaitForConnections(1));
    server.PauseReading(true);
    link.SetSendTimeout(100);
    // Large messages until the socket buffers are full: the send that times
    // out half-way closes the link; none blocks for good.
    const std::string big = "|01|00000001|qvx_check| " + std::string(60000, 'g') + "|";
    int sent = 0;
    while (link.IsConnected() && sent < 10000) {
        if (link.Send(big) == 0)
            break;
        ++sent;
    }
    EXPECT_LT(sent, 10000) << "the buffers never filled";
    // The view's next message (its close, say) goes out once the server reads
    // again. Whatever the server reads is whole messages: none continues a
    // message that was cut off.
    server.PauseReading(false);
    const std::string small = "|02|00000001|qvx_check||";
    link.Send(small);
    link.Close();
    ASSERT_TRUE(server.WaitForClosedConnections(1));
    const auto messages = server.Messages();
    EXPECT_GE(messages.size(), static_cast<std::size_t>(sent));
    for (const auto& m : messages)
        EXPECT_TRUE(m.text == big || m.text == small) << m.text.substr(0, 40) << "... (" << m.text.size() << " bytes)";
}

TEST(ViewMessages, NamesRegionsAndFurtherWindows)
{
    struct NameCase {
        const char* app;
        const char* name;
    };
    const NameCase names[] = {{"qvx_dump", "qvx_dump"}, {"qvx_dump.bin", "qvx_dump"}, {"a.b.c", "a"}, {"", ""}};
    for (const auto& c : names)
        EXPECT_EQ(ProgramNameFrom(c.app), c.name);
    EXPECT_EQ(RegionArguments(-1000, -1), "-1000,-1");
    EXPECT_EQ(RegionArguments(9000, 5), "5,9000") << "a range selected upwards goes as start, end";
    EXPECT_EQ(NewWindowArguments(4711, " --font=Sans%20Bold%2010 -g900x600+0+120 -s2", " -l2"),
              (std::vector<std::string>{"-x4711", "--font=Sans%20Bold%2010", "-g900x600+0+120", "-s2", "-l2"}));
    EXPECT_EQ(NewWindowArguments(1, "", ""), (std::vector<std::string>{"-x1"}));
    EXPECT_EQ(ViewMessageText(kViewOpened, 1, "qvx|x", ""), "") << "a separator in a field: no message at all";
}
