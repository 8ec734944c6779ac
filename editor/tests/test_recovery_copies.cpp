// What the editor keeps of unsaved pages when it cannot ask: the copies and
// the names in its state read back as they were written, and a hostile file
// among them opens nothing.
#include "editor/core/PathText.h"
#include "editor/core/RecoveryCopies.h"
#include "editor/core/ScriptFile.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace qvx::editor;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

TEST(PathText, AwkwardNamesStayOneWordAndComeBack)
{
    const std::vector<std::string> paths = {
        "DataView/a b.qvxtml", "x,y|z%25.qvxtml", "caf\xc3\xa9/\"q\"\n\t.qvxtml", "/abs/back\\slash.qvxtml",
        "plain-name_1.~+.qvxtml"};
    const std::string list = EncodePathList(paths);
    EXPECT_EQ(list.find_first_of(" |\n\t\"\\"), std::string::npos) << list;
    EXPECT_NE(list.find("a%20b"), std::string::npos) << "a blank is %20";
    EXPECT_NE(list.find("plain-name_1.~+.qvxtml"), std::string::npos) << "plain names stay readable";
    EXPECT_EQ(DecodePathList(list), paths);

    struct Case {
        const char* text;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"", {}},
        {"a,,b", {"a", "b"}},
        {"a%2,b%zz,c%", {}},
        {"ok,%00,bad%4", {"ok"}},
        {"%41%62,x", {"Ab", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePathList(c.text), c.paths) << c.text;
}

TEST(RecoveryCopies, EveryCopyComesBackAndNothingElseIsTaken)
{
    TempFolder folder;
    const std::string templates = folder.File("Templates");
    const std::vector<RecoveryCopy> copies = {
        {templates + "/DataView/a b.qvxtml", "print('a')\n-- typed\n"},
        {"/elsewhere/x.qvxtml", std::string("\r\n\0bytes", 8)},
        {templates + "/gone.qvxtml", ""},
    };
    std::string error;
    ASSERT_TRUE(WriteRecoveryCopies(templates, copies, error)) << error;
    // Files that are no copies, under copies' names and others.
    WriteFile(templates + "/.recovered-7.qvxrec", "not a copy\n/x\ntext");
    WriteFile(templates + "/.recovered-8.qvxrec", std::string(kRecoveryFirstLine) + "\nrelative/name\ntext");
    WriteFile(templates + "/.recovered-x.qvxrec", RecoveryCopyText(copies[0]));
    WriteFile(templates + "/SKETCH.qvxtml", "-- sketch\n");
    ASSERT_EQ(mkfifo((templates + "/.recovered-9.qvxrec").c_str(), 0600), 0);
    WriteFile(templates + "/.recovered-10.qvxrec",
              std::string(kRecoveryFirstLine) + "\n/big\n" + std::string(kMaxScriptBytes + 1, 'x'));

    const FoundCopies found = FindRecoveryCopies(templates);
    ASSERT_EQ(found.copies.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(found.copies[i].path, copies[i].path);
        EXPECT_EQ(found.copies[i].utf8, copies[i].utf8);
    }
    EXPECT_EQ(found.files.size(), copies.size());
    EXPECT_EQ(found.refused.size(), 4u) << "7, 8, the fifo and the oversized one";

    // More copies take free numbers: nothing is written over.
    ASSERT_TRUE(WriteRecoveryCopies(templates, {{"/n.qvxtml", "new"}}, error)) << error;
    EXPECT_EQ(ReadFile(templates + "/.recovered-7.qvxrec"), "not a copy\n/x\ntext");
    EXPECT_EQ(FindRecoveryCopies(templates).copies.size(), copies.size() + 1);

    // Text that is not UTF-8 reads as Windows-1252, as a script file does.
    RecoveryCopy copy;
    ASSERT_TRUE(ParseRecoveryCopy(std::string(kRecoveryFirstLine) + "\n/w.qvxtml\ncaf\xe9", copy));
    EXPECT_EQ(copy.utf8, "caf\xc3\xa9");
}
