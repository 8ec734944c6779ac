/*
 * Checks the configuration file reader and writer against real files in a temporary folder made
 * for each test. Texts go to disk through the fixture, ReadConfigFile hands the lines to a
 * recording Arguments, and the recorded pairs are compared in order. The default file is checked
 * as exact text, as parsed keys and by its section banners, so a change to the default text
 * usually needs a change here too.
 */
#include "recorder/toolchain/Arguments.h"
#include "recorder/toolchain/ConfigFile.h"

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
    // No command line is given, so what ends up in pairs comes from ApplyConfigKey alone.
    RecordingArgs() : Arguments(0, nullptr) {}
    bool ParseCommandLine() override { return true; }
    bool ApplyConfigKey(const wxString& key, const wxString& value) override
    {
        pairs.emplace_back(key.utf8_string(), value.utf8_string());
        // False for other keys, which shows that the reader carries on after a rejected key:
        // NOEQUALS is refused below and EMPTY still arrives.
        return key == "KNOWN";
    }
    std::vector<std::pair<std::string, std::string>> pairs;
};

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() /
            ("qvx_config_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const auto path = dir / name;
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the path is returned. Binary mode keeps "\r\n" as written.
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
    // The "DATA_A=yes \r\n" case traced: the CR is dropped first, the line is split at "=", and
    // the value stays "yes " with its blank and its lower case, since only keys are upper-cased.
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
        // A new recorder for each case, as pairs is never cleared and would carry over earlier
        // lines.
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
    // The false comes from the stream's bad state after the loop, not from the check after
    // opening.
    EXPECT_FALSE(ReadConfigFile(dir.string(), args));
    EXPECT_TRUE(args.pairs.empty());
}

TEST_F(ConfigFileTest, DefaultFileIsStableAndReadable)
{
    const auto path = (dir / "qvx_tools.config").string();
    ASSERT_TRUE(WriteDefaultConfigFile(path));
    const std::string first = Slurp(path);
    // Puts other text in the way, so a writer that appended or left an existing file alone would
    // differ from the first result.
    Write("qvx_tools.config", "old content that is longer than nothing\n");
    ASSERT_TRUE(WriteDefaultConfigFile(path));
    EXPECT_EQ(Slurp(path), first);
    EXPECT_EQ(first, std::string(DefaultConfigText()));
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // first line.
    EXPECT_EQ(first.rfind("# VORNIKA Analyzer tool chain configuration file\n", 0), 0u);
    EXPECT_TRUE(first.ends_with("FORMAT=i\n\n"));

    RecordingArgs args;
    ASSERT_TRUE(ReadConfigFile(path, args));
    std::vector<std::string> keys;
    for (const auto& [k, v] : args.pairs) {
        // An empty value leaves "KEY=", the same as a line without "=" would give.
        keys.push_back(k + "=" + v);
    }
    // Compared as a whole, so a key added, removed or moved in the default text must be changed
    // here in the same place.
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
    // Each search starts behind the banner found before it, so a banner that is present but out of
    // order is not found.
    std::size_t at = 0;
    for (const char* title : {"# Recorder related configuration options", "# Split related configuration options",
                              "# filter related configuration options", "# Output related configuration options"}) {
        const std::string banner = rule + title + "\n" + rule;
        const auto found = text.find(banner, at);
        // Must stop the test here: npos plus the banner's length would wrap to a small offset for
        // the next search.
        ASSERT_NE(found, std::string::npos) << title;
        at = found + banner.size();
    }
}

TEST_F(ConfigFileTest, WriteFailuresAreReported)
{
    // Opening for writing creates no missing parent folders, so this fails at fopen.
    EXPECT_FALSE(WriteDefaultConfigFile((dir / "no" / "such" / "folder" / "x.config").string()));
    // Not every system has this device, so the check is left out where it is missing.
    if (std::filesystem::exists("/dev/full")) {
        // Opens, but every write fails: not a success.
        EXPECT_FALSE(WriteDefaultConfigFile("/dev/full"));
    }
}

} // namespace
