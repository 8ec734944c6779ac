/*
 * Checks how script files are listed by bare name from a folder and how their paths under the
 * Templates folder are spelled.
 */
#include "viewer/frame/core/ScriptFolder.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qvx::app;
namespace fs = std::filesystem;

TEST(ScriptFolder, ListsTheScriptsOfAFolderInByteOrder)
{
    qvx::testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    // A folder with a script's extension must not be listed.
    fs::create_directories(folder / "sub.qvxtml");
    for (const char* name : {"a.qvxtml", "B.qvxtml", "c.txt", "x.y.qvxtml", "upper.QVXTML", "noext", "é.qvxtml"})
        std::ofstream(folder / name) << "-- script\n";
    // Byte order puts capitals before small letters and the multi-byte é last. Only the final
    // extension is cut, so x.y.qvxtml gives x.y.
    EXPECT_EQ(ListScripts(wxString::FromUTF8(folder.string())),
              (std::vector<wxString>{"B", "a", "x.y", wxString::FromUTF8("é")}));
    EXPECT_TRUE(ListScripts(wxString::FromUTF8((folder / "missing").string())).empty());
}

TEST(ScriptFolder, PathsAndTheEditorRequestUseSlashes)
{
    EXPECT_EQ(TemplatesFolder("/home/u/.config/qvx"), "/home/u/.config/qvx/Templates");
    EXPECT_EQ(TemplatesFolder("/home/u/.config/qvx/"), "/home/u/.config/qvx/Templates");
    EXPECT_EQ(ScriptFilePath("/d", "DataView", "crc 16"), "/d/Templates/DataView/crc 16.qvxtml");
    // Lua replaces the ? with the module name on require.
    EXPECT_EQ(LuaModulePath("/d"), "/d/Templates/Modules/?.qvxtml");
    EXPECT_EQ(ScriptEditorArgument("DataView", "crc16"), "DataView/crc16.qvxtml")
        << "relative to Templates, never with a backslash";
}
