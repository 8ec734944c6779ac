/*
 * Checks how the tools' configuration file is read and written, using real files in a temporary
 * folder. The reading tests pass a path to ReadConfigFile together with an argument object that
 * records the keys and values it is given, and then compare that record with the expected one.
 * Other tests write the default file, read it back and look at its text. The folder is made before
 * each test and removed with its contents afterwards.
 */
#include "toolchain/Arguments.h"
#include "toolchain/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qvx::app;

namespace {

// Records every key line handed over, in order.
class RecordingArgs : public Arguments {
public:
    // These tests parse no command line, so the base gets an empty argument vector.
    RecordingArgs() : Arguments(0, nullptr) {}
    bool ParseCommandLine() override { return true; }
    // Records the pair before answering, so refused keys are seen too. Only KNOWN is accepted; the
    // rows with several other keys thereby show that reading goes on after a false.
    bool ApplyConfigKey(const wxString& key, const wxString& value) override
    {
        pairs.emplace_back(key.utf8_string(), value.utf8_string());
        return key == "KNOWN";
    }
    std::vector<std::pair<std::string, std::string>> pairs;
};

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep the folders of tests that run at the same time
        // apart.
        dir = std::filesystem::temp_directory_path() /
            ("qvx_config_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Binary mode keeps "\r\n" exactly as given, and an existing file of that name is replaced.
    // The unnamed stream closes at the end of its statement, so the text is in the file before the
    // path is returned.
    std::string Write(const std::string& name, const std::string& text)
    {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir;
};

TEST_F(ConfigFileTest, FileNameIsTheBareName)
{
    EXPECT_EQ(ConfigFileName(), "qvx_tools.config");
}

TEST_F(ConfigFileTest, LinesBecomeKeysAndValues)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        Pairs expected;
    };
    // A line is cut at its first "=", so "FORMAT=a=b=c" gives the key FORMAT and the value
    // "a=b=c". Keys are turned to upper case, values keep theirs, and a line without "=" is a key
    // with an empty value.
    const Case cases[] = {
        {"bitrate=9600\n", {{"BITRATE", "9600"}}},
        {"BITRATE = 9600\n", {{"BITRATE ", " 9600"}}}, // nothing trimmed
        {"  # not a comment\n", {{"  # NOT A COMMENT", ""}}}, // only column one counts
        {"# comment\n\n#x=1\n", {}},
        {"DATA_A=yes \r\nDATA_B=NO\r\n", {{"DATA_A", "yes "}, {"DATA_B", "NO"}}},
        {"FORMAT=a=b=c", {{"FORMAT", "a=b=c"}}}, // last line without LF
        {"NOEQUALS\nEMPTY=\n", {{"NOEQUALS", ""}, {"EMPTY", ""}}},
        {"Prefix=Dätä\n", {{"PREFIX", "Dätä"}}},
        {"", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        RecordingArgs args;
        const auto path = Write("case" + std::to_string(n++), c.text);
        ASSERT_TRUE(ReadConfigFile(path, args)) << c.text;
        EXPECT_EQ(args.pairs, c.expected) << c.text;
    }
}

TEST_F(ConfigFileTest, MissingFileAppliesNothing)
{
    RecordingArgs args;
    EXPECT_FALSE(ReadConfigFile((dir / "missing.config").string(), args));
    EXPECT_TRUE(args.pairs.empty());
}

TEST_F(ConfigFileTest, UnreadableFileIsAFailure)
{
    // A folder opens like a file but gives a read error.
    RecordingArgs args;
    EXPECT_FALSE(ReadConfigFile(dir.string(), args));
    EXPECT_TRUE(args.pairs.empty());
}

// Files from anywhere: nothing of a file beyond the bounds is applied.
TEST_F(ConfigFileTest, BoundsAndKindsRefuseTheWholeFile)
{
    // Exactly as many bytes as a line may have; the rows below go just under or over that.
    const std::string longest(kMaxConfigLineBytes, 'v');
    struct Case {
        std::string path;
        bool ok;
        std::string why;
    };
    const Case cases[] = {
        {Write("longest", "A=1\n" + longest.substr(2) + "\r\n"), true, ""},
        {Write("long", "A=1\n" + longest + "v\nB=2\n"), false, "line 2 is longer than 65536 bytes"},
        {Write("no line end", std::string(kMaxConfigLineBytes + 1, 'k')), false, "line 1 is longer than 65536 bytes"},
        {Write("large", std::string(kMaxConfigFileBytes + 1, '\n')), false, "is larger than 4194304 bytes"},
        {"/dev/zero", false, "is a device"},
        {dir.string(), false, "is a folder"},
    };
    for (const Case& c : cases) {
        RecordingArgs args;
        std::string why;
        EXPECT_EQ(ReadConfigFile(c.path, args, &why), c.ok) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        // The "long" row has a good line before the bad one, so an empty record shows that no key
        // is applied until the whole file has been accepted.
        if (!c.ok) {
            EXPECT_TRUE(args.pairs.empty()) << c.path;
        }
    }
}

TEST_F(ConfigFileTest, PipeIsReadLikeAFile)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "known=1\n#x\nother=2";
    // Written in full before anyone reads, which works because these few bytes fit into the pipe's
    // own buffer.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // With the write end still open the reader would never see the end of the input and would wait
    // forever.
    close(fds[1]);
    RecordingArgs args;
    EXPECT_TRUE(ReadConfigFile("/proc/self/fd/" + std::to_string(fds[0]), args));
    // The path names this descriptor, so it has to stay open until the read is over.
    close(fds[0]);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(args.pairs, (Pairs{{"KNOWN", "1"}, {"OTHER", "2"}}));
}

TEST_F(ConfigFileTest, DefaultFileIsStableAndReadable)
{
    const auto path = (dir / "qvx_tools.config").string();
    ASSERT_TRUE(WriteDefaultConfigFile(path));
    const std::string first = Slurp(path);
    // Puts other content in place, so the second write has to replace the file and not add to it
    // or leave it alone.
    Write("qvx_tools.config", "old content that is longer than nothing\n");
    ASSERT_TRUE(WriteDefaultConfigFile(path));
    EXPECT_EQ(Slurp(path), first);
    EXPECT_EQ(first, std::string(DefaultConfigText()));
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(first.rfind("# VORNIKA Analyzer tool chain configuration file\n", 0), 0u);
    EXPECT_TRUE(first.ends_with("FORMAT=i\n\n"));

    RecordingArgs args;
    ASSERT_TRUE(ReadConfigFile(path, args));
    std::vector<std::string> keys;
    for (const auto& [k, v] : args.pairs) {
        keys.push_back(k + "=" + v);
    }
    // The order counts as well as the values; an entry that ends in "=" is a key with an empty
    // value.
    const std::vector<std::string> expected = {
        "BAUDRATE=115200",    "DATAFORMAT=8N1",    "DATA_A=YES",         "DATA_B=YES",
        "AUXIO1=0",           "AUXIO2=0",          "INITIATE_ALWAYS=NO", "LOGGING_SIGNALS=",
        "LOGIC_MODE=NO",      "TRANSFER_DELAY=1",  "WIRING=0",           "VERBOSE=NO",
        "DATETIME_SUFFIX=NO", "NUMERIC_SUFFIX=NO", "PREFIX=x",           "SPLIT_NUMBER=1000000",
        "PASS_ALL=NO",        "PASS_DATA_A=NO",    "PASS_DATA_B=NO",     "PASS_ALL_SIGNALS=NO",
        "PASS_SIGNALS=",      "PASS_SELECTION=",   "PASS_TIME=",         "DISABLE_LINEFEED=NO",
        "FORMAT=i",
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(ConfigFileTest, SectionBannersInOrder)
{
    const std::string text(DefaultConfigText());
    const std::string rule = "#" + std::string(66, '-') + "\n";
    std::size_t at = 0;
    for (const char* title : {"# Recorder related configuration options", "# Split related configuration options",
                              "# filter related configuration options", "# Output related configuration options"}) {
        const std::string banner = rule + title + "\n" + rule;
        // The search starts behind the banner found before, so a banner that comes too early in
        // the text is not found and the test fails.
        const auto found = text.find(banner, at);
        ASSERT_NE(found, std::string::npos) << title;
        at = found + banner.size();
    }
}

TEST_F(ConfigFileTest, WriteFailuresAreReported)
{
    // The parent folders do not exist, and the writer is expected to fail rather than create them.
    EXPECT_FALSE(WriteDefaultConfigFile((dir / "no" / "such" / "folder" / "x.config").string()));
    if (std::filesystem::exists("/dev/full")) {
        // Opens, but every write fails: not a success.
        EXPECT_FALSE(WriteDefaultConfigFile("/dev/full"));
    }
}

} // namespace
