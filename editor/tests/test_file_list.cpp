// "editor.ini": the pages of one run come back at the next, at most 20, and a
// hostile or broken list opens nothing it does not name.
#include "editor/core/FileList.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvx::editor;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;

TEST(FileList, RoundTripsPathsWithAwkwardCharactersAndReopensTheFirstTwenty)
{
    // The folder's own file keeps the list apart from the editor's real one.
    TempFolder folder;
    const std::string ini = folder.File("editor.ini");
    std::vector<std::string> paths = {"/d/Templates/a b.qvxtml", "/d/Templates/x=y#z;.qvxtml",
                                      "/d/Templates/caf\xc3\xa9.qvxtml", "/d/Templates/\"quoted\".qvxtml",
                                      "/d/Templates/back\\slash.qvxtml"};
    // Five awkward names and twenty plain ones make 25 entries, numbered File0 to File24. That is
    // five more than reading gives back, so the limit shows.
    for (int i = 0; i < 20; ++i)
        paths.push_back("/d/Templates/p" + std::to_string(i) + ".qvxtml");
    std::string error;
    ASSERT_TRUE(WriteFileList(ini, paths, error)) << error;
    EXPECT_NE(ReadFile(ini).find("File24="), std::string::npos) << "writing has no limit";
    const std::vector<std::string> back = ReadFileList(ini);
    // The limit lies in reading alone: File20 to File24 are in the file but are not returned. The
    // first five must also come back byte for byte.
    ASSERT_EQ(back.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(back.begin(), back.begin() + 5),
              std::vector<std::string>(paths.begin(), paths.begin() + 5));
}

TEST(FileList, ReadingStopsAtTheFirstMissingNumber)
{
    TempFolder folder;
    // File2 is absent, so reading ends after File1 and never gets to File3.
    const std::string ini = folder.Write("editor.ini", "File0=/a.qvxtml\nFile1=/b.qvxtml\nFile3=/d.qvxtml\n");
    EXPECT_EQ(ReadFileList(ini), (std::vector<std::string>{"/a.qvxtml", "/b.qvxtml"}));
}

TEST(FileList, AnEmptyListLeavesNoFileAndABrokenOneOpensNothing)
{
    TempFolder folder;
    const std::string ini = folder.Write("editor.ini", "File0=/a.qvxtml\n");
    std::string error;
    // Writing an empty list removes the file that is there, so the next start finds no old pages.
    // The second call below runs with the file already gone and must still succeed.
    ASSERT_TRUE(WriteFileList(ini, {}, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(ini));
    EXPECT_TRUE(WriteFileList(ini, {}, error)) << "no file to remove is no failure";

    // The binary bytes are given with a length, since a string built from the bare literal would
    // end at its leading NUL. In the second entry File0 is a group and not a key, so it names no
    // page.
    const std::pair<const char*, std::string> broken[] = {
        {"binary", std::string("\0\xff\xfe[[[=\n\0File0", 13)},
        {"a group only", "[File0]\nx=1\n"},
        {"oversized", std::string(2u << 20, 'x')},
    };
    for (const auto& [what, bytes] : broken) {
        folder.Write("broken.ini", bytes);
        EXPECT_TRUE(ReadFileList(folder.File("broken.ini")).empty()) << what;
    }
    EXPECT_TRUE(ReadFileList(folder.File("missing.ini")).empty());
    EXPECT_TRUE(ReadFileList(folder.Path()).empty()) << "a folder";
}

TEST(FileList, AFailedWriteSaysSo)
{
    TempFolder folder;
    std::string error;
    // The parent folder does not exist, and error is empty beforehand, so its text can only come
    // from this call.
    EXPECT_FALSE(WriteFileList(folder.File("no/such/folder/editor.ini"), {"/a.qvxtml"}, error));
    EXPECT_FALSE(error.empty());
}
