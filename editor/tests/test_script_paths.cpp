// Script names and paths: what the channel and the command line may name, the
// tab colours, the script extension, the wizard's names.
#include "editor/core/ScriptPaths.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvx::editor;
using qvx::testsupport::TempFolder;

TEST(ScriptPaths, ANameStaysBelowTheTemplatesFolder)
{
    struct Case {
        std::string name;
        const char* path; // null: refused
    };
    // A ".." is refused as a whole part of the path and not as text: "DataView/..x.qvxtml" passes,
    // "DataView/.." does not. Backslashes do not hide it either. A name with a NUL is refused,
    // since a C call would end the path there and open another file.
    const Case cases[] = {
        {"a.qvxtml", "/t/Templates/a.qvxtml"},
        {"DataView/a.qvxtml", "/t/Templates/DataView/a.qvxtml"},
        {"DataView/..x.qvxtml", "/t/Templates/DataView/..x.qvxtml"},
        {"../secret", nullptr},
        {"DataView/../../secret", nullptr},
        {"DataView/..", nullptr},
        {"..", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {"DataView\\..\\x", nullptr},
        {std::string("a\0b", 3), nullptr},
        {"caf\xe9.qvxtml", "/t/Templates/caf\xc3\xa9.qvxtml"}, // Windows-1252 from an older server
    };
    for (const Case& c : cases) {
        const auto path = ResolveScriptName("/t/Templates", c.name);
        if (c.path == nullptr)
            EXPECT_FALSE(path.has_value()) << c.name;
        else
            EXPECT_EQ(path.value_or("(refused)"), c.path) << c.name;
    }
    // Without a folder there is nothing the name could stay below, so even a plain name is
    // refused.
    EXPECT_FALSE(ResolveScriptName("", "a.qvxtml").has_value()) << "no data folder published";
}

TEST(ScriptPaths, TheTabColourFollowsTheScriptFolder)
{
    struct Case {
        const char* path;
        TabColour colour;
        unsigned value;
    };
    // The folder must match as a whole and by case, so "dataview" and "DataViewer" both give
    // Other. Where two known folders are in one path, as in ProtocolView/DataView, Protocol wins.
    // Backslashes do not separate folders here.
    const Case cases[] = {
        {"/d/Templates/ProtocolView/a.qvxtml", TabColour::Protocol, 0xFF00FF},
        {"/d/Templates/DataView/a.qvxtml", TabColour::Data, 0x00FFFF},
        {"/d/Templates/Modules/a.qvxtml", TabColour::Modules, 0xFFFF00},
        {"/d/Templates/SKETCH.qvxtml", TabColour::Other, 0xFF0000},
        {"/d/Templates/Trigger/a.qvxtml", TabColour::Other, 0xFF0000},
        {"/d/Templates/dataview/a.qvxtml", TabColour::Other, 0xFF0000},
        {"/d/Templates/DataViewer/a.qvxtml", TabColour::Other, 0xFF0000},
        {"/d/ProtocolView/DataView/a.qvxtml", TabColour::Protocol, 0xFF00FF},
        {"C:\\d\\DataView\\a.qvxtml", TabColour::Other, 0xFF0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabColourOf(c.path), c.colour) << c.path;
        EXPECT_EQ(TabColourValue(TabColourOf(c.path)), c.value) << c.path;
    }
}

TEST(ScriptPaths, TheScriptExtensionIsForced)
{
    // Only the last suffix of the file name is exchanged, so "a.b.c" becomes "a.b.qvxtml". The dot
    // in the folder "x.y" is no suffix: "/t/x.y/test" gets the extension appended. An upper-case
    // extension comes out in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"report", "report.qvxtml"},           {"report.qvxtml", "report.qvxtml"},
        {"report.QVXTML", "report.qvxtml"},    {"/t/x.y/test.lua", "/t/x.y/test.qvxtml"},
        {"/t/x.y/test", "/t/x.y/test.qvxtml"}, {"a.b.c", "a.b.qvxtml"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WithScriptExtension(in), out) << in;
}

TEST(ScriptPaths, TheUniqueNameIsTheFirstThatNoPathContains)
{
    // A number counts as taken when its file name occurs anywhere in a path.
    // "OldNewDocument2.qvxtml" therefore blocks 2, although it is another name, while
    // "NewDocument30.qvxtml" does not contain "NewDocument3.qvxtml" and leaves 3 free.
    std::vector<std::string> paths = {"/t/DataView/NewDocument1.qvxtml", "/t/Modules/OldNewDocument2.qvxtml",
                                      "/t/NewDocument30.qvxtml"};
    EXPECT_EQ(UniqueScriptName(paths), "NewDocument3.qvxtml");
    EXPECT_EQ(UniqueScriptName({}), "NewDocument1.qvxtml");
    paths.clear();
    // With 1 to 100 taken the search gives up and returns an empty string, which a caller must
    // treat as "no name" and not as a path.
    for (int n = 1; n <= 100; ++n)
        paths.push_back("/t/NewDocument" + std::to_string(n) + ".qvxtml");
    EXPECT_EQ(UniqueScriptName(paths), "");
}

TEST(ScriptPaths, TheListingCoversSubFoldersButNoHiddenFiles)
{
    TempFolder folder;
    folder.Write("a.qvxtml", "");
    std::filesystem::create_directories(folder.File("DataView/deep"));
    std::filesystem::create_directories(folder.File(".hidden"));
    folder.Write("DataView/deep/NewDocument1.qvxtml", "");
    folder.Write("DataView/notes.txt", "");
    // Both hidden entries carry numbers that would change the unique name if they were listed. The
    // listing skips a hidden file as well as everything in this hidden folder.
    folder.Write(".hidden/NewDocument2.qvxtml", "");
    folder.Write("DataView/.NewDocument3.qvxtml", "");
    const std::vector<std::string> files = ListScriptFiles(folder.Path());
    // The two are a.qvxtml and the one in DataView/deep; notes.txt drops out by its extension.
    // With only NewDocument1 listed, the first free number is 2.
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(UniqueScriptName(files), "NewDocument2.qvxtml");
    // A missing folder gives an empty list and does not throw.
    EXPECT_TRUE(ListScriptFiles(folder.File("missing")).empty());
}

TEST(ScriptPaths, TheWizardRefusesNamesThatMakeNoVisibleScriptOfItsKind)
{
    struct Case {
        const char* kind;
        const char* name;
        const char* path; // null: refused
    };
    // An empty kind puts the script straight into the folder. Names such as ".profile" would make
    // hidden files, which ListScriptFiles leaves out, so the new script would never appear in a
    // listing. The extension is forced as WithScriptExtension does it, so "test.lua" becomes
    // "test.qvxtml".
    const Case cases[] = {
        {"DataView", "report", "/t/DataView/report.qvxtml"},
        {"DataView", "report.QVXTML", "/t/DataView/report.qvxtml"},
        {"Trigger", "test.lua", "/t/Trigger/test.qvxtml"},
        {"", "loose", "/t/loose.qvxtml"},
        {"DataView", "", nullptr},
        {"DataView", ".qvxtml", nullptr},
        {"DataView", ".profile", nullptr},
        {"DataView", "../x", nullptr},
        {"DataView", "..", nullptr},
        {"DataView", "/etc/x", nullptr},
    };
    for (const Case& c : cases) {
        const auto path = WizardScriptPath("/t", c.kind, c.name);
        if (c.path == nullptr)
            EXPECT_FALSE(path.has_value()) << c.kind << "/" << c.name;
        else
            EXPECT_EQ(path.value_or("(refused)"), c.path) << c.kind << "/" << c.name;
    }
}
