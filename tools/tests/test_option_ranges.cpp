// Every range-checked number option of the stream tools, through the real programs:
// a value outside the range is named with the range before the usage text, and the
// tool ends with 255 before it reads any input.
#include "libqvxcommon/testing/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::testsupport;

namespace {

struct RangeCase {
    const char* program;
    std::vector<std::string> args;
    std::string line; // the first line of standard error
};

TEST(OptionRanges, AValueOutsideItsRangeIsNamedBeforeTheUsage)
{
    const RangeCase cases[] = {
        {"qvx_split", {"-n", "0", "x"}, "'0' is outside 1...536870911, the range of option 'n'."},
        {"qvx_split", {"--number=536870912", "x"}, "'536870912' is outside 1...536870911, the range of option 'n'."},
        {"qvx_split", {"-t", "0"}, "'0' is outside 1...2147483647, the range of option 't'."},
        {"qvx_split", {"-t", "2147483648"}, "'2147483648' is outside 1...2147483647, the range of option 't'."},
        {"qvx_split", {"-a", "9"}, "'9' is outside 0...8, the range of option 'a'."},
        {"qvx_split", {"-a", "-1"}, "'-1' is outside 0...8, the range of option 'a'."},
        {"qvx_split", {"-k", "0"}, "'0' is outside 1...2147483647, the range of option 'k'."},
        {"qvx_trigger",
         {"--pre-trigger=-5", "t.lua"},
         "'-5' is outside 0...1000000, the range of option 'pre-trigger'."},
        {"qvx_trigger",
         {"--post-trigger=1000001", "t.lua"},
         "'1000001' is outside 0...1000000, the range of option 'post-trigger'."},
    };
    for (const RangeCase& c : cases) {
        const RunResult r = RunProgram(c.program, c.args, "");
        const std::string what = std::string(c.program) + " " + c.args[0];
        EXPECT_EQ(r.status, 255) << what;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line) << what << ":\n" << r.err;
        EXPECT_NE(r.err.find("\nUsage: " + std::string(c.program)), std::string::npos) << what << ":\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << what;
    }
    // The ends of the ranges pass the check (the tools then stop at the empty input).
    const std::pair<const char*, std::vector<std::string>> ends[] = {
        {"qvx_split", {"-a", "0", "-n", "1", "-k", "1"}},
        {"qvx_split", {"-a", "8", "-t", "2147483647", "-k", "2147483647"}},
        {"qvx_trigger", {"--pre-trigger=1000000", "--post-trigger=0", "t.lua"}},
    };
    for (const auto& [program, args] : ends) {
        const RunResult r = RunProgram(program, args, "");
        EXPECT_EQ(r.err.find("outside"), std::string::npos) << program << ":\n" << r.err;
        EXPECT_EQ(r.err.find("Usage"), std::string::npos) << program << ":\n" << r.err;
    }
}

} // namespace
