/*
 * Checks how a view's command line is read, kept and written out again, and that its texts can be
 * switched to German. Options are parsed by wxCmdLineParser into a SharedViewOptions, while an
 * ArgumentMap keeps key and value pairs that can be turned back into one text or a list of
 * arguments. StoreNumberOption links the two by copying a parsed number into the map. The shared
 * options must be added to a parser before it parses, and values are read only afterwards.
 */
#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "viewer/frame/core/ViewLanguage.h"

#include "libqvxcommon/testing/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/init.h>
#include <wx/translation.h>

#include <string>
#include <vector>

using namespace qvx::app;

TEST(ArgumentMap, TextFormIsEveryEntryInByteOrderOfTheKeys)
{
    ArgumentMap map;
    EXPECT_EQ(map.ToString(), "");
    map.SetNumber("-s", 2);
    map.Set("-g", "800x600+10+20");
    // Each entry is written as a blank, the key and the value with nothing between them. The keys
    // are sorted, so -g comes before -s although -s was set first.
    EXPECT_EQ(map.ToString(), " -g800x600+10+20 -s2");
    map.Set("--font=", "Sans%20Bold%2010");
    map.Set("-b", "#FFFFFF");
    // The second character decides: '-' has a smaller byte value than any letter, so "--font="
    // comes before "-b".
    EXPECT_EQ(map.ToString(), " --font=Sans%20Bold%2010 -b#FFFFFF -g800x600+10+20 -s2") << "long options first";
    // Setting a key again replaces its value, so -s appears once in the list below, which also has
    // no leading blanks.
    map.Set("-s", "0");
    EXPECT_EQ(map.ToArguments(),
              (std::vector<std::string>{"--font=Sans%20Bold%2010", "-b#FFFFFF", "-g800x600+10+20", "-s0"}));
}

TEST(ArgumentMap, ValuesAndNumbers)
{
    ArgumentMap map;
    EXPECT_EQ(map.Get("-x"), "");
    EXPECT_FALSE(map.Has("-x"));
    map.SetNumber("-m", -5);
    EXPECT_EQ(map.Get("-m"), "-5");
    EXPECT_EQ(map.GetNumber("-m", 7), -5);
    map.Set("-s", "");
    EXPECT_EQ(map.GetNumber("-s", 1), 1) << "empty: the default";
    map.Set("-s", "2x");
    // The whole text must be a number: the leading 2 of "2x" isn't used.
    EXPECT_EQ(map.GetNumber("-s", 1), 1) << "not a number: the default";
    EXPECT_EQ(map.GetNumber("-q", 3), 3);
}

namespace {

SharedViewOptions Parse(const std::string& args, int displayWidth = 1280, int displayHeight = 1024)
{
    wxCmdLineParser parser(wxString::FromUTF8(args));
    AddSharedViewOptions(parser);
    // The result is ignored because the rows include lines that don't parse normally, such as the
    // help switch. ReadSharedViewOptions has to cope with a parser that stopped early.
    parser.Parse(false);
    return ReadSharedViewOptions(parser, displayWidth, displayHeight);
}

} // namespace

TEST(ViewCommandLine, SharedRowsOfEveryViewer)
{
    struct Case {
        std::string args;
        bool usage;
        long pid;
        bool geometry;
        long language;
    };
    // Usage is asked for when no server pid was read. A geometry counts only with size and
    // position, so 300x200 alone is dropped without an error, and a language number is passed on
    // unchecked, as 7 shows.
    const Case cases[] = {
        {"", true, 0, false, 0},
        {"-h -x 12", true, 0, false, 0}, // the parser stops at the help switch
        {"-x 4711", false, 4711, false, 0},
        {"-x4711 -l 2", false, 4711, false, 2},
        {"-x 1 -g 300x200+10+20", false, 1, true, 0},
        {"-x 1 -g 300x200", false, 1, false, 0},
        {"-x 1 -g wide", false, 1, false, 0},
        {"-x 1 -l 7", false, 1, false, 7},
    };
    for (const auto& c : cases) {
        const SharedViewOptions o = Parse(c.args);
        EXPECT_EQ(o.showUsage, c.usage) << c.args;
        EXPECT_EQ(o.serverPid, c.pid) << c.args;
        EXPECT_EQ(o.hasGeometry, c.geometry) << c.args;
        EXPECT_EQ(o.language, c.language) << c.args;
    }
}

TEST(ViewCommandLine, AGeometryOffTheDisplayIsMovedOntoIt)
{
    const SharedViewOptions o = Parse("-x 1 -g 300x200+5000+4000", 1280, 1024);
    ASSERT_TRUE(o.hasGeometry);
    EXPECT_EQ(o.geometryText, "300x200+5000+4000") << "the text is kept as given";
    // Only the position changes: 5000 and 4000 must come down to the display's 1280 and 1024 at
    // most, while the width stays 300.
    EXPECT_LE(o.geometry.x, 1280);
    EXPECT_LE(o.geometry.y, 1024);
    EXPECT_EQ(o.geometry.width, 300);
}

TEST(ViewCommandLine, ANumberOptionIsStoredOnlyWhenGiven)
{
    wxCmdLineParser parser(wxString("-x 1 -s 2"));
    AddSharedViewOptions(parser);
    ASSERT_EQ(parser.Parse(false), 0);
    ArgumentMap map;
    EXPECT_TRUE(StoreNumberOption(parser, "s", map, "-s"));
    // An option that wasn't given leaves no entry in the map, so -m is missing from the text below
    // instead of appearing with a default.
    EXPECT_FALSE(StoreNumberOption(parser, "m", map, "-m"));
    EXPECT_EQ(map.ToString(), " -s2");
}

TEST(ViewLanguage, TheGermanCatalogueLoadsFromTheDataWithoutASystemLocale)
{
    // This test needs the toolkit started, and the object must live as long as translations are
    // looked up.
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    qvx::testsupport::EnvironmentGuard env("LANG", "C");
    ASSERT_TRUE(LoadViewTexts(true));
    EXPECT_EQ(wxGetTranslation("Save settings and close window"),
              wxString::FromUTF8("Einstellungen speichern und Fenster schließen"));
    EXPECT_EQ(wxGetTranslation("Led Tester"), "LED-Tester");
    ASSERT_TRUE(LoadViewTexts(false));
    // Switching back gives the source text again, so German doesn't linger after a change of
    // language.
    EXPECT_EQ(wxGetTranslation("Led Tester"), "Led Tester");
}
