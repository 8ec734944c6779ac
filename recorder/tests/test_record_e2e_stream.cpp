// End to end: the real qvx_record against the simulated analyzer, recording
// the scripted traffic in every sync mode and to every kind of output.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/Scenarios.h"
#include "recorder/tests/RecordE2e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>

using qvx::common::LogEvent;
using namespace qvx::testsupport;
using namespace qvx::recordertest;
namespace fs = std::filesystem;

namespace {

// Records the scripted traffic with the real program and compares the resulting stream, event by
// event, with the bytes the script sends. A typical test starts a recorder, lets RecordScripted
// wait for the expected number of bytes, interrupt it and parse the output, then hands the stream
// to ExpectScriptedEvents. The sizes waited for are the header plus 24 bytes for each event. Tests
// of the sync modes also look at the sandbox's command log, to see what was sent to the analyzer
// and in which order. Waiting for the full size before the signal matters, as an earlier stop
// could cut the script short.
const std::size_t kScriptedCount = std::size(scenarios::kScriptedBytes);

// Gives the position of the first match, or -1 if the command was not sent. The result is signed
// so that -1 compares as smaller than any position: a missing 6w then fails a check that it comes
// after 5w.
std::ptrdiff_t IndexOf(const std::vector<std::string>& commands, const std::string& c)
{
    const auto it = std::find(commands.begin(), commands.end(), c);
    return it == commands.end() ? -1 : it - commands.begin();
}

// The events are numbered 0, 1, 2 ... and carry exactly the scripted bytes.
void ExpectScriptedEvents(const RecordStream& stream, std::size_t repeats = 1)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on with its own checks.
    ASSERT_TRUE(stream.headerOk) << stream.headerText;
    EXPECT_EQ(stream.trailingBytes, 0u);
    // Has to hold before the loop, which takes the number of events from the stream itself.
    ASSERT_EQ(stream.events.size(), kScriptedCount * repeats);
    for (std::size_t i = 0; i < stream.events.size(); ++i) {
        const LogEvent& e = stream.events[i];
        // The script starts over after kScriptedCount events, while the event numbers keep
        // counting: with two repeats, event kScriptedCount + 1 carries the script's byte 1 again.
        const auto& expected = scenarios::kScriptedBytes[i % kScriptedCount];
        EXPECT_EQ(e.Number(), i);
        EXPECT_EQ(e.Type(), expected.input) << i;
        EXPECT_EQ(e.Data(), expected.value) << i;
        EXPECT_EQ(e.Error(), 0) << i;
        EXPECT_EQ(e.ViewIndex(0), 0u);
        EXPECT_EQ(e.ViewIndex(1), 0u);
        // Each start runs the analyzer's script, and its clock, anew.
        if (i % kScriptedCount > 0) {
            // The first event of a run is left out: at i = 0 there is no earlier event, and at i =
            // kScriptedCount the earlier one belongs to the run before.
            EXPECT_GT(e.Timestamp(), stream.events[i - 1].Timestamp()) << i;
        }
    }
}

// Lets the recording take the whole script, then stops it with SIGINT.
RecordStream RecordScripted(Process& recorder, std::size_t events = kScriptedCount)
{
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the wait
    // fails, the recorder is still stopped and what it wrote is parsed.
    EXPECT_TRUE(recorder.WaitForOutput(kHeader + events * 24)) << recorder.ErrorText();
    recorder.Signal(SIGINT);
    EXPECT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    // Parsed after the program has ended, so that anything written while stopping is included and
    // a torn last event would show up as trailing bytes.
    return ParseStream(recorder.Output());
}

// Each test gets a new fixture and with it its own sandbox. The scripted scenario is only the
// default: a test may set another one before it starts the recorder.
class RecordStreamTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.SetScenario(scenarios::kScripted); }
    Sandbox sandbox;
};

TEST_F(RecordStreamTest, AutonomousRecordsTheScriptedTraffic)
{
    // The clock is read in whole seconds before and after the run, so the start time in the header
    // may equal either bound.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1"});
    const RecordStream stream = RecordScripted(recorder);
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    ExpectScriptedEvents(stream);

    EXPECT_EQ(stream.header.Analyzer(), 0);
    EXPECT_EQ(stream.header.SerialNumber(), "QVX00007");
    EXPECT_EQ(stream.header.Bitrate(), 19200);
    EXPECT_EQ(stream.header.DataLength(), 8);
    EXPECT_EQ(stream.header.Parity(), 2);
    EXPECT_EQ(stream.header.EventMask(), 0x300);
    EXPECT_GE(stream.header.StartTime(), before);
    EXPECT_LE(stream.header.StartTime(), after);
    EXPECT_FALSE(stream.header.Firmware().empty());
    // The header text ends with the config file's name, which is empty here because no -c was
    // given.
    EXPECT_TRUE(stream.headerText.ends_with("configfile:\n"));

    // Started, then stopped and shut down.
    const auto commands = sandbox.Commands();
    const auto start = IndexOf(commands, "5w");
    // Stops the test if 5w was not sent: with start at -1, the next check would hold for a 6w at
    // any position.
    ASSERT_GE(start, 0);
    EXPECT_GT(IndexOf(commands, "6w"), start);
    EXPECT_EQ(Count(commands, "6w"), 2);
    EXPECT_GE(Count(commands, "2000h"), 2);
    // 1w belongs to the master mode, where it is sent once before the prompt; a recorder on its
    // own must not send it.
    EXPECT_EQ(Count(commands, "1w"), 0);
    // Messages never go into the stream; the recording printed none.
    EXPECT_EQ(recorder.ErrorText(), "");
}

TEST_F(RecordStreamTest, MasterWaitsForEnter)
{
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=master"});
    // Once the prompt is there the recorder is waiting, so the command counts below are taken at a
    // known point.
    ASSERT_TRUE(recorder.WaitForError("Start the remaining slave devices, then press ENTER to begin the recording"));
    EXPECT_EQ(Count(sandbox.Commands(), "1w"), 1);
    EXPECT_EQ(Count(sandbox.Commands(), "5w"), 0) << "nothing starts before Enter";
    // Not even the header is written before the start.
    EXPECT_EQ(recorder.Output(), "");
    recorder.WriteStdin("\n");
    ExpectScriptedEvents(RecordScripted(recorder));
    EXPECT_EQ(Count(sandbox.Commands(), "5w"), 1);
}

TEST_F(RecordStreamTest, MasterWithoutInputStartsAtOnce)
{
    // Without a pipe on standard input nobody can press Enter. If the recorder waited for it all
    // the same, no events would come and the wait in RecordScripted would fail.
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=master"}, {.pipeStdin = false});
    ExpectScriptedEvents(RecordScripted(recorder));
}

TEST_F(RecordStreamTest, PausedMasterWaitsForRemoteStart)
{
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=master", "--paused"});
    ASSERT_TRUE(recorder.WaitForError("Waiting for remote start command..."));
    EXPECT_EQ(Count(sandbox.Commands(), "5w"), 0);
    // A second qvx_record in the same sandbox sends the command to the waiting one and ends by
    // itself, without writing a stream of its own.
    const RunResult sender = RunProgram(sandbox, "qvx_record", {"--remote=start"});
    EXPECT_EQ(sender.status, 0) << sender.err;
    EXPECT_EQ(sender.out, "");
    const RecordStream stream = RecordScripted(recorder);
    ExpectScriptedEvents(stream);
    // "Start" completes the line that was left open while waiting.
    EXPECT_NE(recorder.ErrorText().find("Waiting for remote start command...Start\n"), std::string::npos);
}

TEST_F(RecordStreamTest, PausedMasterStoppedBeforeItsStart)
{
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=master", "--paused"});
    ASSERT_TRUE(recorder.WaitForError("Waiting for remote start command..."));
    // The stop arrives while the recorder still waits for its start. It must end normally, with
    // status 0 and a stream that has a valid header and no events.
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"-r", "stop"}).status, 0);
    EXPECT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    const RecordStream stream = ParseStream(recorder.Output());
    EXPECT_TRUE(stream.headerOk);
    EXPECT_TRUE(stream.events.empty());
    const auto commands = sandbox.Commands();
    EXPECT_EQ(Count(commands, "5w"), 1) << "the start commands are still sent";
    EXPECT_GT(IndexOf(commands, "6w"), IndexOf(commands, "5w"));
}

TEST_F(RecordStreamTest, SlaveStartsWithItsMaster)
{
    // The master's start reaches this analyzer from outside, with its time.
    std::string scenario = scenarios::kScripted;
    // Replacing zero characters inserts the line before "valid 0F". The scripted scenario has to
    // contain that text, since replace() throws if find() returns npos.
    scenario.replace(scenario.find("valid 0F"), 0, "outside-start 50ms 1234567890\n");
    sandbox.SetScenario(scenario);
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--sync-mode=slave"});
    const RecordStream stream = RecordScripted(recorder);
    ExpectScriptedEvents(stream);
    // The time comes from the inserted line, not from this machine's clock.
    EXPECT_EQ(stream.header.StartTime(), 1234567890u);
    const auto commands = sandbox.Commands();
    // A slave neither starts the analyzer nor sends the master's 1w; it only follows the start
    // from outside.
    EXPECT_EQ(Count(commands, "5w"), 0);
    EXPECT_EQ(Count(commands, "1w"), 0);
}

TEST_F(RecordStreamTest, PausedAutonomousFollowsTheRecordState)
{
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "--paused"});
    // The analyzer's first "recording" marker opens the stream.
    ASSERT_TRUE(recorder.WaitForOutput(kHeader + kScriptedCount * 24)) << recorder.ErrorText();
    // A remote stop ends the writing without ending the program; a start
    // runs the analyzer's script again and the numbers go on.
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"--remote=stop"}).status, 0);
    // The sender's exit alone does not show that the analyzer was stopped. Waiting for 6w keeps
    // the start below from reaching a recording that still runs.
    ASSERT_TRUE(sandbox.WaitForCommandCount("6w", 1, std::chrono::seconds(20)));
    EXPECT_EQ(RunProgram(sandbox, "qvx_record", {"--remote=start"}).status, 0);
    // The output holds both runs, so the count covers the first run's events as well.
    const RecordStream stream = RecordScripted(recorder, kScriptedCount * 2);
    ExpectScriptedEvents(stream, 2);
}

TEST_F(RecordStreamTest, OutputFile)
{
    // The space in the name checks that it is kept as one file name.
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "-o", "record one.qvxlog"});
    const std::string path = sandbox.Path("record one.qvxlog");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The data goes to a file, so its size is polled instead of waiting on standard output. The
    // existence test comes first because file_size() throws for a missing file. After 20 seconds
    // the loop gives up and the checks below decide.
    while ((!fs::exists(path) || fs::file_size(path) < kHeader + kScriptedCount * 24) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    recorder.Signal(SIGINT);
    ASSERT_EQ(recorder.Wait(), 0) << recorder.ErrorText();
    EXPECT_EQ(recorder.Output(), "") << "nothing on standard output";
    ExpectScriptedEvents(ParseStream(ReadFile(path)));
}

TEST_F(RecordStreamTest, UniqueFilesOfTwoRecordersStartedTogether)
{
    // Both recorders run in the same folder at the same time, so each has to find a name the other
    // has not taken.
    Process first(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "-u"});
    Process second(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "-u"});
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(sandbox.Dir())) {
            if (entry.path().extension() == ".qvxlog") {
                names.push_back(entry.path().string());
            }
        }
        return names;
    };
    auto complete = [&] {
        const auto names = files();
        // The sizes are looked at only once there are exactly two files. Both must be full before
        // either recorder is stopped, or one recording could end short.
        return names.size() == 2 && std::all_of(names.begin(), names.end(), [](const std::string& n) {
                   return fs::file_size(n) >= kHeader + kScriptedCount * 24;
               });
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!complete() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    first.Signal(SIGINT);
    second.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0) << first.ErrorText();
    EXPECT_EQ(second.Wait(), 0) << second.ErrorText();
    // Listed again after both programs have ended. Two recorders sharing one file would leave a
    // single name here.
    const auto names = files();
    ASSERT_EQ(names.size(), 2u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ExpectScriptedEvents(ParseStream(ReadFile(name)));
    }
}

TEST_F(RecordStreamTest, NineDataBitsKeepBitEight)
{
    // On the wire nine data bits leave no room for a parity bit.
    sandbox.SetScenario(R"(clock virtual
device "QVX-RS232" QVX00007 loaded
line A 19200 9N1
wait 1ms
send A 1FF 0AA 155 000
)");
    // The line itself stays at 9N1; only the recorder's setting changes, and all three must give
    // the same data without errors.
    for (const char* format : {"9N1", "9E1", "9O1"}) {
        SCOPED_TRACE(format);
        Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", format});
        // The script sends four words, so the wait is for the header plus 4 x 24 = 96 bytes.
        const RecordStream stream = RecordScripted(recorder, 4);
        ASSERT_TRUE(stream.headerOk);
        EXPECT_EQ(stream.header.DataLength(), 9);
        EXPECT_EQ(stream.header.Parity(), 0) << "the analyzer ignores parity at nine data bits";
        ASSERT_EQ(stream.events.size(), 4u);
        // 0x1FF and 0x155 have bit eight set, 0x0AA and 0x000 do not. Cut to eight bits, 0x1FF
        // would come out as 0xFF.
        const int expected[] = {0x1FF, 0x0AA, 0x155, 0x000};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(stream.events[i].Data(), expected[i]) << i;
            EXPECT_EQ(stream.events[i].Error(), 0) << i;
        }
    }
}

TEST_F(RecordStreamTest, LineSignalsWithoutDataA)
{
    Process recorder(sandbox, "qvx_record", {"-b", "19200", "-p", "8E1", "-l", "1,2,3", "--disable-dataA"});
    // The initial line state, then the nine bytes of B.
    const RecordStream stream = RecordScripted(recorder, 10);
    ASSERT_TRUE(stream.headerOk);
    // Compared with the 0x300 of a recording without these options, 0x100 is gone with data A, and
    // the three line signals add 0x007.
    EXPECT_EQ(stream.header.EventMask(), 0x207);
    for (const auto& e : stream.events) {
        EXPECT_NE(e.Type(), qvx::common::EventDataA);
    }
}

TEST_F(RecordStreamTest, ConfigFileWinsAndIsNamedInTheHeader)
{
    // VERBOSE stands first because it acts on the keys after it. The lower-case "bitrate" checks
    // that the case of a key does not matter; the messages show it as BITRATE.
    sandbox.WriteFile("tools.config", "# recorder\nVERBOSE=YES\nbitrate=19200\nDATAFORMAT=8E1\nAUXIO1=13\n");
    Process recorder(sandbox, "qvx_record", {"-b", "9600", "-p", "7N1", "-c", "tools.config"});
    const RecordStream stream = RecordScripted(recorder);
    ExpectScriptedEvents(stream);
    // The command line asked for 9600 and 7N1, so 19200 and even parity can only come from the
    // file.
    EXPECT_EQ(stream.header.Bitrate(), 19200);
    EXPECT_EQ(stream.header.Parity(), 2);
    // On the command line the same value 13 ends the program with an error; from the file it is
    // passed over and the recording goes on.
    EXPECT_EQ(stream.header.AuxIo(0), 0) << "out of range in the file: not taken";
    EXPECT_TRUE(stream.headerText.ends_with("configfile:tools.config\n"));
    const std::string err = recorder.ErrorText();
    EXPECT_NE(err.find("AUXIO1=13"), std::string::npos) << err;
    // VERBOSE from the file takes effect: the keys after it are shown.
    EXPECT_NE(err.find("BITRATE=19200"), std::string::npos) << err;
}

} // namespace
