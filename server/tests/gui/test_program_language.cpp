// The German texts of the real programs of a build tree: the server and a
// view started with -l 2 find the catalogue in the tree's "locale" folder
// (an install finds it in share/qvx/locale the same way), -l 1 stays English.
#include "server/tests/gui/ServerProcess.h"
#include "viewer/frame/testing/TestServer.h"
#include "viewer/frame/testing/ViewerProcess.h"
#include "viewer/frame/testing/ViewerWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

using qvx::server::testing::ScreenshotPath;
using qvx::server::testing::ServerProcess;
using qvx::server::testing::WaitForEnd;
using qvx::testing::TestServer;
using qvx::testing::ViewerProcess;

namespace {

// Starts the real server and view programs and tells their language from the titles of their
// windows. The server and a view are first tried separately, each with -l 2 and -l 1; then a
// server starts a view from a project, and the view's arguments and title show whether the
// language was handed on. Each case sets LANG itself, so the tester's own system language doesn't
// decide the result. Servers, and the view a server started, are ended with SIGTERM and waited for
// by process id.
struct Case {
    const char* language;
    const char* title; // a text of the window's title in that language
};

// The English row is the counter-check: it shows that the German title comes from the option and
// not from a title that is the same in both languages.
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
        // LANG=C offers no German, so a German title can come from -l alone.
        server.sandbox.SetEnv("LANG", "C");
        server.Start({"-l", c.language, "-o", "QVX-RS232", "--ignore-unsaved-data", "--exit-without-saving"});
        ASSERT_TRUE(server.WaitForWindow());
        const std::string title = qvx::testing::WindowName(server.window);
        EXPECT_NE(title.find(c.title), std::string::npos) << title;
        qvx::testing::CaptureWindow(server.window, ScreenshotPath(std::string("language-") + c.language));
        kill(server.Pid(), SIGTERM);
        // Waits for the end, so the next round doesn't start beside a server that is still
        // closing.
        EXPECT_TRUE(WaitForEnd(server.Pid()));
    }
}

TEST(ProgramLanguage, AViewShowsGermanTextsForLanguageTwo)
{
    // The titles differ in just a hyphen and capitals, so the comparison has to be exact.
    const Case cases[] = {{"2", "LED-Tester"}, {"1", "Led Tester"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("-l ") + c.language);
        TestServer server;
        ViewerProcess view(server, "qvx_check", {"-l", c.language}, {{"LANG", "C"}});
        // The wait itself is the check: a view in the wrong language has a window, but none with
        // this title, and the wait fails.
        ASSERT_TRUE(view.WaitForWindow(c.title)) << "no window titled " << c.title;
        qvx::testing::CaptureWindow(view.window, ScreenshotPath(std::string("language-qvx_check-") + c.language));
    }
}

// The server speaks the system's German as the views do, and a server given
// -l passes it to what it starts, so that every window speaks one language.
TEST(ProgramLanguage, TheServerFollowsTheSystemAndItsViewsFollowTheServer)
{
    struct Start {
        std::vector<std::string> language; // the server's -l
        const char* lang; // LANG
        const char* serverTitle;
        const char* viewTitle;
        // Written as one argument, "-l2", although the server is given "-l" and "2" as two.
        const char* viewLanguage; // what the view is started with ("": no -l)
    };
    // The first row leaves the choice to the system. The other two set -l against LANG, German
    // over C and English over German, so the option must win both ways.
    const Start starts[] = {
        {{}, "de_DE.UTF-8", "Neue Aufzeichnung", "LED-Tester", ""},
        {{"-l", "2"}, "C", "Neue Aufzeichnung", "LED-Tester", "-l2"},
        {{"-l", "1"}, "de_DE.UTF-8", "New Record", "Led Tester", "-l1"},
    };
    for (const Start& s : starts) {
        // language[1] is read only when the list is not empty; the first row has no arguments at
        // all.
        SCOPED_TRACE(std::string("LANG=") + s.lang + (s.language.empty() ? "" : " -l " + s.language[1]));
        ServerProcess server;
        server.sandbox.SetEnv("LANG", s.lang);
        // LC_ALL and LC_MESSAGES outrank LANG, so a value taken over from the tester's environment
        // would override the one set above.
        server.sandbox.UnsetEnv("LC_ALL");
        server.sandbox.UnsetEnv("LC_MESSAGES");
        // A project that lists one view as open; the server starts that view when it loads the
        // project, which is the start under test.
        const std::string project =
            server.sandbox.WriteFile("leds.qvxprj", "OpenViews\n{\n    qvx_check:1\n    {\n        args \"\"\n    }\n}\n");
        std::vector<std::string> arguments = s.language;
        for (const char* a : {"-o", "QVX-RS232", "--ignore-unsaved-data", "--exit-without-saving"})
            arguments.push_back(a);
        arguments.push_back(project);
        server.Start(arguments);
        ASSERT_TRUE(server.WaitForWindow());
        const std::string title = qvx::testing::WindowName(server.window);
        EXPECT_NE(title.find(s.serverTitle), std::string::npos) << title;
        // For a server with process id 4711 this is "-x4711".
        const std::string attach = "-x" + std::to_string(server.Pid());
        std::vector<std::string> viewArguments;
        const pid_t view = qvx::server::testing::WaitForProcess([&](pid_t, const std::vector<std::string>& a) {
            // The program's name alone could match a view of some other server on the same
            // machine; the -x argument ties it to this one. Only the file name is compared, as
            // a[0] may hold a path.
            if (std::filesystem::path(a[0]).filename() != "qvx_check" || std::find(a.begin(), a.end(), attach) == a.end())
                return false;
            // Kept while the process is being looked at, for the language checks below.
            viewArguments = a;
            return true;
        });
        ASSERT_NE(view, -1) << "the project's LED tester did not start";
        // A match on the prefix finds both "-l" on its own and "-l2" in one piece.
        const bool hasLanguage = std::any_of(viewArguments.begin(), viewArguments.end(),
                                             [](const std::string& a) { return a.rfind("-l", 0) == 0; });
        if (*s.viewLanguage == '\0')
            EXPECT_FALSE(hasLanguage) << "a server without -l leaves the language to the system";
        else
            EXPECT_NE(std::find(viewArguments.begin(), viewArguments.end(), s.viewLanguage), viewArguments.end());
        const std::string window = qvx::testing::WaitForWindowOf(view, s.viewTitle);
        EXPECT_FALSE(window.empty()) << "no LED tester titled " << s.viewTitle;
        // The + 1 skips the dash: LANG "C" with "-l2" gives the picture language-follows-C-l2.
        if (!window.empty())
            qvx::testing::CaptureWindow(window, ScreenshotPath(std::string("language-follows-") + s.lang + "-" +
                                                               (*s.viewLanguage ? s.viewLanguage + 1 : "system")));
        qvx::testing::CaptureWindow(server.window,
                                    ScreenshotPath(std::string("language-server-") + s.lang +
                                                   (s.language.empty() ? "" : "-l" + s.language[1])));
        kill(server.Pid(), SIGTERM);
        EXPECT_TRUE(WaitForEnd(server.Pid()));
        // The test didn't start the view itself, so it ends it by the process id found above.
        kill(view, SIGTERM);
        EXPECT_TRUE(WaitForEnd(view));
    }
}
