// What the stream tools do with careless or hostile input and a full disk,
// through the real programs: no silent loss, no emptied files, no made-up rows.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/Scenarios.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qvx::testsupport;
namespace fs = std::filesystem;

namespace {

std::string Events(std::size_t count)
{
    std::vector<LogEvent> events;
    for (uint32_t n = 0; n < count; ++n)
        events.push_back(MakeEvent(n % 2, uint64_t{n} * 1000, 'a' + n % 26, 0, 0, n));
    return EventBytes(events);
}

struct ToolCase {
    const char* program;
    std::vector<std::string> args;
};

// The four tools, each with what it needs to run (qvx_split an output folder
// of the sandbox, qvx_trigger a script).
std::vector<ToolCase> EveryTool(Sandbox& sandbox)
{
    sandbox.WriteFile("never.lua", "function trigger() return false end");
    fs::create_directories(sandbox.Path("split"));
    return {{"qvx_filter", {"-a"}},
            {"qvx_format", {}},
            {"qvx_split", {"--dir", sandbox.Path("split")}},
            {"qvx_trigger", {"--pass-through", sandbox.Path("never.lua")}}};
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A block that is no record header is taken with the defaults (events of the
// older layout), and every tool says so once.
TEST(StreamFaults, EveryToolWarnsOnceOfAHeaderThatIsNone)
{
    Sandbox sandbox;
    const std::string events = Events(3);
    for (const ToolCase& tool : EveryTool(sandbox)) {
        for (const std::string& block : {std::string(3072, '\x7f'), HeaderBlock("no header here\n")}) {
            RunResult r = RunProgram(sandbox, tool.program, tool.args, block + events);
            EXPECT_EQ(r.status, 0) << tool.program << r.err;
            EXPECT_EQ(Count(r.err, "no record header"), 1u) << tool.program << ": " << r.err;
            EXPECT_NE(r.err.find("events read as the older layout"), std::string::npos) << r.err;
        }
        RunResult r = RunProgram(sandbox, tool.program, tool.args, StandardHeader() + events);
        EXPECT_EQ(r.err.find("warning"), std::string::npos) << tool.program << ": " << r.err;
    }
}

// A folder on standard input is a read error, not an input of 0 bytes.
TEST(StreamFaults, FolderOnStandardInputIsAReadError)
{
    Sandbox sandbox;
    for (const ToolCase& tool : EveryTool(sandbox)) {
        std::string line = tool.program;
        for (const std::string& a : tool.args)
            line += " '" + a + "'";
        RunResult r = RunPipeline(sandbox, line + " < /");
        EXPECT_EQ(r.status, 255) << tool.program;
        EXPECT_NE(r.err.find("cannot read the input: Is a directory"), std::string::npos) << tool.program << r.err;
    }
}

// A full disk (here the file size limit, which fails a write the same way)
// leaves every file that a tool writes on whole events, or whole rows.
TEST(StreamFaults, FullDiskLeavesWholeEventsAndRows)
{
    Sandbox sandbox;
    sandbox.WriteFile("in.qvxlog", StandardHeader() + Events(20000));
    // bash counts the limit in KiB: 20480 bytes, 725 whole events after the header.
    const std::string limit = "trap '' XFSZ; ulimit -f 20; ";
    const std::size_t wholeEvents = 3072 + (20480 - 3072) / 24 * 24;
    struct Case {
        std::string line;
        std::string file;
    };
    const Case cases[] = {
        {"qvx_filter -a < in.qvxlog > filtered.qvxlog", "filtered.qvxlog"},
        {"qvx_trigger --pass-through never.lua < in.qvxlog > passed.qvxlog", "passed.qvxlog"},
        {"mkdir -p parts && qvx_split --dir parts < in.qvxlog", "parts/xaa.qvxlog"},
    };
    sandbox.WriteFile("never.lua", "function trigger() return false end");
    for (const Case& c : cases) {
        RunResult r = RunPipeline(sandbox, limit + c.line);
        EXPECT_EQ(r.status, 255) << c.line;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << c.line << r.err;
        EXPECT_EQ(fs::file_size(sandbox.Path(c.file)), wholeEvents) << c.line;
    }
    // Rows "N,": the limit falls inside a row (with "N" alone it falls on a row end).
    for (const std::string& line : {std::string("qvx_format -F P, < in.qvxlog > rows.txt"),
                                    std::string("qvx_format -F P, -o rows.txt < in.qvxlog")}) {
        RunResult r = RunPipeline(sandbox, limit + line);
        EXPECT_EQ(r.status, 255) << line;
        const std::string rows = ReadFile(sandbox.Path("rows.txt"));
        ASSERT_FALSE(rows.empty()) << line;
        EXPECT_EQ(rows.back(), '\n') << line << ": the file ends on a whole row";
        EXPECT_GT(rows.size(), 20480u - 7u) << line;
    }
}

// The recorder writes through the same writer: its file ends on a whole event too.
TEST(StreamFaults, FullDiskLeavesTheRecordingOnWholeEvents)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kEndless);
    RunResult r = RunPipeline(sandbox, "trap '' XFSZ; ulimit -f 20; exec qvx_record -b 19200 -p 8E1 -o rec.qvxlog", {},
                              std::chrono::seconds(60));
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(sandbox.Path("rec.qvxlog")), 3072u + (20480u - 3072u) / 24u * 24u);
}

// qvx_format opens its output file after every check: a refused run leaves
// an existing file as it was.
TEST(StreamFaults, FormatOutputIsOpenedAfterTheChecks)
{
    Sandbox sandbox;
    const std::string file = sandbox.WriteFile("rows.txt", "rows of an earlier run\n");
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    const Case refused[] = {
        {{"-F", "#256", "-o", file}, StandardHeader() + Events(2)},
        {{"-o", file}, ""},
        {{"-o", file}, std::string(100, 'x')},
    };
    for (const Case& c : refused) {
        RunResult r = RunProgram(sandbox, "qvx_format", c.args, c.input);
        EXPECT_EQ(r.status, 255) << c.args[0];
        EXPECT_EQ(ReadFile(file), "rows of an earlier run\n") << c.args[0];
    }
    RunResult r = RunProgram(sandbox, "qvx_format", {"-F", "P", "-o", file}, StandardHeader() + Events(2));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(file), "0\n1\n");
}

// A malformed value keeps each option's rule for what it does, with one
// warning that names the option and what was taken.
TEST(StreamFaults, MalformedValuesAreWarnedOf)
{
    Sandbox sandbox;
    const std::string config = sandbox.WriteFile("tools.config", "PASS_TIME=nan,inf\nPASS_SIGNALS=2,x\n");
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::size_t warnings;
        std::vector<std::string> parts; // of those warning lines
    };
    const Case cases[] = {
        {"qvx_filter", {"-a", "-s", "10,5"}, 1, {"-s \"10,5\": the first number must be below the second"}},
        {"qvx_filter", {"-a", "-s", "abc"}, 1, {"-s \"abc\": \"abc\" is no number"}},
        {"qvx_filter", {"-a", "-s", "5"}, 1, {"-s \"5\": a range needs two numbers; no range is set"}},
        {"qvx_filter", {"-a", "-s", "1,2,3"}, 1, {"only the first two numbers count; the range as read is taken"}},
        {"qvx_filter", {"-a", "-t", "nan,inf"}, 1, {"-t \"nan,inf\": \"nan\" and \"inf\" are no numbers"}},
        {"qvx_filter", {"-a", "-t", "1,2s"}, 1, {"-t \"1,2s\": \"2s\" is no number (a leading number counts"}},
        {"qvx_filter",
         {"--pass-signals=9,10"},
         1,
         {"--pass-signals=9,10: \"9\" and \"10\" are no line numbers 1-8", "lines taken: none"}},
        {"qvx_filter", {"--pass-signals=1,3x"}, 1, {"\"3x\" is no line number", "lines taken: 1,3"}},
        {"qvx_filter", {"-c", config}, 2, {"PASS_TIME=\"nan,inf\"", "PASS_SIGNALS=2,x: \"x\" is no line number"}},
        {"qvx_format",
         {"-s", "a,b,c,d,e,f,g,h,i,j"},
         1,
         {"-s a,b,c,d,e,f,g,h,i,j: only the first eight names count; "
          "\"i\" and \"j\" ignored"}},
    };
    for (const Case& c : cases) {
        RunResult r = RunProgram(sandbox, c.program, c.args, StandardHeader() + Events(2));
        EXPECT_EQ(r.status, 0) << c.program << " " << c.args[0] << ": " << r.err;
        EXPECT_EQ(Count(r.err, "warning"), c.warnings) << c.program << " " << c.args[0] << ": " << r.err;
        for (const std::string& w : c.parts)
            EXPECT_NE(r.err.find(w), std::string::npos) << c.program << ": " << r.err;
    }
    // Values as written give no word.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-a", "-s", "1,5"}, {"-a", "-t", ",0.5"}, {"--pass-signals=1,8"}}) {
        RunResult r = RunProgram(sandbox, "qvx_filter", args, StandardHeader() + Events(2));
        EXPECT_EQ(r.err, "") << args[0];
    }
}

} // namespace
