// qvx_filter through real pipes, against small fixture streams.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

using namespace qvx::testsupport;

namespace {

// A: 0,3  B: 1  L: 2 (line 1 set), 4 (lines 2 and 3 set), 5 (nothing changed), marker 6.
std::vector<LogEvent> Fixture()
{
    // Numbers match positions and the times run from 1 s to 4 s in steps of half a second, so the
    // tables below can name events by number and work out time ranges from it.
    return {
        MakeEvent(0, 1000000000, 'a', 0x00, 0x00, 0), MakeEvent(1, 1500000000, 'b', 0x00, 0x00, 1),
        MakeEvent(2, 2000000000, 0, 0x01, 0x01, 2),   MakeEvent(0, 2500000000, 'c', 0x01, 0x01, 3),
        MakeEvent(2, 3000000000, 0, 0x07, 0x07, 4),   MakeEvent(2, 3500000000, 0, 0x07, 0x07, 5),
        MakeEvent(6, 4000000000, 0, 0x07, 0x07, 6),
    };
}

std::vector<uint32_t> Numbers(const std::vector<LogEvent>& events)
{
    std::vector<uint32_t> n;
    for (const LogEvent& e : events)
        n.push_back(e.Number());
    return n;
}

// The name becomes part of the googletest name, so it must be unique and hold only letters, digits
// and underscores. passed lists event numbers in stream order.
struct FilterCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<uint32_t> passed;
};

class FilterOptions : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterOptions, PassesTheSelectedEvents)
{
    const FilterCase& c = GetParam();
    std::string header = StandardHeader();
    RunResult r = RunProgram("qvx_filter", c.args, header + EventBytes(Fixture()));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.out.size(), header.size());
    EXPECT_EQ(r.out.substr(0, header.size()), header);
    EXPECT_EQ(Numbers(ParseEvents(r.out.substr(header.size()))), c.passed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterOptions,
    ::testing::Values(FilterCase{"none", {}, {}}, FilterCase{"all", {"-a"}, {0, 1, 2, 3, 4}},
                      FilterCase{"dataA", {"-A"}, {0, 3}}, FilterCase{"dataB", {"--pass-dataB"}, {1}},
                      FilterCase{"all_signals", {"--pass-all-signals"}, {2, 4}},
                      FilterCase{"signals_1_9_3", {"--pass-signals=1,9,3"}, {2, 4}},
                      FilterCase{"signal_3", {"--pass-signals=3"}, {4}},
                      FilterCase{"selection", {"-a", "-s", "1,3"}, {1, 2, 3}},
                      FilterCase{"selection_negative_start", {"-a", "-s", "-5,2"}, {0, 1, 2}},
                      FilterCase{"selection_past_32_bits", {"-a", "-s", "2,4294967298"}, {2, 3, 4}},
                      FilterCase{"time_negative_start", {"-a", "-t", "-1,1.2"}, {0}},
                      FilterCase{"time_inclusive", {"-a", "-t", "1.5,2"}, {1, 2}},
                      FilterCase{"time_open_start", {"-a", "-t", ",1.2"}, {0}},
                      FilterCase{"time_one_value", {"-a", "-t", "5"}, {0, 1, 2, 3, 4}},
                      FilterCase{"time_reversed", {"-a", "-t", "2,1"}, {0, 1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Filter, TimeBoundsAreExactNanoseconds)
{
    // 0.000065 s through a double truncates to 64,999 ns; both bounds are 65,000 ns.
    const std::vector<LogEvent> events = {
        MakeEvent(0, 64999, 'a', 0, 0, 0),
        MakeEvent(0, 65000, 'b', 0, 0, 1),
        MakeEvent(0, 65001, 'c', 0, 0, 2),
    };
    // The bound must hit 65,000 ns exactly. As a start it lets in events 1 and 2, as an end 0 and
    // 1; at 64,999 ns the first case would let in event 0 too and the second would lose event 1.
    // The last range ends at 65,001 ns, so event 2 is still inside.
    const struct {
        const char* range;
        std::vector<uint32_t> passed;
    } cases[] = {
        {"0.000065,1", {1, 2}},
        {"0,0.000065", {0, 1}},
        {"65e-6,6.5e-5", {0, 1, 2}}, // one instant: no range
        {"6.5e-5,0.000065001", {1, 2}},
    };
    for (const auto& c : cases) {
        RunResult r = RunProgram("qvx_filter", {"-A", "-t", c.range}, StandardHeader() + EventBytes(events));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Numbers(ParseEvents(r.out.substr(3072))), c.passed) << c.range;
    }
}

TEST(Filter, LinesOnlyMaskClearsOtherLineBits)
{
    RunResult r = RunProgram("qvx_filter", {"--pass-signals=1,9,3"}, StandardHeader() + EventBytes(Fixture()));
    std::vector<LogEvent> out = ParseEvents(r.out.substr(3072));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].LogicState(), 0x01);
    // Event 4 is compared with the data event before it; line 2 is cleared.
    EXPECT_EQ(out[1].LogicState(), 0x05);
    EXPECT_EQ(out[1].ValidState(), 0x05);
    EXPECT_EQ(out[1].Number(), 4u);
}

// Keys of the configuration file add to the command line, are upper-cased and not trimmed;
// the header's "configfile" wins over -c.
TEST(Filter, ConfigurationFileKeys)
{
    TempFolder folder("filter-config");
    const std::string dir = folder.Path();
    WriteFile(dir + "/b.config", "# comment\r\npass_data_b=yes\r\n");
    // The blank after YES and those around the second = keep both lines from counting. Otherwise
    // event 1 would pass by its type, and event 3, at 2.5 s, would fall outside 1 to 2 s.
    WriteFile(dir + "/blank.config", "PASS_DATA_B=YES \nPASS_TIME = 1,2\n");
    WriteFile(dir + "/signals.config", "PASS_SIGNALS=3\n");
    std::string stream = StandardHeader() + EventBytes(Fixture());

    RunResult r = RunProgram("qvx_filter", {"-A", "-c", dir + "/b.config"}, stream);
    EXPECT_EQ(Numbers(ParseEvents(r.out.substr(3072))), (std::vector<uint32_t>{0, 1, 3}));

    r = RunProgram("qvx_filter", {"-A", "-c", dir + "/blank.config"}, stream);
    EXPECT_EQ(Numbers(ParseEvents(r.out.substr(3072))), (std::vector<uint32_t>{0, 3}));

    std::string withConfig = StandardHeader(0, "configfile:" + dir + "/signals.config\r\n") + EventBytes(Fixture());
    r = RunProgram("qvx_filter", {"-c", dir + "/b.config", "-v"}, withConfig);
    EXPECT_EQ(Numbers(ParseEvents(r.out.substr(3072))), (std::vector<uint32_t>{4}));
    EXPECT_NE(r.err.find(dir + "/signals.config"), std::string::npos) << r.err;
}

struct KeyCase {
    const char* config;
    std::vector<std::string> args;
    std::vector<uint32_t> passed;
};

TEST(Filter, EveryConfigurationKey)
{
    // PASS_ALL=NO passes no more than having no key. Where a key meets an option, the rows pin
    // down which counts: the reversed PASS_SELECTION=3,1 leaves -s 0,1 in force, while
    // PASS_TIME=1.5,2 takes the place of -s 0,1, as both together would pass only event 1. An
    // unknown key is passed over and -B still works.
    const KeyCase cases[] = {
        {"PASS_ALL=YES", {}, {0, 1, 2, 3, 4}},
        {"PASS_ALL=NO", {}, {}},
        {"PASS_DATA_A=yes", {}, {0, 3}},
        {"PASS_DATA_B=Yes", {}, {1}},
        {"PASS_ALL_SIGNALS=YES", {}, {2, 4}},
        {"PASS_SIGNALS=1", {}, {2}},
        {"PASS_SELECTION=1,3", {"-a"}, {1, 2, 3}},
        {"PASS_SELECTION=3,1", {"-a", "-s", "0,1"}, {0, 1}},
        {"PASS_TIME=1.5,2", {"-a", "-s", "0,1"}, {1, 2}},
        {"UNKNOWN=YES", {"-B"}, {1}},
    };
    TempFolder folder("filter-keys");
    const std::string dir = folder.Path();
    for (const KeyCase& c : cases) {
        WriteFile(dir + "/tools.config", std::string(c.config) + "\n");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-c", dir + "/tools.config"});
        RunResult r = RunProgram("qvx_filter", args, StandardHeader() + EventBytes(Fixture()));
        ASSERT_EQ(r.status, 0) << c.config << r.err;
        EXPECT_EQ(Numbers(ParseEvents(r.out.substr(3072))), c.passed) << c.config;
    }
}

// A -c path that names nothing to read is skipped, as before, but says so;
// a pipe is read like a file.
TEST(Filter, ConfigurationFileThatIsNoFile)
{
    TempFolder folder("filter-nofile");
    const std::string dir = folder.Path();
    const std::string stream = StandardHeader() + EventBytes(Fixture());
    struct Case {
        std::string path;
        std::string warning;
    };
    const Case cases[] = {
        {dir + "/missing.config", "-c " + dir + "/missing.config: No such file or directory"},
        {dir, "-c " + dir + " is a folder"},
        {"/dev/null", "-c /dev/null is a device"},
    };
    for (const Case& c : cases) {
        RunResult r = RunProgram("qvx_filter", {"-A", "-c", c.path}, stream);
        EXPECT_EQ(r.status, 0) << r.err;
        // The whole error output is compared, so a second message of any kind fails the test.
        // Passing 0 and 3 shows that -A still works without the file.
        EXPECT_EQ(r.err, "qvx_filter: warning: " + c.warning + ": no configuration keys are read\n");
        EXPECT_EQ(Numbers(ParseEvents(r.out.substr(3072))), (std::vector<uint32_t>{0, 3})) << c.path;
    }
    WriteFile(dir + "/in.qvxlog", stream);
    // Bash replaces the process substitution with the path of a pipe. The key read from it adds
    // event 1 to the 0 and 3 of -A.
    RunResult piped = RunPipeline("qvx_filter -A -c <(echo PASS_DATA_B=YES) < '" + dir + "/in.qvxlog'");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(Numbers(ParseEvents(piped.out.substr(3072))), (std::vector<uint32_t>{0, 1, 3}));
}

TEST(Filter, UnreadableConfigurationFileIsAnError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFolder folder("filter-unreadable");
    const std::string dir = folder.Path();
    WriteFile(dir + "/locked.config", "PASS_ALL=YES\n");
    chmod((dir + "/locked.config").c_str(), 0);
    RunResult r = RunProgram("qvx_filter", {"-c", dir + "/locked.config"}, StandardHeader());
    // Unlike a missing file, which only gives a warning, one that exists but cannot be read stops
    // the tool.
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("configuration file"), std::string::npos) << r.err;
}

// Older-layout events are converted once and the header passed on says so.
TEST(Filter, ConvertedEventsAreMarkedHighres)
{
    LogEvent old;
    old.SetType(0);
    old.SetTimestamp(1500); // microseconds in the older layout
    old.SetData(0x41);
    old.SetNumber((1u << 31) | (1u << 29) | 7u); // data bit 8, framing error, number 7
    std::string stream = HeaderBlock("version:7.0.12\nhighres:0\n") + EventBytes({old});
    RunResult once = RunPipeline("qvx_filter -a", stream);
    // The second filter must see from the header that the events are already converted. Converting
    // again would turn 1,500,000 ns into 1,500,000,000 and make the outputs differ.
    RunResult twice = RunPipeline("qvx_filter -a | qvx_filter -a", stream);
    ASSERT_EQ(once.status, 0) << once.err;
    EXPECT_EQ(once.out, twice.out);
    EXPECT_NE(once.out.substr(0, 3072).find("highres:1\n"), std::string::npos);
    EXPECT_EQ(once.out.substr(0, 3072).find("highres:0"), std::string::npos);
    std::vector<LogEvent> events = ParseEvents(once.out.substr(3072));
    ASSERT_EQ(events.size(), 1u);
    // 1500 microseconds become 1,500,000 ns. Bits 31 and 29 leave the number field: the first
    // becomes data bit 8, so 0x41 turns into 0x141, the second the error value 1, and 7 stays as
    // the number.
    EXPECT_EQ(events[0].Timestamp(), 1500000u);
    EXPECT_EQ(events[0].Data(), 0x141);
    EXPECT_EQ(events[0].Error(), 1);
    EXPECT_EQ(events[0].Number(), 7u);
}

TEST(Filter, BadInput)
{
    // Shorter than a header block.
    RunResult r = RunProgram("qvx_filter", {"-a"}, std::string(100, 'x'));
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("3072"), std::string::npos);
    EXPECT_TRUE(r.out.empty());

    // A block that is no header: defaults (older layout), the events still flow.
    r = RunProgram("qvx_filter", {"-a"}, std::string(3072, '\x7f') + EventBytes({MakeEvent(0, 0, 1)}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), 3072u + 24u);

    // A truncated last event is dropped with a warning; the whole ones pass.
    std::string stream = StandardHeader() + EventBytes(Fixture());
    r = RunProgram("qvx_filter", {"-a"}, stream + std::string(10, '\0'));
    EXPECT_EQ(r.status, 0);
    // Of the seven events -a passes 0 to 4, so 3072 + 5 * 24 = 3192 bytes; the 10 stray bytes must
    // not show up.
    EXPECT_EQ(r.out.size(), 3072u + 5u * 24u);
    EXPECT_NE(r.err.find("warning"), std::string::npos);
}

TEST(Filter, CommandLine)
{
    RunResult r = RunProgram("qvx_filter", {"-h"}, "");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("pass time range in seconds like 1.24,2.54"), std::string::npos);
    r = RunProgram("qvx_filter", {"--bogus"}, "");
    EXPECT_EQ(r.status, 255);
    // -V wins over -a and needs no input: the empty stream would otherwise fail for want of a
    // header.
    r = RunProgram("qvx_filter", {"-V", "-a"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "7.0.12-2-g99e9863d\n") << "the long version text";
}

// A reader downstream that goes away ends the tool quietly with 0.
TEST(Filter, DeadReaderEndsQuietly)
{
    // 200000 events of 24 bytes are 4.8 million bytes, far more than a pipe holds by default, so
    // the tool is still writing when the reader closes after 10000.
    std::vector<LogEvent> many(200000, MakeEvent(0, 1, 1));
    ProcessOptions options;
    options.closeStdoutAfter = 10000;
    RunResult r = RunProgram("qvx_filter", {"-a"}, StandardHeader() + EventBytes(many), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// A full disk is an error, not a success.
TEST(Filter, WriteErrorIsReported)
{
    // /dev/full can be opened but fails each write with no space left. The output is only 3192
    // bytes, so the failure may first show when a buffer is flushed at the end.
    RunResult r = RunPipeline("qvx_filter -a > /dev/full", StandardHeader() + EventBytes(Fixture()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

} // namespace
