/*
 * Runs the setup of a user's data folder against real files in a temporary tree: shipped files are
 * copied from an installed folder, and a globals document is generated beside them. The fixture
 * lays out the installed side only, so each test decides what the user already has. Building a
 * UserDataFolders object is enough to fill the folder; the tests then read the files back. The
 * rule checked throughout is that an existing user file is never overwritten. The last test covers
 * how the folder's path is made from the environment.
 */
#include "libqvxcommon/files/UserDataFolders.h"

#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace qvx::common;
namespace fs = std::filesystem;

namespace {

// Written out here instead of taken from GlobalsFileText, so that a change of a tab or line end in
// the generated document fails the tests.
const char* const kGlobalsText = "GlobalSettings\n"
                                 "{\n"
                                 "\tLinuxPdfViewer\n"
                                 "\t{\n"
                                 "\t\tcmd \"xdg-open {FILE}\"\n"
                                 "\t}\n"
                                 "\tWindowsPdfViewer\n"
                                 "\t{\n"
                                 "\t\tcmd \"SumatraPDF.exe -reuse-instance -named-dest {DEST} {FILE}\"\n"
                                 "\t}\n"
                                 "}\n";

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// catches a missing file.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first and replaces earlier content. The temporary stream closes at
// the end of the statement, so the text is on disk for the next step.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

wxString Text(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

class UserDataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installed = root / "installed";
        user = root / "user";
        WriteFile(installed / "Defaults" / "QVX-RS232.qvxprj", "shipped project");
        WriteFile(installed / "Defaults" / "sub" / "deep.txt", "deep");
        WriteFile(installed / "Templates" / "modbus.qvxtml", "shipped template");
        // A copy that picks files by a pattern with a dot in it would lose this one.
        WriteFile(installed / "Templates" / "README", "no dot in the name");
        WriteFile(installed / "Templates" / ".hidden", "hidden");
        WriteFile(installed / "Templates" / ".cache" / "x.lua", "hidden folder");
        WriteFile(installed / "Other" / "ignored.txt", "not a shipped folder");
    }
    // Must stay declared before root: members are initialised in order, and root takes its path
    // from temp.
    qvx::testsupport::TempFolder temp;
    fs::path root{temp.Path()}, installed, user;
};

} // namespace

TEST(GlobalsFile, TextIsByteExact)
{
    EXPECT_EQ(GlobalsFileText().utf8_string(), kGlobalsText);
    EXPECT_NE(GlobalsFileText("okular --page {DEST} {FILE}").Find("\t\tcmd \"okular --page {DEST} {FILE}\"\n"),
              wxNOT_FOUND);
}

TEST_F(UserDataFoldersTest, FirstStartCopiesShippedFilesAndWritesTheGlobals)
{
    // Written before the object exists, to show that even the first start leaves a file of the
    // same name alone.
    WriteFile(user / "Templates" / "modbus.qvxtml", "the user's own version");
    UserDataFolders folders(Text(user), Text(installed));
    EXPECT_EQ(folders.GetUserDataFolder(), Text(user));
    EXPECT_EQ(folders.GetInstalledFolder(), Text(installed));

    EXPECT_EQ(ReadFile(user / "Defaults" / "QVX-RS232.qvxprj"), "shipped project");
    EXPECT_EQ(ReadFile(user / "Defaults" / "sub" / "deep.txt"), "deep");
    EXPECT_EQ(ReadFile(user / "Templates" / "README"), "no dot in the name");
    EXPECT_EQ(ReadFile(user / "Templates" / "modbus.qvxtml"), "the user's own version");
    EXPECT_FALSE(fs::exists(user / "Templates" / ".hidden"));
    EXPECT_FALSE(fs::exists(user / "Templates" / ".cache"));
    EXPECT_FALSE(fs::exists(user / "Other"));
    // The installed Defaults folder has no such file, so this one can only have been generated.
    EXPECT_EQ(ReadFile(user / "Defaults" / "globals.qvxprj"), kGlobalsText);
}

TEST_F(UserDataFoldersTest, LaterStartsOnlyBringBackWhatIsMissing)
{
    UserDataFolders folders(Text(user), Text(installed));
    WriteFile(user / "Defaults" / "globals.qvxprj", "changed by the user");
    fs::remove(user / "Templates" / "README");

    // Nothing is missing from Defaults, so the result is 0. README was removed from Templates,
    // which this call does not cover; the full setup below brings it back.
    EXPECT_EQ(CopyMissingFiles(Text(installed / "Defaults"), Text(user / "Defaults")), 0);
    folders.SetupUserDataFolders();
    EXPECT_EQ(ReadFile(user / "Defaults" / "globals.qvxprj"), "changed by the user");
    EXPECT_EQ(ReadFile(user / "Templates" / "README"), "no dot in the name");
}

TEST_F(UserDataFoldersTest, ANewGlobalsDocumentGetsTheChosenReaderAndAnExistingOneIsKept)
{
    UserDataFolders folders(Text(user), Text(installed), "okular --unique {FILE}#{DEST}");
    EXPECT_EQ(folders.GetGlobalsFile(), Text(user / "Defaults" / "globals.qvxprj"));
    EXPECT_EQ(ReadFile(user / "Defaults" / "globals.qvxprj"),
              GlobalsFileText("okular --unique {FILE}#{DEST}").utf8_string());
    // The second object asks for another reader, but the document from the first is already there
    // and keeps its okular command.
    UserDataFolders again(Text(user), Text(installed), "evince --named-dest={DEST} {FILE}");
    EXPECT_EQ(ReadFile(user / "Defaults" / "globals.qvxprj"),
              GlobalsFileText("okular --unique {FILE}#{DEST}").utf8_string());
}

TEST_F(UserDataFoldersTest, MissingInstalledFolderLeavesOnlyTheGlobals)
{
    UserDataFolders folders(Text(user), Text(root / "nowhere"));
    EXPECT_EQ(ReadFile(user / "Defaults" / "globals.qvxprj"), kGlobalsText);
    // Defaults still appears, because the globals document needs it; Templates has no source and
    // is not created empty.
    EXPECT_FALSE(fs::exists(user / "Templates"));
}

TEST_F(UserDataFoldersTest, CopyFailuresAreResultsNotErrors)
{
    // A path below a regular file cannot be created whatever the user's rights, so these failures
    // also happen when the tests run as root.
    WriteFile(root / "blocker", "a file where a folder should be");
    EXPECT_FALSE(CopyFileIfMissing(Text(installed / "Templates" / "README"), Text(root / "blocker" / "README")));
    EXPECT_FALSE(CopyFileIfMissing(Text(root / "no-such-file"), Text(user / "x")));
    EXPECT_FALSE(WriteGlobalsFile(Text(root / "blocker" / "globals.qvxprj")));
    EXPECT_TRUE(WriteGlobalsFile(Text(root / "globals.qvxprj")));
    EXPECT_EQ(ReadFile(root / "globals.qvxprj"), kGlobalsText);
}

TEST(UserDataFolder, UnderTheUserConfigurationFolder)
{
    qvx::testsupport::EnvironmentGuard env;
    env.Set("XDG_CONFIG_HOME", "/cfg");
    env.Set("HOME", "/home/someone");
    EXPECT_EQ(MakeUserDataFolder("vornika", "qvx", "7.0"), "/cfg/vornika/qvx/7.0");
    // Without XDG_CONFIG_HOME the path falls back to .config below HOME.
    env.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(MakeUserDataFolder("vornika", "qvx", "7.0"), "/home/someone/.config/vornika/qvx/7.0");
}
