/*
 * Checks how the settings of the data view come in from a command line and from stored arguments.
 * StartupMap takes a command line through the wxWidgets parser into an argument map, whose text is
 * then compared with the expected state. Other tests write DumpOptions into such a map and read
 * them back, also with single entries replaced by values that are out of range. The map is the
 * form both ways share.
 */
#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "views/data/core/DataViewOptions.h"
#include "views/data/core/DumpOptions.h"

#include <gtest/gtest.h>

#include <wx/init.h>

#include <string>
#include <vector>

using namespace qvx::app;
using namespace qvx::app::dataview;

namespace {

// The argument map that qvx_dump's start-up stores for a command line.
ArgumentMap StartupMap(std::vector<std::string> arguments)
{
    // The parser takes the first entry for the program's name and does not read it as an option.
    arguments.insert(arguments.begin(), "qvx_dump");
    std::vector<wxString> owned(arguments.begin(), arguments.end());
    std::vector<wxChar*> argv;
    // Owns the characters that argv points to, so it has to live until the parser has read them.
    std::vector<std::wstring> storage;
    for (const wxString& a : owned)
        storage.push_back(a.ToStdWstring());
    // Pointers are taken only when storage is complete. Growing the vector moves its strings, and
    // a short string may hold its characters inside itself, so earlier pointers could dangle.
    for (std::wstring& s : storage)
        argv.push_back(s.data());
    wxCmdLineParser parser(static_cast<int>(argv.size()), argv.data());
    // The parser must know every option before Parse, both the shared ones and those of the data
    // view.
    AddSharedViewOptions(parser);
    AddDataViewOptions(parser);
    // False keeps the parser from showing its usage text on an error. The result is not looked at,
    // so the map is filled in either case.
    parser.Parse(false);
    ArgumentMap map;
    StoreDataViewOptions(parser, map);
    return map;
}

class DataViewOptions : public ::testing::Test {
protected:
    // wxWidgets is started once for all tests of this suite and shut down after the last one.
    static void SetUpTestSuite() { wxInitialize(); }
    static void TearDownTestSuite() { wxUninitialize(); }
};

} // namespace

TEST_F(DataViewOptions, TheCommandLineBecomesTheStateWithEveryValueInItsRange)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* state;
    };
    // The state does not follow the order of the arguments: long names come first, then the short
    // ones, each sorted by name. The pid given with -x is in none of them. A font name that
    // arrives with %20 keeps it and is not encoded a second time.
    const Case cases[] = {
        // Only the pid: the four entries that always exist.
        {{"-x", "42"}, " --ascii-dot-filter=1 -c16 -m0 -s1"},
        // Columns are 1..256, the range of the settings dialog.
        {{"-x", "1", "-c", "1"}, " --ascii-dot-filter=1 -c1 -m0 -s1"},
        {{"-x", "1", "-c", "3"}, " --ascii-dot-filter=1 -c3 -m0 -s1"},
        {{"-x", "1", "-c", "65"}, " --ascii-dot-filter=1 -c65 -m0 -s1"},
        {{"-x", "1", "-c", "256"}, " --ascii-dot-filter=1 -c256 -m0 -s1"},
        {{"-x", "1", "-c", "0"}, " --ascii-dot-filter=1 -c16 -m0 -s1"},
        {{"-x", "1", "-c", "257"}, " --ascii-dot-filter=1 -c16 -m0 -s1"},
        // Out of range: the default (view 3, sync 5, filter 2) or nothing (-a, -d, -i, the flags).
        {{"-x", "1", "-m", "3", "-s", "5", "--ascii-dot-filter=2"}, " --ascii-dot-filter=1 -c16 -m0 -s1"},
        {{"-x", "1", "-a", "2", "-d", "3", "-i", "-1", "--system-font=2", "--name-control-chars=7"},
         " --ascii-dot-filter=1 -c16 -m0 -s1"},
        {{"-x", "1", "-a", "1", "-d", "2", "-i", "40", "-o", "-5", "--system-font=0", "--name-control-chars=1", "-m",
          "2", "-s", "0", "--ascii-dot-filter=0"},
         " --ascii-dot-filter=0 --name-control-chars=1 --system-font=0 -a1 -c16 -d2 -i40 -m2 -o-5 -s0"},
        // Texts keep one argument each: their blanks are encoded.
        {{"-x", "1", "--font=Monospace Bold 10", "-t", "hex-converter", "-r", "1,2,3,4,#FF0000"},
         " --ascii-dot-filter=1 --colour-rules=1,2,3,4,#FF0000 --font=Monospace%20Bold%2010 -c16 -m0 -s1 "
         "-thex-converter"},
        {{"-x", "1", "--font=Monospace%20Bold%2010"},
         " --ascii-dot-filter=1 --font=Monospace%20Bold%2010 -c16 -m0 -s1"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Only for the message of a failed check.
        for (const std::string& a : c.arguments)
            line += " " + a;
        EXPECT_EQ(StartupMap(c.arguments).ToString().utf8_string(), c.state) << line;
    }
}

// A view started without "-l" follows the system; so must its new window.
TEST_F(DataViewOptions, TheLanguageIsPassedOnOnlyWhenOneWasGiven)
{
    struct Case {
        long value;
        bool given;
        std::string argument;
    };
    // Only 0 to 2 are languages, and only when given: 5 and -1 add no argument, and neither does a
    // 2 that was not given.
    const Case cases[] = {{0, true, " -l0"}, {1, true, " -l1"}, {2, true, " -l2"},
                          {5, true, ""},     {-1, true, ""},    {0, false, ""}, {2, false, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(DataViewLanguageArgument(DataViewLanguage(c.value, c.given)), c.argument)
            << c.value << " given " << c.given;
}

TEST_F(DataViewOptions, SettingsSurviveASaveAndALoad)
{
    DumpOptions options;
    options.columns = 200;
    options.dataFormat = DumpOptions::DataAscii;
    options.addressFormat = DumpOptions::AddressDecimal;
    options.asciiDotFilter = false;
    options.nameControlChars = true;
    // Rule 2 is set while rules 0 and 1 are left alone, so a rule that came back at another index
    // would fail the comparison.
    options.colourRules[2].enabled = true;
    options.colourRules[2].source = 1;
    options.colourRules[2].from = 7;
    options.colourRules[2].to = 400;
    options.colourRules[2].colour = Rgb{1, 2, 3};
    ArgumentMap map;
    SaveDumpOptions(options, map);
    // Starts from the defaults, so a setting that was not saved or loaded would show its default
    // here.
    DumpOptions back;
    LoadDumpOptions(map, back);
    EXPECT_EQ(back, options);
}

TEST_F(DataViewOptions, StoredValuesOutsideTheirRangesLeaveTheSettings)
{
    // 8 columns differ from the 16 a command line falls back to. A refused value must leave the 8,
    // and a reset to 16 would fail.
    DumpOptions before;
    before.columns = 8;
    before.dataFormat = DumpOptions::DataDecimal;
    before.addressFormat = DumpOptions::AddressDecimal;
    struct Case {
        const char* key;
        const char* value;
        DumpOptions expected;
    };
    // Reading stops at the first character that is no digit, so "12abc" counts as 12, which is in
    // range.
    DumpOptions columns12 = before;
    columns12.columns = 12;
    DumpOptions hex = before;
    hex.dataFormat = DumpOptions::DataHex;
    const Case cases[] = {
        {kColumnsKey, "0", before},    {kColumnsKey, "257", before},
        {kColumnsKey, "-3", before},   {kColumnsKey, "12abc", columns12}, // leading digits count
        {kDataFormatKey, "3", before}, {kDataFormatKey, "-1", before},
        {kDataFormatKey, "0", hex},    {kAddressFormatKey, "2", before},
    };
    for (const Case& c : cases) {
        ArgumentMap map;
        // All entries are valid at first and one is then replaced, so a difference can only come
        // from that key.
        SaveDumpOptions(before, map);
        map.Set(c.key, c.value);
        // Loading changes an existing set of options, so what it refuses keeps the value given
        // here.
        DumpOptions loaded = before;
        LoadDumpOptions(map, loaded);
        EXPECT_EQ(loaded, c.expected) << c.key << c.value;
    }
}
