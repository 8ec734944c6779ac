/*
 * Checks a recent-files list together with the submenu that shows it, and the lookup of the
 * desktop folder. Most tests change the list through Add, AddAll or Remove, then compare GetPaths
 * with the entries read back from a real wxMenu, so that list and menu cannot drift apart. The ids
 * tie the two together: the submenu item has the base id and the entries count up from there. The
 * desktop test redirects HOME and XDG_CONFIG_HOME to a temporary folder before it asks for the
 * path.
 */
#include "libqvxcommon/gui/RecentFileMenu.h"
#include "libqvxcommon/gui/StandardPaths.h"
#include "libqvxcommon/testing/GuiTest.h"

#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/menuitem.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using qvx::common::RecentFileMenu;
namespace fs = std::filesystem;

namespace {

// The id of the submenu item itself. Entry n has kBaseId + n, so a list of 16 takes the ids 6065
// to 6080 as well.
constexpr int kBaseId = 6064;

wxArrayString Paths(std::initializer_list<const char*> list)
{
    wxArrayString paths;
    for (const char* p : list)
        paths.Add(p);
    return paths;
}

// The submenu entries as the user sees them.
std::vector<std::string> Entries(wxMenu& file)
{
    std::vector<std::string> texts;
    // An absent item gives an empty list rather than a failure. Tests that care about the
    // difference look up kBaseId themselves.
    wxMenuItem* item = file.FindItem(kBaseId);
    if (item == nullptr || item->GetSubMenu() == nullptr)
        return texts;
    int n = 1;
    // Besides collecting the texts, this checks that the ids follow the menu order without gaps.
    // GetItemLabelText removes the mnemonic marks and turns a doubled ampersand into a single one.
    for (const wxMenuItem* entry : item->GetSubMenu()->GetMenuItems()) {
        EXPECT_EQ(entry->GetId(), kBaseId + n);
        texts.push_back(entry->GetItemLabelText().utf8_string());
        ++n;
    }
    return texts;
}

} // namespace

TEST(RecentFileMenu, NewPathsGoInFrontAndListedOnesStayWhereTheyAre)
{
    wxMenu file;
    RecentFileMenu recent(&file, "Recent Records/Projects", kBaseId, 16);
    EXPECT_EQ(file.FindItem(kBaseId), nullptr) << "an empty list adds no item";
    // The paths are added one after the other, each in front, so the last one given ends up first.
    // The result is the number of paths added.
    EXPECT_EQ(recent.AddAll(Paths({"/a", "/b", "/c"})), 3);
    EXPECT_EQ(recent.GetPaths(), Paths({"/c", "/b", "/a"}));

    // A listed path is refused and not moved: "/a" is still last in the list checked below.
    EXPECT_FALSE(recent.Add("/a")) << "already listed";
    EXPECT_TRUE(recent.Add("/A")) << "case counts";
    EXPECT_EQ(recent.GetPaths(), Paths({"/A", "/c", "/b", "/a"}));
    EXPECT_EQ(Entries(file), (std::vector<std::string>{"1 /A", "2 /c", "3 /b", "4 /a"}));
    // With four entries, id 3 is the third path. One past the end and the id of the submenu itself
    // both give an empty path.
    EXPECT_EQ(recent.PathOfId(kBaseId + 3), "/b");
    EXPECT_EQ(recent.PathOfId(kBaseId + 5), "");
    EXPECT_EQ(recent.PathOfId(kBaseId), "");

    wxMenuItem* item = file.FindItem(kBaseId);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "Recent Records/Projects");
    EXPECT_TRUE(item->IsEnabled());
}

TEST(RecentFileMenu, TheMaximumPushesOutTheOldest)
{
    wxMenu file;
    RecentFileMenu recent(&file, "Recent", kBaseId, 16);
    // One more than the maximum: the 17th Add still succeeds and drops "/r1", which leaves "/r17"
    // down to "/r2".
    for (int i = 1; i <= 17; ++i)
        ASSERT_TRUE(recent.Add(wxString::Format("/r%d", i)));
    ASSERT_EQ(recent.GetPaths().GetCount(), 16u);
    EXPECT_EQ(recent.GetPaths().front(), "/r17");
    EXPECT_EQ(recent.GetPaths().back(), "/r2");
    EXPECT_EQ(Entries(file).size(), 16u);
    EXPECT_NE(file.FindItem(kBaseId + 16), nullptr);
}

TEST(RecentFileMenu, RemovingTheLastEntryRemovesTheSubmenuAndKeepsThePlace)
{
    wxMenu file;
    file.Append(wxID_OPEN, "&Open");
    RecentFileMenu recent(&file, "Recent", kBaseId, 16);
    // The first path creates the submenu between Open and Exit. The second is added when Exit
    // already follows, so a submenu appended anew would land at index 2 instead of 1.
    recent.Add("/only");
    file.Append(wxID_EXIT, "E&xit");
    recent.Add("/second");
    EXPECT_EQ(file.GetMenuItems()[1]->GetId(), kBaseId) << "the submenu keeps its place above Exit";

    EXPECT_FALSE(recent.Remove("/missing"));
    EXPECT_TRUE(recent.Remove("/second"));
    EXPECT_EQ(Entries(file), (std::vector<std::string>{"1 /only"}));
    EXPECT_TRUE(recent.Remove("/only"));
    EXPECT_EQ(file.FindItem(kBaseId), nullptr);
    // Only Open and Exit are left.
    EXPECT_EQ(file.GetMenuItemCount(), 2u);
}

TEST(RecentFileMenu, PathsShowAmpersandsLiterally)
{
    wxMenu file;
    RecentFileMenu recent(&file, "Recent", kBaseId, 16);
    // The menu needs each ampersand doubled to show it, so the two in "log&&more" become four in
    // the label. Reading the label text halves them again, which gives the real path back.
    recent.Add("/data/R&D/log&&more.qvxlog");
    EXPECT_EQ(Entries(file), (std::vector<std::string>{"1 /data/R&D/log&&more.qvxlog"}));
    EXPECT_EQ(recent.GetPaths()[0], "/data/R&D/log&&more.qvxlog") << "the list keeps the real path";
    EXPECT_EQ(RecentFileMenu::EntryText(3, "/x&y"), "3 /x&&y");
}

TEST(RecentFileMenu, WithoutAMenuOnlyTheListChanges)
{
    // A null menu is allowed. The maximum of 2 still applies, so "/1" drops out when "/3" is
    // added.
    RecentFileMenu recent(nullptr, "Recent", kBaseId, 2);
    EXPECT_TRUE(recent.Add("/1"));
    EXPECT_TRUE(recent.Add("/2"));
    EXPECT_TRUE(recent.Add("/3"));
    EXPECT_EQ(recent.GetPaths(), Paths({"/3", "/2"}));
}

TEST(StandardPaths, DesktopFolderWhenItExistsElseHome)
{
    const qvx::testsupport::TempFolder temp;
    const fs::path root = temp.Path();
    const fs::path home = root / "home";
    const fs::path config = root / "config";
    fs::create_directories(home);
    fs::create_directories(config);
    qvx::testsupport::EnvironmentGuard env;
    env.Set("HOME", home.string());
    env.Set("XDG_CONFIG_HOME", config.string());
    const wxString homeText = wxString::FromUTF8(home.string());

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the lookup reads it. $HOME is written literally and has to be expanded by the reader.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(kvw::wxStandardPaths::GetDesktopDir(), homeText) << "the named folder does not exist";
    fs::create_directories(home / "Schreibtisch");
    EXPECT_EQ(kvw::wxStandardPaths::GetDesktopDir(), wxString::FromUTF8((home / "Schreibtisch").string()));

    // Without the configuration file the lookup falls back to "Desktop" in the home folder,
    // although "Schreibtisch" still exists.
    fs::remove(config / "user-dirs.dirs");
    fs::create_directories(home / "Desktop");
    EXPECT_EQ(kvw::wxStandardPaths::GetDesktopDir(), wxString::FromUTF8((home / "Desktop").string()));
}
