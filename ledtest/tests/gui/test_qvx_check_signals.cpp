// qvx_check, the smallest viewer, ended by a stop signal (a session that ends,
// a server restart): it reports its settings on the way out as a close by the
// system does, so that the server reopens it with its last settings.
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace qvx::testing;

namespace {

using qvx::app::kViewClosed;
using qvx::app::kViewOpened;

} // namespace

TEST(QvxCheckSignals, AStopSignalReportsTheViewsLastSettingsAndEndsIt)
{
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        ViewerProcess view(server, "qvx_check", {"-g", "220x300+40+40"});
        ASSERT_TRUE(view.WaitForWindow("Led Tester"));
        ASSERT_TRUE(server.WaitForMessage(WithCode(kViewOpened, view.Pid())));
        const std::size_t reports = server.Messages(WithCode(kViewOpened, view.Pid())).size();

        ASSERT_EQ(kill(view.Pid(), c.signal), 0);
        EXPECT_EQ(view.process->Wait(std::chrono::seconds(30)), 0) << "the view ends as after a close";
        const auto after = server.Messages(WithCode(kViewOpened, view.Pid()));
        ASSERT_EQ(after.size(), reports + 1) << "one report on the way out";
        EXPECT_NE(after.back().message.GetArguments().find("-g"), std::string::npos)
            << "with the view's settings: " << after.back().text;
        EXPECT_TRUE(server.Messages(WithCode(kViewClosed, view.Pid())).empty())
            << "not closed by its user: the server starts it again";
    }
}
