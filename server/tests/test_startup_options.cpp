/*
 * Runs command lines through ParseCommandLine and checks the options, the launch settings, the
 * exit code and the message that come back. Parse builds the argument array the way main receives
 * it, so a test lists just the arguments after the program name. Unless run is true the program is
 * to end with exitCode and message, which is why the tests of values check run first. The last two
 * tests cover the debug level and the decision to save the session at the close.
 */
#include "server/core/StartupOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx::server;

namespace {

ParsedCommandLine Parse(std::vector<std::string> args, int debugLevel = 0)
{
    // The program name goes in before any pointer is taken, since the pointers refer to the
    // strings in args and an insertion would move them. The closing null is not counted in the
    // size passed on, as with main. The strings end with this function, so the result must not
    // point into them.
    args.insert(args.begin(), "qvx_serv");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data(), debugLevel);
}

TEST(StartupOptions, DefaultsWithoutOptions)
{
    const auto p = Parse({});
    ASSERT_TRUE(p.run);
    EXPECT_FALSE(p.options.autostart);
    EXPECT_TRUE(p.options.highResolution);
    EXPECT_EQ(p.options.fifoSize, 10000000);
    EXPECT_EQ(p.options.language, 0);
    EXPECT_EQ(p.options.maxUsedMemory, 0);
    // With no option given the port is -1, which no real port can be.
    EXPECT_EQ(p.options.socketPort, -1);
    EXPECT_EQ(p.launch.transferDelay, 0);
    EXPECT_TRUE(p.launch.fileParameter.empty());
}

TEST(StartupOptions, ValuesAndTheirRanges)
{
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const ParsedCommandLine&)> holds;
        const char* what;
    };
    // Values out of range are treated in two ways. A fifo size below 1000000 or language 7 is
    // dropped and the default stays, with run still true, whereas a delay beyond 100 ends the
    // start and is tested with the errors below.
    const Case cases[] = {
        {{"-a", "-e", "--ignore-unsaved-data"},
         [](auto& p) { return p.options.autostart && p.options.startEmpty && p.options.ignoreUnsavedData; },
         "switches"},
        {{"--fifo-size=999999"}, [](auto& p) { return p.options.fifoSize == 10000000; }, "fifo below 1 MB ignored"},
        {{"--fifo-size=1000000"}, [](auto& p) { return p.options.fifoSize == 1000000; }, "fifo of 1 MB taken"},
        {{"-l", "7"}, [](auto& p) { return p.options.language == 0; }, "language 7 ignored"},
        {{"-l", "2"}, [](auto& p) { return p.options.language == 2; }, "language 2"},
        {{"-r", "100"}, [](auto& p) { return p.launch.transferDelay == 100; }, "delay 100 accepted"},
        {{"--high-resolution=0"}, [](auto& p) { return !p.options.highResolution; }, "high resolution off"},
        {{"--max-used-memory=24000000"}, [](auto& p) { return p.options.maxUsedMemory == 24000000; }, "memory"},
        {{"--socket=60000"}, [](auto& p) { return p.options.socketPort == 60000; }, "socket"},
        {{"-n", "QVX12345", "-o", "QVX-RS485", "-i", "--verbose"},
         [](auto& p) {
             return p.launch.serialNumber == "QVX12345" && p.launch.offlineModel == "QVX-RS485" &&
                 p.launch.forceFirmware && p.launch.verbose;
         },
         "analyzer choice"},
        {{"-T", "/no/such", "-D", "/work dir", "my project.qvxprj"},
         [](auto& p) {
             return p.launch.tempFolderOption == "/no/such" && p.options.workFolder == "/work dir" &&
                 p.launch.fileParameter == "my project.qvxprj";
         },
         "folders and the file"},
        {{"-j", "-t", "5", "--exit-without-saving"}, [](auto& p) { return p.run; }, "accepted without effect"},
    };
    for (const Case& c : cases) {
        const auto p = Parse(c.args);
        // Checked for the ignored values too: they must not keep the program from starting.
        ASSERT_TRUE(p.run) << c.what << ": " << p.message;
        EXPECT_TRUE(c.holds(p)) << c.what;
    }
}

TEST(StartupOptions, HelpEndsWithZeroAndErrorsWithOne)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inMessage;
    };
    // Asking for help is a success with code 0. A value that is no number, as in -l two, is an
    // error, unlike the number 7, which is merely ignored. A second file name is refused as well.
    const Case cases[] = {
        {{"-h"}, 0, "qvx_serv [options]"},
        {{"--help"}, 0, "--autostart"},
        {{"--no-such-option"}, 1, "no-such-option"},
        {{"-l"}, 1, "qvx_serv [options]"},
        {{"-l", "two"}, 1, "two"},
        {{"a.qvxprj", "b.qvxprj"}, 1, "qvx_serv [options]"},
        {{"-r", "101"}, 1, "0...100"},
        {{"-r", "-1"}, 1, "0...100"},
        {{"--max-used-memory=-5"}, 1, "--max-used-memory"},
    };
    // Each case needs at least one argument, because args[0] labels the failures.
    for (const Case& c : cases) {
        const auto p = Parse(c.args);
        EXPECT_FALSE(p.run) << c.args[0];
        EXPECT_EQ(p.exitCode, c.exitCode) << c.args[0];
        EXPECT_NE(p.message.find(c.inMessage), std::string::npos) << c.args[0] << ":\n" << p.message;
    }
}

TEST(StartupOptions, TheFirmwareOptionIsListedOnlyForDebugging)
{
    EXPECT_EQ(Parse({"-h"}, 0).message.find("--firmware"), std::string::npos);
    EXPECT_NE(Parse({"-h"}, 1).message.find("--firmware"), std::string::npos);
    // The debug level decides only whether the help text lists the option. It is accepted at level
    // 0 as well.
    EXPECT_EQ(Parse({"-f", "image.bin"}, 0).launch.firmwareFile, "image.bin");
}

TEST(StartupOptions, DebugLevelFromTheEnvironment)
{
    struct Case {
        const char* text;
        int level;
    };
    // The whole text has to be a positive number: a letter in front or a blank behind gives 0, as
    // do a negative number, an empty text and an unset variable.
    const Case cases[] = {{nullptr, 0}, {"", 0}, {"1", 1}, {"2", 2}, {"x2", 0}, {"0", 0}, {"-3", 0}, {"2 ", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadDebugLevel(c.text), c.level) << (c.text ? c.text : "unset");
}

TEST(StartupOptions, OnlyASessionThatLoadedTheDefaultProjectWritesItAtTheClose)
{
    struct Case {
        std::vector<std::string> args;
        bool saves;
    };
    // Either option alone is enough to prevent the saving: -e because the default project was not
    // loaded, the other because it asks for just that. Autostart has no influence.
    const Case cases[] = {
        {{}, true},
        {{"-a"}, true},
        {{"-e"}, false},
        {{"--exit-without-saving"}, false},
        {{"-e", "--exit-without-saving"}, false},
    };
    for (const Case& c : cases) {
        const auto p = Parse(c.args);
        ASSERT_TRUE(p.run);
        EXPECT_EQ(ClosingSavesSession(p.options), c.saves) << ::testing::PrintToString(c.args);
    }
}

} // namespace
