// End to end: the exit codes and messages of qvx_record for every
// informational exit and every error, as one table.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Scenarios.h"
#include "recorder/tests/RecordE2e.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvx::testsupport;
using namespace qvx::recordertest;
namespace fs = std::filesystem;

namespace {

// Runs qvx_record to its end in a sandbox and checks the exit status, the messages and the
// analyzer commands in situations where no recording should start. Most of them are rows of one
// table: a row gives the arguments, the simulated analyzers and the environment, and a single loop
// runs the program and compares the results. Situations that first need a prepared file, folder or
// very long path have tests of their own after the table. Each run gets its own sandbox, with the
// scenario, files and environment set before the program starts.
struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string scenario; // "" the scripted one; "none" no simulated analyzer
    std::map<std::string, std::string> env;
    int status;
    // The empty string is found in any text, so a row with "" here accepts whatever standard error
    // holds.
    std::string err; // contained in standard error
    // Compared as a whole, so "" demands that nothing at all was printed there.
    std::string out; // standard output, exactly
};

// The rows fill Case by position, so a new or moved member has to be matched in every row.
std::vector<Case> Cases()
{
    // The expected texts rely on what Devices() sets up: QVX00001 is a QVX-RS232, and the second
    // analyzer, QVX00002, is a QVX-RS485-PLUS.
    const std::string one = scenarios::Devices(1);
    const std::string two = scenarios::Devices(2);
    // Values out of range do not all end alike: --io1=13 is outside 0...12 and fails with the
    // usage text, while --nice 11 is outside 0...10 and only gives a warning, with 0 taken and
    // status 0. The two -V rows fix an order: the version is printed despite a remote quit beside
    // it, but a bad value after -V still ends in an error with nothing on standard output.
    return {
        {"help", {"-h"}, "", {}, kError, "Usage: qvx_record", ""},
        {"aux io out of range",
         {"--io1=13"},
         "",
         {},
         kError,
         "'13' is outside 0...12, the range of option 'io1'.\nqvx_record [options]\nUsage: qvx_record",
         ""},
        {"unknown option", {"--no-such-option"}, "", {}, kError, "Usage: qvx_record", ""},
        {"unknown transmission", {"--transmission=serial"}, "", {}, kError, "Usage: qvx_record", ""},
        {"hidden option without debug level", {"--debug"}, "", {}, kError, "Usage: qvx_record", ""},
        {"version wins", {"-V", "--io1=5", "-r", "quit"}, "", {}, 0, "", "7.0.12-2-g99e9863d\n"},
        {"version after a bad line", {"-V", "--io1=13"}, "", {}, kError, "Usage", ""},
        {"create config", {"-C", "-c", "other.config"}, "", {}, 0, "", "Create qvx_tools.config...OK\n"},
        {"missing config", {"-c", "missing.config"}, "", {}, kError, "Can't open missing.config", ""},
        {"config path with a line break", {"-c", "a\nb.config"}, "", {}, kError, "line break", ""},
        {"config file without an end", {"-c", "/dev/zero"}, "", {}, kError, "Can't open /dev/zero: is a device", ""},
        {"config file that is a folder", {"-c", "."}, "", {}, kError, "Can't open .: is a folder", ""},
        {"unknown remote word", {"--remote=halt"}, "", {}, kError, "Wrong command: halt", ""},
        {"remote words are case-sensitive", {"-r", "Start"}, "", {}, kError, "Wrong command: Start", ""},
        {"remote quit without a recorder", {"-r", "quit"}, "", {}, kError, "No recorder took the command \"quit\"", ""},
        {"no analyzer", {}, "none", {}, kError, "No analyzer found", ""},
        {"no analyzer with that number",
         {"-n", "QVX99999"},
         one,
         {},
         kError,
         "No analyzer found with S/N:QVX99999",
         ""},
        {"two analyzers",
         {},
         two,
         {},
         kError,
         "Found more than one analyzer. Please select one\nwith parameter --serno=QVXxxxxx or -nQVXxxxxx\n"
         "Found analyzers:\nFound QVX-RS232 with S/N QVX00001\nFound QVX-RS485-PLUS with S/N QVX00002\n",
         ""},
        {"show no analyzers", {"--show-analyzers"}, "none", {}, 0, "", ""},
        {"show one analyzer", {"--show-analyzers"}, one, {}, 0, "", "Found QVX-RS232 with S/N QVX00001\n"},
        {"show two analyzers",
         {"--show-analyzers"},
         two,
         {},
         0,
         "",
         "Found QVX-RS232 with S/N QVX00001\nFound QVX-RS485-PLUS with S/N QVX00002\n"},
        {"warning for a value taken otherwise",
         {"--show-analyzers", "--nice", "11"},
         one,
         {},
         0,
         "qvx_record: warning: --nice 11 is outside 0...10: 0 is taken\n",
         "Found QVX-RS232 with S/N QVX00001\n"},
        {"show the selected analyzer",
         {"--show-analyzers", "-n", "QVX00002"},
         two,
         {},
         0,
         "",
         "Found QVX-RS485-PLUS with S/N QVX00002\n"},
        {"memory test", {"--memory-test"}, one, {}, 0, "Analyzer memory test: OK", ""},
        {"memory test fails",
         {"--memory-test"},
         "clock virtual\ndevice \"QVX-RS232\" QVX00001 loaded memory-fail\n",
         {},
         kError,
         "Analyzer memory test: FAILED!",
         ""},
        {"missing firmware file",
         {"-f", "no-such-image.bin"},
         one,
         {{"QVX_DEBUG_LEVEL", "1"}},
         kError,
         "Cannot open/read the given firmware file!\nno-such-image.bin: No such file or directory",
         ""},
        {"firmware file that is a folder",
         {"-f", "."},
         one,
         {{"QVX_DEBUG_LEVEL", "1"}},
         kError,
         "Cannot open/read the given firmware file!\n.: is a folder",
         ""},
        {"placeholder firmware refused by a real analyzer",
         {},
         "clock virtual\ndevice \"QVX-RS232\" QVX00001 empty real-bridge\n",
         {},
         kError,
         "The analyzer needs its firmware, and this build has no firmware image of the maker: give the maker's "
         "image with -f",
         ""},
        {"firmware transfer stalls (not blamed on the image)",
         {},
         "clock virtual\ndevice \"QVX-RS232\" QVX00001 empty stall-download 50000\n",
         {},
         kError,
         "Firmware transfer fails: the analyzer takes no more data",
         ""},
        {"output file cannot be created",
         {"-o", "no/such/folder/out.qvxlog"},
         one,
         {},
         kError,
         "Cannot open/access output file",
         ""},
    };
}

// The checks are EXPECT, not ASSERT, so one failing row does not keep the rows after it from
// running.
TEST(RecorderExits, Table)
{
    for (const Case& c : Cases()) {
        // Adds the row's name to each failure below, as the line numbers are the same for all
        // rows.
        SCOPED_TRACE(c.what);
        // Made anew for each row, so that a config file created or a command logged by one row
        // cannot affect the next.
        Sandbox sandbox;
        // With "none" no scenario is set at all, which differs from "": that one falls back to the
        // scripted analyzer.
        if (c.scenario != "none")
            sandbox.SetScenario(c.scenario.empty() ? scenarios::kScripted : c.scenario);
        for (const auto& [name, value] : c.env)
            sandbox.SetEnv(name, value);
        const RunResult r = RunProgram(sandbox, "qvx_record", c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, c.out) << "messages go to standard error, never into the stream";
        // None of these started a recording.
        for (const auto& command : sandbox.Commands()) {
            // 5w is the command that starts the analyzer. It must be missing even where the
            // program does talk to the device, as in the memory test.
            EXPECT_NE(command, "5w");
        }
    }
}

// The path is valid and the file readable, so the refusal comes from the length alone: the header
// stores the config file's path.
TEST(RecorderExits, ConfigPathTooLongForTheHeader)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    sandbox.WriteFile("long.config", "BITRATE=19200\n");
    std::string path;
    for (int i = 0; i < 1500; ++i) {
        // Each "./" adds two characters without changing the file meant: 1500 of them and
        // "long.config" make 3011 characters.
        path += "./";
    }
    path += "long.config";
    const RunResult r = RunProgram(sandbox, "qvx_record", {"-c", path});
    EXPECT_EQ(r.status, kError);
    EXPECT_NE(r.err.find("The record header cannot hold these settings"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    for (const auto& command : sandbox.Commands()) {
        EXPECT_NE(command, "5w") << "refused before the analyzer starts";
    }
}

TEST(RecorderExits, CreatedConfigFileMatchesTheTemplate)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    // Fatal on failure, since the checks below need the file this run creates.
    ASSERT_EQ(RunProgram(sandbox, "qvx_record", {"--create-config-file"}).status, 0);
    const std::string text = ReadFile(sandbox.Path("qvx_tools.config"));
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("# VORNIKA Analyzer tool chain configuration file\n", 0), 0u);
    // What the comments say agrees with the options.
    for (const char* line : {"TRANSFER_DELAY=1\n", "Valid are 0...100, default is 1.", "Valid are 1...20000000",
                             "#   12 = Output data frame (only QVX-RS485-PLUS)", "BAUDRATE=115200\n"}) {
        // The line break in some of the texts pins the whole value: "TRANSFER_DELAY=1\n" would not
        // match a setting of 10.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(RecorderExits, CreateConfigFailureIsAnError)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::kScripted);
    // A folder in the way: even the superuser cannot open it as a file.
    fs::create_directory(sandbox.Path("qvx_tools.config"));
    const RunResult r = RunProgram(sandbox, "qvx_record", {"-C"});
    EXPECT_EQ(r.status, kError);
    // The outcome is part of the line on standard output, as it is on success; only its last word
    // and the exit status differ.
    EXPECT_EQ(r.out, "Create qvx_tools.config...FAILED!\n");
}

TEST(RecorderExits, ConfigFileIsReadAfterTheCommandLine)
{
    Sandbox sandbox;
    sandbox.SetScenario(scenarios::Devices(2));
    // The file's serial number selects one of the two analyzers, so the
    // informational exit lists only that one.
    sandbox.WriteFile("sel.config", "SERIALNO=QVX00002\n");
    // QVX00001 exists too, so if the command line won, the run would still succeed but list the
    // QVX-RS232.
    const RunResult r = RunProgram(sandbox, "qvx_record", {"-n", "QVX00001", "-c", "sel.config", "--show-analyzers"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Found QVX-RS485-PLUS with S/N QVX00002\n");
}

} // namespace
