// qvx_protocol's command line into the view's argument map.
#include "viewer/frame/core/ArgumentMap.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "views/protocol/view/ProtocolViewOptions.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/init.h>

#include <vector>

using namespace qvx::protocol;

namespace {

// Parses the arguments after a fixed program name and -x 1234, with the shared and the protocol
// options registered, and returns the filled map as text.
wxString StoredArguments(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), {"qvx_protocol", "-x", "1234"});
    std::vector<char*> argv;
    for (const char* a : arguments)
        argv.push_back(const_cast<char*>(a));
    wxCmdLineParser parser(static_cast<int>(argv.size()), argv.data());
    // AddProtocolViewOptions does not register -s and -m, which the cases pass, so the shared
    // options have to be added too before Parse.
    qvx::app::AddSharedViewOptions(parser);
    AddProtocolViewOptions(parser);
    // Parse returns 0 when the line was understood; false keeps it from showing the usage text on
    // an error.
    EXPECT_EQ(parser.Parse(false), 0);
    qvx::app::ArgumentMap map;
    StoreProtocolViewOptions(parser, map);
    return map.ToString();
}

} // namespace

TEST(ProtocolViewOptions, StoresWhatTheCommandLineSaysAndRefusesWhatItMustNot)
{
    wxInitializer init;
    struct Case {
        std::vector<const char*> arguments;
        const char* stored;
    };
    // The expected text follows the map's order, not the command line's: "-s 0 -m 2" comes back as
    // " -m2 -s0". Rows without -s still expect " -s1", the default. A refused value, such as
    // --bold-box-title=2, leaves no trace.
    const Case cases[] = {
        {{}, " -s1"},
        {{"-s", "0", "-m", "2"}, " -m2 -s0"},
        {{"--bold-box-title=2", "--system-font=1"}, " --system-font=1 -s1"},
        {{"--bold-box-title=1"}, " --bold-box-title=1 -s1"},
        {{"-S", "5"}, " -s1"}, // obsolete, accepted without effect
        {{"-p", "31", "-b", "#FFEEDD"}, " -b#FFEEDD -p31 -s1"},
        {{"-t", "ModbusRtu"}, " -s1 -tModbusRtu"},
        // A template name is a file of the template folder, never a path.
        {{"-t", "../../etc/passwd"}, " -s1"},
        {{"-t", "sub/ModbusRtu"}, " -s1"},
        {{"-t", "a\\b"}, " -s1"},
        {{"-t", ".."}, " -s1"},
        // The font is encoded once: a stored value comes back as it was given.
        {{"--font=Sans%2010"}, " --font=Sans%2010 -s1"},
        {{"--font=Sans Bold 10"}, " --font=Sans%20Bold%2010 -s1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredArguments(c.arguments), c.stored) << (c.arguments.empty() ? "" : c.arguments.front());
}

TEST(ProtocolViewOptions, PlainTemplateNames)
{
    for (const char* good : {"ModbusRtu", "my template", "a.b", "Modbus-2"})
        EXPECT_TRUE(IsPlainTemplateName(good)) << good;
    // "x..y" holds no separator but is refused because ".." counts anywhere in the name, while the
    // single dot of "a.b" passes.
    for (const char* bad : {"", ".", "..", "../x", "x/..", "a/b", "/abs", "a\\b", "x..y"})
        EXPECT_FALSE(IsPlainTemplateName(bad)) << bad;
}
