/*
 * Checks how a SettingsDocument turns stored keys into command lines for the programs it starts.
 * Most tests share a fixture with a fixed folder, a fixed process id text and a launcher that only
 * records, so whole argument lists can be compared with literals. A test puts keys into the
 * document or loads a text into its store, calls ReopenViews, LaunchView or one of the command
 * builders, and looks at the result. Reopened views arrive in the queued list, directly launched
 * ones in the started list. ReopenViews empties the OpenViews section, so keys must be stored
 * again before a later call can find any.
 */
#include "server/settings/SettingsDocument.h"
#include "server/settings/SettingsTrace.h"

#include "libqvxcommon/testing/TraceCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using qvx::app::LaunchRequest;
using qvx::app::SettingsDocument;
using Argv = std::vector<std::string>;

using qvx::testsupport::TraceCapture;

namespace {

// Stands in for the main window: records what it was asked to start.
class RecordingLauncher : public qvx::app::ViewLauncher {
public:
    bool StartView(const LaunchRequest& request) override
    {
        // Recorded before the result is given, so an attempt that reports failure still shows up
        // in the list.
        started.push_back(request.argv);
        return startSucceeds;
    }
    // There is no result to hand back, so the number ReopenViews returns counts requests passed
    // on, not programs that came up.
    void QueueView(const LaunchRequest& request) override { queued.push_back(request.argv); }

    std::vector<Argv> started;
    std::vector<Argv> queued;
    bool startSucceeds = true;
};

// GoogleTest builds a new fixture for each test, so stored keys, recorded requests and a cleared
// startSucceeds do not carry over.
struct DocumentFixture : ::testing::Test {
    DocumentFixture() : document(&launcher, 0, "/opt/qvx/bin") { document.SetProcessIdText("4711"); }

    // Must stay declared before the document: members are built in this order and destroyed in
    // reverse, so the pointer given to the document stays valid for its whole life.
    RecordingLauncher launcher;
    SettingsDocument document;
};

} // namespace

TEST_F(DocumentFixture, ReopenViewsQueuesEveryStoredViewInOrder)
{
    document.PutString("OpenViews.qvx_log:100.args", " -g 800x600+0+0");
    document.PutString("OpenViews.qvx_dump:200.args", "");
    document.PutString("OpenViews.qvx_signal", ""); // no args key at all
    // A default for the same program as the first entry. It must not be mixed in: a reopened view
    // gets its own stored arguments, so -z is missing below and the key is still there afterwards.
    document.PutString("ViewDefaults.qvx_log.args", " -z");

    EXPECT_EQ(document.ReopenViews(), 3);
    EXPECT_EQ(launcher.queued,
              (std::vector<Argv>{{"/opt/qvx/bin/qvx_log", "-x4711", "-g", "800x600+0+0"},
                                 {"/opt/qvx/bin/qvx_dump", "-x4711"},
                                 {"/opt/qvx/bin/qvx_signal", "-x4711"}}));
    EXPECT_TRUE(launcher.started.empty());
    // The call uses up the section, which is why the second call returns 0 instead of opening the
    // same three views again.
    EXPECT_EQ(document.Store().FirstChild("OpenViews"), "");
    EXPECT_EQ(document.GetString("ViewDefaults.qvx_log.args"), " -z");
    EXPECT_EQ(document.ReopenViews(), 0);
}

TEST_F(DocumentFixture, AProjectStartsAtMostTheBoundOfViewsHoweverManyItLists)
{
    TraceCapture trace(qvx::app::SetSettingsTraceSink);
    std::string text = "OpenViews\n{\n";
    // Must stay above kMaxReopenedViews, or the bound is not reached and nothing is traced.
    const int listed = 20000;
    for (int i = 0; i < listed; ++i)
        text += "    qvx_log:" + std::to_string(i) + " { args \"\" }\n";
    text += "}\n";
    ASSERT_TRUE(document.Store().LoadFromText(text));
    // Shows that loading keeps all the entries, so the bound is applied by ReopenViews and not by
    // the parser.
    ASSERT_EQ(document.Store().Children("OpenViews").size(), static_cast<std::size_t>(listed));

    EXPECT_EQ(document.ReopenViews(), static_cast<int>(SettingsDocument::kMaxReopenedViews));
    EXPECT_EQ(launcher.queued.size(), SettingsDocument::kMaxReopenedViews);
    EXPECT_NE(trace.Text().find("Views not started"), std::string::npos) << trace.Text();
    // Entries beyond the bound are dropped as well; otherwise a second call would start the next
    // batch.
    EXPECT_TRUE(document.Store().Children("OpenViews").empty());
}

TEST_F(DocumentFixture, OnlyTheToolChainsViewsStart)
{
    TraceCapture trace(qvx::app::SetSettingsTraceSink);
    // Written by hand: child names may hold dots and slashes here.
    ASSERT_TRUE(document.Store().LoadFromText("OpenViews\n{\n"
                                              "    qvx_log:1 { args \"\" }\n"
                                              "    xterm:2 { args \" -e rm\" }\n"
                                              "    qvx_editor:3 { args \"\" }\n"
                                              "    \"../../bin/sh:4\" { args \"\" }\n"
                                              "    /bin/qvx_log:5 { args \"\" }\n"
                                              "    qvx_serv:6 { args \"\" }\n"
                                              "}\n"));

    EXPECT_EQ(document.ReopenViews(), 1);
    ASSERT_EQ(launcher.queued.size(), 1u);
    // The part after the colon only tells entries apart: qvx_log:1 becomes /opt/qvx/bin/qvx_log.
    EXPECT_EQ(launcher.queued[0][0], "/opt/qvx/bin/qvx_log");
    for (const char* name : {"xterm", "qvx_editor", "../../bin/sh", "/bin/qvx_log", "qvx_serv"})
        EXPECT_NE(trace.Text().find(std::string("\"") + name + "\""), std::string::npos) << name;
    // The refused entries go too: the document no longer lists them.
    EXPECT_EQ(document.Store().FirstChild("OpenViews"), "");

    // LaunchView refuses by name before the launcher is asked. The editor is not a view either;
    // its command comes from BuildEditorCommand.
    EXPECT_FALSE(document.LaunchView("qvx_editor"));
    EXPECT_FALSE(document.LaunchView("sh"));
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(DocumentFixture, LaunchViewStartsWithTheStoredDefaults)
{
    for (const auto& name : SettingsDocument::ViewPrograms())
        EXPECT_TRUE(document.LaunchView(name)) << name;
    // The count and the index below follow ViewPrograms: a program added there changes the 6, and
    // one inserted ahead of qvx_signal moves it from position 4.
    ASSERT_EQ(launcher.started.size(), 6u);
    EXPECT_EQ(launcher.started[4], (Argv{"/opt/qvx/bin/qvx_signal", "-x4711"}));

    // Runs of blanks and blanks at either end must not produce empty arguments: this text gives
    // exactly four.
    document.PutString("ViewDefaults.qvx_log.args", "  -f Mono%2010  -s   1 ");
    EXPECT_TRUE(document.LaunchView("qvx_log"));
    // Blanks separate arguments; an encoded blank stays for the view to decode.
    EXPECT_EQ(launcher.started.back(), (Argv{"/opt/qvx/bin/qvx_log", "-x4711", "-f", "Mono%2010", "-s", "1"}));

    launcher.startSucceeds = false;
    EXPECT_FALSE(document.LaunchView("qvx_dump"));
}

TEST(SettingsDocument, ViewsStartFromTheProgramFolder)
{
    const auto programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    // The working folder belongs to the whole process, so it is put back for the tests that run
    // later.
    const auto workFolder = std::filesystem::current_path();
    // Started from elsewhere: the working folder must not matter.
    std::filesystem::current_path("/");
    RecordingLauncher launcher;
    // Without a folder argument the document finds its folder and process id itself, here while
    // the working folder is the root.
    SettingsDocument document(&launcher);
    std::filesystem::current_path(workFolder);

    EXPECT_EQ(document.Folder(), programFolder);
    EXPECT_EQ(document.ProcessIdText(), std::to_string(::getpid()));
    EXPECT_EQ(SettingsDocument::GetExeSuffix(), "");
    EXPECT_TRUE(document.LaunchView("qvx_check"));
    EXPECT_EQ(launcher.started.at(0), (Argv{programFolder + "qvx_check", "-x" + std::to_string(::getpid())}));
}

TEST_F(DocumentFixture, ListChildrenWritesOneLinePerChild)
{
    document.PutString("OpenViews.qvx_log:4711.args", "");
    document.PutString("OpenViews.qvx_dump:12.args", "");
    std::ostringstream out;
    EXPECT_TRUE(document.ListChildren("OpenViews", out));
    EXPECT_EQ(out.str(), "OpenViews.qvx_log:4711\nOpenViews.qvx_dump:12\n");
    std::ostringstream none;
    // A missing section counts as success and writes nothing.
    EXPECT_TRUE(document.ListChildren("Missing", none));
    EXPECT_EQ(none.str(), "");
}

TEST_F(DocumentFixture, EditorCommandKeepsThePathWhole)
{
    EXPECT_EQ(document.BuildEditorCommand(""), (Argv{"/opt/qvx/bin/qvx_editor", "-x4711"}));
    document.PutString("ViewDefaults.qvx_editor.args", " -f Courier%20New -s 12");
    // Stored defaults are split at blanks, but the path is added last as one argument, so its
    // blank and quotes survive. Unlike in a view command, the defaults stand before the process
    // id.
    EXPECT_EQ(document.BuildEditorCommand("/home/u/my scripts/a \"b\".lua"),
              (Argv{"/opt/qvx/bin/qvx_editor", "-f", "Courier%20New", "-s", "12", "-x4711",
                    "/home/u/my scripts/a \"b\".lua"}));
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(DocumentFixture, TheServersLanguageOptionReachesEveryProgramItStarts)
{
    struct Case {
        int language;
        std::string stored;
        Argv view;
    };
    // A non-zero language replaces a stored -l option and goes to the end. With language 2, " -l 1
    // -s1" loses both -l and the separate 1, keeps -s1 and gains -l2. Language 0 leaves the stored
    // arguments alone.
    const std::vector<Case> cases = {
        {0, " -s1 -l1", {"/opt/qvx/bin/qvx_log", "-x4711", "-s1", "-l1"}},
        {1, " -s1", {"/opt/qvx/bin/qvx_log", "-x4711", "-s1", "-l1"}},
        {2, " -s1", {"/opt/qvx/bin/qvx_log", "-x4711", "-s1", "-l2"}},
        {2, " -l1 -s1", {"/opt/qvx/bin/qvx_log", "-x4711", "-s1", "-l2"}},
        {2, " -l 1 -s1", {"/opt/qvx/bin/qvx_log", "-x4711", "-s1", "-l2"}},
        {1, " -l2 -g 700x400+10+10", {"/opt/qvx/bin/qvx_log", "-x4711", "-g", "700x400+10+10", "-l1"}},
    };
    for (const Case& c : cases) {
        document.SetLanguageOption(c.language);
        EXPECT_EQ(document.BuildViewCommand("qvx_log", c.stored), c.view) << c.language << c.stored;
    }
    document.SetLanguageOption(2);
    document.PutString("ViewDefaults.qvx_editor.args", " -l1");
    // The language option has to come before the path, which stays last.
    EXPECT_EQ(document.BuildEditorCommand("/w/a b.lua"),
              (Argv{"/opt/qvx/bin/qvx_editor", "-x4711", "-l2", "/w/a b.lua"}));
    document.PutString("OpenViews.qvx_check:7.args", "");
    ASSERT_EQ(document.ReopenViews(), 1);
    EXPECT_EQ(launcher.queued.back(), (Argv{"/opt/qvx/bin/qvx_check", "-x4711", "-l2"}));
}
