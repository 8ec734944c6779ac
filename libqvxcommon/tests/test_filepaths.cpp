#include "libqvxcommon/files/FilePaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace qvx::common;
namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : saved(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(saved); }

private:
    fs::path saved;
};

class FilePathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("qvx-paths-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path MakeFile(const fs::path& path, bool executable)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    fs::path folder;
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
    for (const Case& c : cases) {
        ScopedEnv tmp("TMP", c.tmp);
        ScopedEnv temp("TEMP", c.temp);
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

    ScopedEnv path("PATH", ("::relative:" + bin.string()).c_str());
    ScopedWorkingFolder cwd(work);
    struct Case {
        wxString name;
        wxString expected;
    };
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
    ScopedEnv home("HOME", folder.c_str());
    ScopedEnv var("QVX_TEST_FOLDER", (folder / "Mixed").c_str());
    ScopedWorkingFolder cwd(folder);
    EXPECT_EQ(NormalizePath("a/./b/../c"), Text(folder / "a" / "c"));
    EXPECT_EQ(NormalizePath("~/x"), Text(folder / "x"));
    EXPECT_EQ(NormalizePath("$QVX_TEST_FOLDER/Case.TXT"), Text(folder / "Mixed" / "Case.TXT"));
    EXPECT_EQ(NormalizePath("/abs/Path"), "/abs/Path");
}

TEST_F(FilePathsTest, FreeDiskSpaceOfAPathOrItsNearestParent)
{
    EXPECT_GT(GetFreeDiskSpace(Text(folder)), 0);
    EXPECT_GT(GetFreeDiskSpace(Text(folder / "not" / "yet" / "there")), 0);
    EXPECT_EQ(GetFreeDiskSpace(""), 0);
}

TEST(ProgramFolders, ProgramFolderAndInstalledData)
{
    EXPECT_EQ(GetProgramFolder(), Text(fs::canonical("/proc/self/exe").parent_path()));
    // A build tree has no share/qvx beside its programs: the source tree's data folder.
    const wxString data = GetInstalledDataFolder();
    if (fs::is_directory(QVX_SOURCE_DATA_DIR))
        EXPECT_EQ(data, QVX_SOURCE_DATA_DIR);
    else
        EXPECT_EQ(data, "");
}
