/*
 * Checks the path helpers against real folders, environment variables and processes: the temporary
 * folder, the program search, path normalizing, free disk space, and the places of the program and
 * its data. Much of what they read belongs to the whole process, such as PATH, HOME and the
 * working folder, so the tests change it through scoped objects. The data folder depends on where
 * the executable lies, so it is checked by running a small helper program from two places.
 */
#include "libqvxcommon/files/FilePaths.h"

#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace qvx::common;
using namespace qvx::testsupport;
namespace fs = std::filesystem;

namespace {

// The working folder belongs to the whole process. The old one is read before the change and
// restored on leaving the scope, which also happens before the fixture's temporary folder goes
// away.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : saved(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(saved); }

private:
    fs::path saved;
};

class FilePathsTest : public ::testing::Test {
protected:
    fs::path MakeFile(const fs::path& path, bool executable)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        // The mode is set explicitly because a new file gets no execute bit from the stream; it is
        // the only difference between a program and a plain file here.
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    TempFolder temp;
    // Initialized from temp, so it has to stay declared after it.
    fs::path folder{temp.Path()};
};

wxString Text(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

} // namespace

TEST(GetTempFolder, TmpThenTempThenSlashTmp)
{
    struct Case {
        const char* tmp;
        const char* temp;
        const char* expected;
    };
    const Case cases[] = {
        {"/a", "/b", "/a"},
        {nullptr, "/b", "/b"},
        {"", "/b", "/b"},
        {nullptr, nullptr, "/tmp"},
    };
    // An empty TMP counts like a missing one, so the third case goes on to "/b" instead of giving
    // an empty folder.
    for (const Case& c : cases) {
        EnvironmentGuard tmp("TMP", c.tmp);
        EnvironmentGuard temp("TEMP", c.temp);
        EXPECT_EQ(GetTempFolder(), c.expected) << (c.tmp ? c.tmp : "-") << " " << (c.temp ? c.temp : "-");
    }
}

TEST_F(FilePathsTest, BareNamesAreFoundAlongPathOnlyAndNamesWithSlashInTheWorkingFolder)
{
    const fs::path bin = folder / "bin";
    const fs::path work = folder / "work";
    const fs::path onPath = MakeFile(bin / "qvxtool", true);
    MakeFile(bin / "plainfile", false);
    MakeFile(work / "qvxtool", true);
    MakeFile(work / "onlyhere", true);
    MakeFile(work / "sub" / "prog", true);
    fs::create_directories(bin / "adir");

    // To a shell an empty PATH entry means the working folder. Here it must not: otherwise
    // "onlyhere" would be found, and "qvxtool" would come from work before the search reached bin.
    EnvironmentGuard path("PATH", ("::relative:" + bin.string()).c_str());
    ScopedWorkingFolder cwd(work);
    struct Case {
        wxString name;
        wxString expected;
    };
    // A name with a slash is resolved against the working folder and has to exist there. An
    // absolute path comes back even if nothing is there, so a result that is not empty does not
    // prove that the program exists.
    const Case cases[] = {
        {"qvxtool", Text(onPath)}, // PATH, not the working folder
        {"onlyhere", ""}, // the working folder is never searched
        {"./qvxtool", Text(work / "qvxtool")},
        {"sub/prog", Text(work / "sub" / "prog")},
        {"sub/missing", ""},
        {"plainfile", ""}, // not a program
        {"adir", ""},
        {"/no/such/program", "/no/such/program"}, // absolute: unchanged, unchecked
        {"C:\\x.exe", ""}, // no drive letters here
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindProgramFile(c.name), c.expected) << c.name;
}

TEST_F(FilePathsTest, NormalizePathResolvesDotsTildeAndVariables)
{
    EnvironmentGuard home("HOME", folder.c_str());
    EnvironmentGuard var("QVX_TEST_FOLDER", (folder / "Mixed").c_str());
    ScopedWorkingFolder cwd(folder);
    // Neither a nor b exists: the dots are resolved in the text, where "b/.." cancels out and
    // leaves a/c.
    EXPECT_EQ(NormalizePath("a/./b/../c"), Text(folder / "a" / "c"));
    EXPECT_EQ(NormalizePath("~/x"), Text(folder / "x"));
    EXPECT_EQ(NormalizePath("$QVX_TEST_FOLDER/Case.TXT"), Text(folder / "Mixed" / "Case.TXT"));
    EXPECT_EQ(NormalizePath("/abs/Path"), "/abs/Path");
}

TEST_F(FilePathsTest, FreeDiskSpaceOfAPathOrItsNearestParent)
{
    EXPECT_GT(GetFreeDiskSpace(Text(folder)), 0);
    // None of the three levels exists, so the figure comes from the temporary folder above them.
    // An empty path has no parent to fall back on and gives 0.
    EXPECT_GT(GetFreeDiskSpace(Text(folder / "not" / "yet" / "there")), 0);
    EXPECT_EQ(GetFreeDiskSpace(""), 0);
}

TEST(ProgramFolders, ProgramFolder)
{
    // On Linux /proc/self/exe links to the running executable, which gives the expected folder
    // without relying on argv or the working folder.
    EXPECT_EQ(GetProgramFolder(), Text(fs::canonical("/proc/self/exe").parent_path()));
}

// An install has share/qvx beside its program folder "bin"; a build tree has
// none there and takes the source tree's data folder.
TEST(ProgramFolders, InstalledDataInBothLayouts)
{
    ASSERT_TRUE(fs::is_directory(SourceDataFolder()));
    const RunResult built = RunProgram(ProgramPath("print_data_folder"), {});
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, SourceDataFolder() + "\n");

    const TempFolder prefix;
    fs::create_directories(prefix.File("bin"));
    // The same program at another place: a different answer below can only come from its
    // surroundings.
    fs::copy_file(ProgramPath("print_data_folder"), prefix.File("bin/print_data_folder"));
    // Not yet a folder: the source tree's data folder still.
    prefix.Write("share", "a file");
    EXPECT_EQ(RunProgram(prefix.File("bin/print_data_folder"), {}).out, SourceDataFolder() + "\n");
    fs::remove(prefix.File("share"));
    fs::create_directories(prefix.File("share/qvx"));
    const RunResult installed = RunProgram(prefix.File("bin/print_data_folder"), {});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, prefix.File("share/qvx") + "\n");
}
