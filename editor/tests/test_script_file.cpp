// Scripts on disk: UTF-8 kept, Windows-1252 read as such, oversized files
// refused, and a save that fails leaves the old file.
#include "editor/core/ScriptFile.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvx::editor;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;

TEST(ScriptFile, ReadsUtf8OrWindows1252)
{
    TempFolder folder;
    struct Case {
        std::string bytes;
        std::string utf8;
        // True only where the bytes were read as Windows-1252. Dropping a UTF-8 mark or decoding
        // marked UTF-16 leaves it false.
        bool converted;
    };
    // An \xe9 followed by a blank is not valid UTF-8, so the whole text is taken as Windows-1252,
    // where \x80 is the euro sign and becomes the three bytes e2 82 ac. NUL bytes are kept, hence
    // the strings with a length.
    const Case cases[] = {
        {"print('caf\xc3\xa9')", "print('caf\xc3\xa9')", false},
        {"print('caf\xe9 \x80')", "print('caf\xc3\xa9 \xe2\x82\xac')", true},
        {"", "", false},
        {std::string("a\0b", 3), std::string("a\0b", 3), false},
        {"\xef\xbb\xbfx = '\xc3\xa9'", "x = '\xc3\xa9'", false},
        {std::string("\xff\xfex\0", 4), "x", false}, // UTF-16 with its mark
    };
    for (const Case& c : cases) {
        const LoadedScript script = LoadScriptFile(folder.Write("s.qvxtml", c.bytes));
        ASSERT_TRUE(script.ok) << script.error;
        EXPECT_EQ(script.utf8, c.utf8);
        EXPECT_EQ(script.converted, c.converted);
    }
}

TEST(ScriptFile, RefusesWhatIsNoScriptFile)
{
    TempFolder folder;
    // One byte past the limit is the smallest size to be refused. Resizing sets it without writing
    // the content.
    std::filesystem::resize_file(folder.Write("big.qvxtml", ""), kMaxScriptBytes + 1);
    // /dev/zero has no end, so a loader that read until the end of the file would never return.
    for (const std::string& path :
         {folder.File("big.qvxtml"), folder.File("missing.qvxtml"), folder.Path(), std::string("/dev/zero")}) {
        const LoadedScript script = LoadScriptFile(path);
        EXPECT_FALSE(script.ok) << path;
        EXPECT_FALSE(script.error.empty()) << path;
    }
}

TEST(ScriptFile, AFailedSaveSaysSoAndLeavesWhatWasThere)
{
    TempFolder folder;
    const std::string path = folder.Write("s.qvxtml", "old");
    std::string error;
    ASSERT_TRUE(SaveScriptFile(path, "new", error)) << error;
    EXPECT_EQ(ReadFile(path), "new");
    // A folder with something in it stands under the target's name, so no file can take its place.
    std::filesystem::create_directories(folder.File("taken.qvxtml/inside"));
    for (const std::string& target : {folder.File("no/folder/s.qvxtml"), folder.File("taken.qvxtml")}) {
        // Cleared so that the message of the first failure cannot pass for that of the second.
        error.clear();
        EXPECT_FALSE(SaveScriptFile(target, "newer", error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken.qvxtml/inside")));
    // The two entries are s.qvxtml and taken.qvxtml. The iterator does not descend, so "inside" is
    // not counted, and a temporary file left beside them would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "no temporary file left";
}
