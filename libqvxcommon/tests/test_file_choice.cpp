/*
 * Checks how a name picked in a file chooser becomes the path that is used. For saving, the
 * extension is forced first, and the folder test, the write test and the question about
 * overwriting then apply to the resulting path. For opening, the name stays as it is and only has
 * to be usable. Accepted choices set a remembered folder that belongs to the whole process and
 * gives later choosers, of either mode, their starting place.
 */
#include "libqvxcommon/files/FileChoice.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qvx::common::ExtensionRule;
using qvx::common::FileChoice;
using qvx::common::SaveChoice;
using qvx::testsupport::TempFolder;

namespace {

// The extension is passed without its dot; the forced paths get ".qvxlog".
FileChoice SaveRecord(ExtensionRule rule)
{
    return FileChoice(FileChoice::Mode::Save, "qvxlog", rule);
}

// Runs the check as an ordinary user when the tests run as root (root may
// write anywhere); true when `check` held there.
bool AsOrdinaryUser(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is no longer root, the process may not change its
        // group any more.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit ends the child without running the exit handlers or flushing the output buffers it
        // copied from the test program. Only the exit status reaches the parent, so what the check
        // writes into captured variables is lost there.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a child killed by a signal and the status 2 of a failed id change all count
    // as "did not hold".
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The remembered folder is static, so it is forgotten on both sides of a test; otherwise the
// result would depend on which test ran before.
struct FileChoiceTest : ::testing::Test {
    TempFolder folder;
    void SetUp() override { FileChoice::ForgetFolder(); }
    void TearDown() override { FileChoice::ForgetFolder(); }
};

} // namespace

TEST(FileChoiceExtension, IsForcedByEachRuleComparedCaseSensitively)
{
    // Only a dot inside the last path component, and not at its start, begins an extension:
    // "/d.x/trace" and "/d/.hidden" have none, so both rules simply add one. A trailing dot is not
    // doubled. QVXLOG in upper case counts as a foreign extension, which Append keeps and extends.
    struct Case {
        std::string chosen;
        std::string replaced;
        std::string appended;
    };
    const Case cases[] = {
        {"/d/trace.txt", "/d/trace.qvxlog", "/d/trace.txt.qvxlog"},
        {"/d/Trace.QVXLOG", "/d/Trace.qvxlog", "/d/Trace.QVXLOG.qvxlog"},
        {"/d/trace", "/d/trace.qvxlog", "/d/trace.qvxlog"},
        {"/d/trace.", "/d/trace.qvxlog", "/d/trace.qvxlog"},
        {"/d/trace.qvxlog", "/d/trace.qvxlog", "/d/trace.qvxlog"},
        {"/d.x/trace", "/d.x/trace.qvxlog", "/d.x/trace.qvxlog"},
        {"/d/.hidden", "/d/.hidden.qvxlog", "/d/.hidden.qvxlog"},
        {"trace.txt", "trace.qvxlog", "trace.txt.qvxlog"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveRecord(ExtensionRule::Replace).ForcedPath(c.chosen), c.replaced) << c.chosen;
        EXPECT_EQ(SaveRecord(ExtensionRule::Append).ForcedPath(c.chosen), c.appended) << c.chosen;
    }
    EXPECT_EQ(FileChoice(FileChoice::Mode::Open, "qvxprj").ForcedPath("/d/a.txt"), "/d/a.txt")
        << "opening never changes the chosen name";
}

TEST_F(FileChoiceTest, AsksOnceAboutTheFileThatWillBeWrittenNotTheNameAsTyped)
{
    // The user types "trace.txt"; "trace.txt" exists and must not be the one asked about.
    const std::string typed = folder.Write("trace.txt", "keep me");
    const std::string target = folder.File("trace.qvxlog");
    std::vector<std::string> asked;
    // Builds a question with a fixed answer that logs the path it was asked about. The log is
    // shared by the decisions below and never emptied, so its size is the running number of
    // questions.
    auto ask = [&](bool answer) {
        return [&asked, answer](const std::string& path) {
            asked.push_back(path);
            return answer;
        };
    };

    // The answer would be no, so a save here proves that the question was not put, though the
    // typed name itself exists.
    SaveChoice choice = SaveRecord(ExtensionRule::Replace).DecideSave(typed, ask(false));
    EXPECT_TRUE(choice.IsSave()) << "no file of the forced name exists yet";
    EXPECT_EQ(choice.path, target);
    EXPECT_TRUE(asked.empty());

    qvx::testsupport::WriteFile(target, "old record");
    choice = SaveRecord(ExtensionRule::Replace).DecideSave(typed, ask(false));
    EXPECT_EQ(choice.outcome, SaveChoice::Outcome::Cancelled);
    ASSERT_EQ(asked, std::vector<std::string>{target});

    choice = SaveRecord(ExtensionRule::Replace).DecideSave(typed, ask(true));
    EXPECT_TRUE(choice.IsSave());
    EXPECT_EQ(asked.size(), 2u) << "one question per decision";
    EXPECT_EQ(FileChoice::RememberedFolder(), folder.Path());

    // An empty name means that nothing was chosen. The answer is yes, so the cancelling cannot
    // come from the question.
    EXPECT_EQ(SaveRecord(ExtensionRule::Replace).DecideSave("", ask(true)).outcome, SaveChoice::Outcome::Cancelled);
}

TEST_F(FileChoiceTest, RefusesFoldersAndUnwritablePlacesWithTheReason)
{
    std::filesystem::create_directory(folder.File("sub.qvxlog"));
    // Append turns "sub" into "sub.qvxlog", which is the folder just made. The refusal comes
    // before any question, so no callback is needed.
    SaveChoice choice = SaveRecord(ExtensionRule::Append).DecideSave(folder.File("sub"), nullptr);
    EXPECT_EQ(choice.outcome, SaveChoice::Outcome::Refused);
    EXPECT_NE(choice.reason.find("is a folder"), std::string::npos) << choice.reason;

    choice = SaveRecord(ExtensionRule::Append).DecideSave(folder.File("missing/x"), nullptr);
    EXPECT_EQ(choice.outcome, SaveChoice::Outcome::Refused);
    EXPECT_NE(choice.reason.find("missing"), std::string::npos) << choice.reason;

    const std::string readOnly = folder.File("ro");
    std::filesystem::create_directory(readOnly);
    // The check may run under user id 65534, which has to pass through the temporary folder to
    // reach the one inside it.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    qvx::testsupport::WriteFile(readOnly + "/in.qvxprj", "project");
    EXPECT_TRUE(AsOrdinaryUser([&] {
        const FileChoice save = SaveRecord(ExtensionRule::Replace);
        const FileChoice open(FileChoice::Mode::Open, "qvxprj");
        std::string reason;
        return !save.IsUsable(readOnly + "/new.qvxlog", &reason) && reason.find("cannot write") != std::string::npos &&
            open.IsUsable(readOnly + "/in.qvxprj") && !open.IsUsable(readOnly + "/none.qvxprj");
    })) << "a read-only folder serves an open kind and refuses a save kind";
}

TEST_F(FileChoiceTest, NextChooserStartsInTheRememberedFolderWhileItIsUsable)
{
    const FileChoice open(FileChoice::Mode::Open, "qvxprj");
    EXPECT_EQ(open.StartFolder("/desktop"), "/desktop") << "the first chooser starts at the fallback";

    const std::string records = folder.File("records");
    std::filesystem::create_directory(records);
    // No "a.qvxlog" exists there, so there is nothing to ask and a null callback will do. Deciding
    // is enough to move the remembered folder.
    ASSERT_TRUE(SaveRecord(ExtensionRule::Replace).DecideSave(records + "/a", nullptr).IsSave());
    EXPECT_EQ(open.StartFolder("/desktop"), records) << "a record saved there moves the project chooser too";

    const std::string project = folder.Write("p.qvxprj", "x");
    EXPECT_EQ(open.DecideOpen(project), project);
    EXPECT_EQ(FileChoice::RememberedFolder(), folder.Path());
    // A file that cannot be opened gives an empty path, the caller's only sign of the refusal.
    EXPECT_EQ(open.DecideOpen(folder.File("none.qvxprj")), "");
    EXPECT_EQ(FileChoice::RememberedFolder(), folder.Path()) << "a choice that cannot be used is not remembered";

    // The folder is remembered while it exists and removed afterwards, so StartFolder has to look
    // at the disk when it is asked.
    FileChoice::RememberFolderOf(records + "/a.qvxlog");
    std::filesystem::remove_all(records);
    EXPECT_EQ(open.StartFolder("/desktop"), "/desktop") << "a folder that went is ignored";
}
