// qvx_split through real pipes: names, counts, time slices, kept files, refusals.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace qvx::testsupport;
namespace fs = std::filesystem;

namespace {

// Builds one event per entry, numbered from 0 in list order. The times are whole seconds turned
// into nanoseconds; the entries are 64-bit, so the product does not overflow at the values used
// here.
std::vector<LogEvent> EventsAtSeconds(const std::vector<uint64_t>& seconds)
{
    std::vector<LogEvent> events;
    uint32_t n = 0;
    for (uint64_t s : seconds)
        events.push_back(MakeEvent(0, s * 1000000000u, 'x', 0, 0, n++));
    return events;
}

// Lists everything in the folder, a configuration file included. Directory order is unspecified,
// so the names are sorted to compare with a fixed list. The sort goes by character code: '(' comes
// before '.', which puts "x(1).qvxlog" ahead of "x.qvxlog".
std::vector<std::string> FileNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Derives the count from the file size: a header of 3072 bytes, then 24 bytes per event. The
// subtraction is unsigned, so the file must hold at least a whole header; the division drops a
// partial event at the end.
std::size_t EventsIn(const std::string& path)
{
    return (ReadFile(path).size() - 3072) / 24;
}

// One row of the table. The files are listed in the sorted order of FileNames, and counts[i]
// belongs to files[i], so both lists need the same length. The args leave out --dir, which the
// test adds.
struct SplitCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<uint64_t> seconds;
    std::vector<std::string> files;
    std::vector<std::size_t> counts;
};

class SplitOptions : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitOptions, WritesTheFiles)
{
    const SplitCase& c = GetParam();
    TempFolder folder(std::string("split-") + c.name);
    const std::string dir = folder.Path();
    std::vector<std::string> args = c.args;
    // The folder goes in front because the last of the args may be the bare file prefix, as "rec"
    // in the numeric case.
    args.insert(args.begin(), {"--dir", dir});
    // Start time 0 makes the event seconds count from 1970-01-01, which the date_time names rely
    // on. The extra text makes this header differ from a default one, so the comparison below
    // shows that the input's own header is copied.
    std::string header = StandardHeader(0, "configfile:\n");
    RunResult r = RunProgram("qvx_split", args, header + EventBytes(EventsAtSeconds(c.seconds)));
    ASSERT_EQ(r.status, 0) << r.err;
    // This has to stop the test on a mismatch, since the loop below opens the files by these
    // names.
    ASSERT_EQ(FileNames(dir), c.files);
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        // Each piece begins with the complete header of the input, so it can be read as a record
        // by itself.
        EXPECT_EQ(ReadFile(dir + "/" + c.files[i]).substr(0, 3072), header) << c.files[i];
        EXPECT_EQ(EventsIn(dir + "/" + c.files[i]), c.counts[i]) << c.files[i];
    }
}

// With -t the suffix follows the slice and not the number of files made: at 60 s, the times 10, 70
// and 250 fall into slices 0, 1 and 4, hence xaa, xab and xae. The option -k counts files that
// exist, not slices: in keep_with_gaps slices 0, 2 and 5 hold events, and the last two files, xac
// and xaf, stay. The case name becomes part of the test name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitOptions,
    ::testing::Values(
        SplitCase{"defaults", {}, {1, 2, 3}, {"xaa.qvxlog"}, {3}},
        SplitCase{"count3", {"-n", "3"}, {1, 2, 3, 4, 5, 6, 7}, {"xaa.qvxlog", "xab.qvxlog", "xac.qvxlog"}, {3, 3, 1}},
        SplitCase{
            "numeric", {"-d", "-a", "3", "-n", "2", "rec"}, {1, 2, 3}, {"rec000.qvxlog", "rec001.qvxlog"}, {2, 1}},
        SplitCase{
            "bare_prefix", {"-a", "0", "-n", "1"}, {1, 2, 3}, {"x(1).qvxlog", "x(2).qvxlog", "x.qvxlog"}, {1, 1, 1}},
        SplitCase{"time60", {"-t", "60"}, {10, 70, 250}, {"xaa.qvxlog", "xab.qvxlog", "xae.qvxlog"}, {1, 1, 1}},
        SplitCase{"keep2", {"-n", "1", "-k", "2"}, {1, 2, 3, 4, 5}, {"xad.qvxlog", "xae.qvxlog"}, {1, 1}},
        SplitCase{"keep_with_gaps", {"-t", "10", "-k", "2"}, {1, 25, 55, 56}, {"xac.qvxlog", "xaf.qvxlog"}, {1, 2}},
        SplitCase{"date_time",
                  {"-D", "-n", "2"},
                  {0, 1, 3661},
                  {"19700101-00h00m00s.qvxlog", "19700101-01h01m01s.qvxlog"},
                  {2, 1}},
        SplitCase{"no_events", {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The printed line is the suffix alone, without prefix or extension. The header starts one day
// after the epoch (86400 s) and the event comes 5 s later, which gives 19700102-00h00m05s.
TEST(Split, DateTimeSuffixesArePrinted)
{
    TempFolder folder("split-dt-print");
    const std::string dir = folder.Path();
    RunResult r =
        RunProgram("qvx_split", {"--dir", dir, "-D", "p"}, StandardHeader(86400) + EventBytes(EventsAtSeconds({5})));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "19700102-00h00m05s\n");
    EXPECT_EQ(FileNames(dir), std::vector<std::string>{"p19700102-00h00m05s.qvxlog"});
}

// An existing name is never overwritten: every run finds a free name.
TEST(Split, NeverOverwritesAnExistingFile)
{
    TempFolder folder("split-collide");
    const std::string dir = folder.Path();
    // Each run stores its own number as the event time, so the timestamps checked below tell which
    // run wrote which file.
    for (int run = 0; run < 3; ++run) {
        std::vector<LogEvent> events = EventsAtSeconds({static_cast<uint64_t>(run)});
        RunResult r = RunProgram("qvx_split", {"--dir", dir}, StandardHeader() + EventBytes(events));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    ASSERT_EQ(FileNames(dir), (std::vector<std::string>{"xaa(1).qvxlog", "xaa(2).qvxlog", "xaa.qvxlog"}));
    EXPECT_EQ(ParseEvents(ReadFile(dir + "/xaa.qvxlog").substr(3072))[0].Timestamp(), 0u);
    EXPECT_EQ(ParseEvents(ReadFile(dir + "/xaa(1).qvxlog").substr(3072))[0].Timestamp(), 1000000000u);
    EXPECT_EQ(ParseEvents(ReadFile(dir + "/xaa(2).qvxlog").substr(3072))[0].Timestamp(), 2000000000u);
}

// With one event per file and two files kept, five events make xaa to xae, and the three oldest
// are removed in the order they were made.
TEST(Split, VerboseRemoveLinesAndRights)
{
    TempFolder folder("split-verbose");
    const std::string dir = folder.Path();
    // The umask is set in the same shell that starts the tool, which inherits it. A file created
    // with 0666 under umask 027 ends up as 0640, the rights checked below.
    RunResult r = RunPipeline("umask 027; qvx_split -v -n 1 -k 2 --dir '" + dir + "'",
                              StandardHeader() + EventBytes(EventsAtSeconds({1, 2, 3, 4, 5})));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Remove file " + dir + "/xaa.qvxlog OK\nRemove file " + dir + "/xab.qvxlog OK\nRemove file " + dir +
                  "/xac.qvxlog OK\n");
    struct stat st {};
    ASSERT_EQ(stat((dir + "/xae.qvxlog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The bad value comes either from the args or from the configuration text; an empty config means
// that no configuration file is written or passed.
struct RefusedCase {
    std::vector<std::string> args;
    std::string config;
};

TEST(Split, RefusesEndlessSplitting)
{
    const RefusedCase cases[] = {
        {{"-n", "0"}, ""},         {{"-n", "-1"}, ""},       {{"-t", "0"}, ""},
        {{"-t", "-5"}, ""},        {{"-k", "0"}, ""},        {{"-a", "9"}, ""},
        {{"-n", "536870912"}, ""}, {{}, "SPLIT_NUMBER=0\n"}, {{}, "split_time=-3\n"},
    };
    for (const RefusedCase& c : cases) {
        TempFolder folder("split-refused");
        const std::string dir = folder.Path();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--dir", dir});
        if (!c.config.empty()) {
            WriteFile(dir + "/tools.config", c.config);
            args.insert(args.end(), {"-c", dir + "/tools.config"});
        }
        // The input itself is valid and holds events, so the refusal can only come from the option
        // value.
        RunResult r = RunProgram("qvx_split", args, StandardHeader() + EventBytes(EventsAtSeconds({1, 2})));
        EXPECT_EQ(r.status, 255) << c.config << (c.args.empty() ? "" : c.args[0] + " " + c.args[1]);
        EXPECT_FALSE(r.err.empty());
        // The configuration file lies in the output folder and is the one file allowed there; a
        // refused run must add none.
        EXPECT_EQ(FileNames(dir).size(), c.config.empty() ? 0u : 1u);
    }
}

// The tool does not create the folder given with --dir; it fails and names the path.
TEST(Split, MissingFolderIsAnError)
{
    TempFolder folder("split-missing");
    const std::string dir = folder.Path();
    RunResult r =
        RunProgram("qvx_split", {"--dir", dir + "/not-there"}, StandardHeader() + EventBytes(EventsAtSeconds({1})));
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("not-there"), std::string::npos) << r.err;
}

// The file's PREFIX wins over "other" and its SPLIT_NUMBER=2 over -n 5. Three events then give two
// files, where a limit of 5 would have given one.
TEST(Split, ConfigurationKeysReplaceTheCommandLine)
{
    TempFolder folder("split-config");
    const std::string dir = folder.Path();
    WriteFile(dir + "/tools.config", "PREFIX=part_\nNUMERIC_SUFFIX=yes\nSPLIT_NUMBER=2\n");
    RunResult r = RunProgram("qvx_split", {"--dir", dir, "-n", "5", "-c", dir + "/tools.config", "other"},
                             StandardHeader() + EventBytes(EventsAtSeconds({1, 2, 3})));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"part_00.qvxlog", "part_01.qvxlog", "tools.config"}));
}

// With both suffix keys set, the date-time form wins over the numeric one. A file is named after
// its first event, not its slice start: the second slice begins at 60 s, but the name says
// 00h01m01s. The default prefix "x" does not appear in such names.
TEST(Split, DateTimeAndTimeKeys)
{
    TempFolder folder("split-config-time");
    const std::string dir = folder.Path();
    WriteFile(dir + "/tools.config", "DATETIME_SUFFIX=YES\nNUMERIC_SUFFIX=yes\nSPLIT_TIME=60\n");
    RunResult r = RunProgram("qvx_split", {"--dir", dir, "-c", dir + "/tools.config"},
                             StandardHeader() + EventBytes(EventsAtSeconds({1, 61, 62})));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "19700101-00h00m01s\n19700101-00h01m01s\n");
    EXPECT_EQ(FileNames(dir),
              (std::vector<std::string>{"19700101-00h00m01s.qvxlog", "19700101-00h01m01s.qvxlog", "tools.config"}));
    EXPECT_EQ(EventsIn(dir + "/19700101-00h01m01s.qvxlog"), 2u);
}

// The -n at the end lacks its value, so status 0 shows that parsing ended at -V.
TEST(Split, VersionStopsTheParse)
{
    RunResult r = RunProgram("qvx_split", {"-V", "-n"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.out.empty());
}

} // namespace

namespace {

// Slices without events are skipped by arithmetic: two events 2^55 ns (about
// 417 days) apart give two files at once, the names show the gap, and only the
// files made print a date-time line.
TEST(Split, EmptySlicesAreSkippedNotWalked)
{
    // 2^55 ns is 36028797 whole seconds, so with slices of 1 s the second event falls into slice
    // 36028797. That number needs the eight digits asked for with -a 8. It is also 3 s short of
    // 417 days, hence the dated name 19710221-23h59m57s.
    const uint64_t late = uint64_t{1} << 55;
    const std::string stream =
        StandardHeader() + EventBytes({MakeEvent(0, 5, 'a', 0, 0, 0), MakeEvent(0, late, 'b', 0, 0, 1)});
    TempFolder numeric("split-gap");
    RunResult r = RunProgram("qvx_split", {"--dir", numeric.Path(), "-t", "1", "-d", "-a", "8"}, stream);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileNames(numeric.Path()), (std::vector<std::string>{"x00000000.qvxlog", "x36028797.qvxlog"}));

    TempFolder dated("split-gap-dated");
    r = RunProgram("qvx_split", {"--dir", dated.Path(), "-t", "1", "-D"}, stream);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "19700101-00h00m00s\n19710221-23h59m57s\n");
    EXPECT_EQ(FileNames(dated.Path()),
              (std::vector<std::string>{"19700101-00h00m00s.qvxlog", "19710221-23h59m57s.qvxlog"}));
}

} // namespace
