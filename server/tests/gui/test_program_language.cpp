// The German texts of the real programs of a build tree: the server and a
// view started with -l 2 find the catalogue in the tree's "locale" folder
// (an install finds it in share/qvx/locale the same way), -l 1 stays English.
#include "server/tests/gui/ServerProcess.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::ServerProcess;
using qvx::server::testing::WaitForEnd;
using qvx::testing::TestServer;
using qvx::testing::ViewerProcess;

namespace {

struct Case {
    const char* language;
    const char* title; // a text of the window's title in that language
};

const Case kCases[] = {
    {"2", "Neue Aufzeichnung"},
    {"1", "New Record"},
};

} // namespace

TEST(ProgramLanguage, TheServerShowsGermanTextsForLanguageTwo)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("-l ") + c.language);
        ServerProcess server;
        server.sandbox.SetEnv("LANG", "C");
        server.Start({"-l", c.language, "-o", "QVX-RS232", "--ignore-unsaved-data", "--exit-without-saving"});
        ASSERT_TRUE(server.WaitForWindow());
        const std::string title = qvx::testing::WindowName(server.window);
        EXPECT_NE(title.find(c.title), std::string::npos) << title;
        qvx::testing::CaptureWindow(server.window, ScreenshotPath(std::string("language-") + c.language));
        kill(server.Pid(), SIGTERM);
        EXPECT_TRUE(WaitForEnd(server.Pid()));
    }
}

TEST(ProgramLanguage, AViewShowsGermanTextsForLanguageTwo)
{
    const Case cases[] = {{"2", "LED-Tester"}, {"1", "Led Tester"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("-l ") + c.language);
        TestServer server;
        ViewerProcess view(server, "qvx_check", {"-l", c.language}, {{"LANG", "C"}});
        ASSERT_TRUE(view.WaitForWindow(c.title)) << "no window titled " << c.title;
        qvx::testing::CaptureWindow(view.window, ScreenshotPath(std::string("language-qvx_check-") + c.language));
    }
}
