// The switch editor's options: what its usage text lists, and what it takes.
#include "switch/core/SwitchCommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qvx::app::sw::AddSwitchOptions;
using qvx::app::sw::AddSwitchSharedOptions;

// The words after the program name, parsed without printing anything.
struct Parsed {
    // Kept as a member so that a test can still ask it for options, parameters and the usage text
    // after parsing.
    wxCmdLineParser parser;
    int result = 0;
    explicit Parsed(const std::string& words)
    {
        parser.SetCmdLine(wxString::FromUTF8(words));
        AddSwitchSharedOptions(parser);
        AddSwitchOptions(parser);
        // The options must be registered by now, or their words would be errors. With false the
        // parser prints no usage on a mistake; 0 means that the words were accepted.
        result = parser.Parse(false);
    }
};

} // namespace

TEST(SwitchCommandLine, TheUsageListsTheEditorsOwnOptionsOnly)
{
    Parsed none("");
    const std::string usage = none.parser.GetUsageString().utf8_string();
    for (const char* listed :
         {"-g, --geometry=<str>", "size and position WxH+X+Y", "-h, --help", "displays help", "-l, --language=<num>",
          "choose the language", "-x, --pid=<num>", "process id of connected control", "-t, --tapping=<num>",
          "signal tapping, 0:behind input, 1:after output", "[input file]"})
        EXPECT_NE(usage.find(listed), std::string::npos) << listed << "\n" << usage;
    // Missing from the usage does not mean refused: the next test passes -m and -s and expects
    // them to parse.
    for (const char* absent : {"-m", "-s", "--view", "--sync", "language setting"})
        EXPECT_EQ(usage.find(absent), std::string::npos) << absent << "\n" << usage;
}

TEST(SwitchCommandLine, AStartWithTheOtherViewersOptionsStillParses)
{
    struct Case {
        const char* words;
        bool accepted;
    };
    const Case cases[] = {
        {"-x 12 -l 2 -t 1 a.qvxdrw", true},
        {"-x 12 -m 2 -s 1", true},
        {"-x 12 -q", false}, // an option no viewer has
        {"-x 12 -t one", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.words).result == 0, c.accepted) << c.words;
    Parsed file("-x 12 -t 1 a.qvxdrw");
    long tapping = 0;
    EXPECT_TRUE(file.parser.Found("t", &tapping));
    EXPECT_EQ(tapping, 1);
    // The numbers 12 and 1 are taken as values of their options, which leaves the file name as the
    // single parameter.
    ASSERT_EQ(file.parser.GetParamCount(), 1u);
    EXPECT_EQ(file.parser.GetParam(0), "a.qvxdrw");
}
