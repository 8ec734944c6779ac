// The decisions of the server's file dialog: proposed names, forced
// extensions, the remembered folder and the access checks (as another user
// when the tests run as root, since root may read and write anything).
#include "server/core/FileDialogRules.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvx::server;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

namespace {

// Answers yes to the overwrite question. Used where no question is expected or where it must not
// decide the result.
bool Yes(const std::string&)
{
    return true;
}

TEST(FileDialogRules, SaveKindsForceTheirExtensionBeforeTheOverwriteQuestion)
{
    // The remembered folder outlives the single FileDialogRules objects, so one left by an earlier
    // test in the same process has to be dropped first.
    qvx::common::FileChoice::ForgetFolder();
    TempFolder folder("dialog");
    struct Case {
        FileKind kind;
        std::string chosen;
        std::string path;
    };
    const Case cases[] = {
        {FileKind::SaveRecord, "trace.txt", "trace.qvxlog"},
        {FileKind::SaveRecord, "Trace.QVXLOG", "Trace.qvxlog"},
        {FileKind::SaveRecord, "trace", "trace.qvxlog"},
        {FileKind::SaveProject, "setup.qvxlog", "setup.qvxprj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::vector<std::string> asked;
        // The file is put under the forced name, not the chosen one. With "trace.txt" only
        // "trace.qvxlog" exists, so a check made before the extension is forced would find nothing
        // and never ask.
        WriteFile(folder.File(c.path), "exists");
        const std::string path = FileDialogRules(c.kind).Decide(folder.File(c.chosen), [&asked](const std::string& p) {
            asked.push_back(p);
            return true;
        });
        EXPECT_EQ(path, folder.File(c.path));
        // Comparing the whole list checks two things at once: how often the question came and
        // which path it named.
        EXPECT_EQ(asked, std::vector<std::string>{folder.File(c.path)}) << "asked once, about the file written";
        std::filesystem::remove(folder.File(c.path));
    }
    // Keeping the existing file does nothing.
    WriteFile(folder.File("keep.qvxlog"), "x");
    // "keep" becomes "keep.qvxlog", which exists, and the answer no gives an empty path. An empty
    // path is also the result when access is denied, so callers have one sign for "no file".
    EXPECT_EQ(
        FileDialogRules(FileKind::SaveRecord).Decide(folder.File("keep"), [](const std::string&) { return false; }),
        "");
    // Open kinds keep the name as chosen.
    WriteFile(folder.File("p.txt"), "x");
    EXPECT_EQ(FileDialogRules(FileKind::OpenProject).Decide(folder.File("p.txt"), Yes), folder.File("p.txt"));

    EXPECT_EQ(FileDialogRules(FileKind::SaveProject).DefaultName(), "record.qvxprj");
    EXPECT_EQ(FileDialogRules(FileKind::SaveRecord).DefaultName(), "record.qvxlog");
    EXPECT_EQ(FileDialogRules(FileKind::OpenRecord).DefaultName(), "");
    EXPECT_EQ(FileDialogRules(FileKind::OpenExample).Wildcard(), "*.qvxprj");
    EXPECT_EQ(FileDialogRules(FileKind::OpenRecord).Wildcard(), "*.qvxlog");
}

TEST(FileDialogRules, TheNextDialogStartsWhereTheLastChoiceWasWhileThatFolderIsThere)
{
    qvx::common::FileChoice::ForgetFolder();
    TempFolder folder("start");
    const std::string desktop = folder.File("desktop");
    const std::string records = folder.File("records");
    std::filesystem::create_directories(desktop);
    std::filesystem::create_directories(records);
    EXPECT_EQ(FileDialogRules(FileKind::OpenProject).StartFolder(desktop, "/ex/"), desktop) << "first dialog";
    // Decide itself remembers the folder of the path it accepts; no other call does it here. The
    // memory is shared between kinds: a record saved in "records" moves the start of the next
    // project dialog.
    ASSERT_FALSE(FileDialogRules(FileKind::SaveRecord).Decide(records + "/r", Yes).empty());
    EXPECT_EQ(FileDialogRules(FileKind::OpenProject).StartFolder(desktop, "/ex/"), records);
    EXPECT_EQ(FileDialogRules(FileKind::OpenExample).StartFolder(desktop, "/ex/"), "/ex/") << "examples start there";
    // The remembered folder is looked up again at each StartFolder call, so once it is deleted the
    // desktop is used again.
    std::filesystem::remove_all(records);
    EXPECT_EQ(FileDialogRules(FileKind::OpenProject).StartFolder(desktop, "/ex/"), desktop);
}

// Runs the check as user "nobody" and gives its result.
bool DecidesAsOtherUser(FileKind kind, const std::string& chosen)
{
    // Root given up with setuid cannot be taken back, so only a child process changes its user.
    // The parent stays root for the next cases and for the clean-up.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, since after setuid the process may no longer change it. Exit code
        // 2 keeps a failed switch apart from the answers 0 (usable) and 1 (refused).
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(2);
        // _exit leaves without running exit handlers or flushing output buffers copied from the
        // parent, which would otherwise print twice.
        _exit(FileDialogRules(kind).Decide(chosen, Yes).empty() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed or could not switch its user fails the test here, and the result is
    // then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileDialogRules, OpenKindsNeedAReadableFileAndSaveKindsAWritableFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to check as another user";
    // The other user must be able to pass through the outer folder. Otherwise even the usable
    // cases would be refused, whatever the inner modes say.
    TempFolder folder("access");
    ::chmod(folder.Path().c_str(), 0755);
    const std::string readOnly = folder.File("ro");
    const std::string open = folder.File("open");
    std::filesystem::create_directories(readOnly);
    std::filesystem::create_directories(open);
    ::chmod(readOnly.c_str(), 0755);
    ::chmod(open.c_str(), 0777);
    // Root owns both files, so the other user gets the last digit of the mode: 0644 lets it read,
    // 0600 does not.
    WriteFile(readOnly + "/shared.qvxprj", "x");
    ::chmod((readOnly + "/shared.qvxprj").c_str(), 0644);
    WriteFile(readOnly + "/private.qvxlog", "x");
    ::chmod((readOnly + "/private.qvxlog").c_str(), 0600);
    struct Case {
        FileKind kind;
        std::string chosen;
        bool usable;
    };
    // Neither "new" file exists, so the save cases depend on the folder: 0755 gives others no
    // write permission, 0777 does.
    const Case cases[] = {
        {FileKind::OpenProject, readOnly + "/shared.qvxprj", true},
        {FileKind::OpenRecord, readOnly + "/private.qvxlog", false},
        {FileKind::OpenRecord, readOnly + "/missing.qvxlog", false},
        {FileKind::SaveRecord, readOnly + "/new", false},
        {FileKind::SaveProject, open + "/new", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(DecidesAsOtherUser(c.kind, c.chosen), c.usable);
    }
}

} // namespace
