/*
 * Checks how a command line and the keys of a config file become recorder settings, and which
 * texts the user sees for values that are refused or changed. The fixture turns a word list into
 * an argv, parses it into a fresh Args and leaves that object for the getters, Warnings() and
 * ApplyConfigKey(), so Parse has to come first in a test. Refusals arrive through the global
 * wxMessageOutput, which the fixture replaces for the length of a test, while warnings are kept in
 * Args. Two tables at the end call ParseLogSignals and SerialFormat directly, without the fixture.
 */
#include "recorder/Args.h"
#include "recorder/SerialFormat.h"
#include "recorder/tests/ArgvBuilder.h"

#include <gtest/gtest.h>
#include <wx/msgout.h>

#include <cstdlib>
#include <functional>

using namespace qvx::app;

namespace {

// Swallows the parser's error lines so the test output stays readable.
class QuietOutput : public wxMessageOutput {
protected:
    void Output(const wxString&) override {}
};

// Owns the argv and the Args of the latest Parse call. A second Parse in the same test starts
// again from the defaults, so settings and warnings do not carry over.
class ArgsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A level inherited from the shell would reveal the hidden options, and the case that
        // expects '--debug' to be unknown would fail. It also clears the value that
        // HiddenOptionsWithDebugLevel leaves behind.
        unsetenv("QVX_DEBUG_LEVEL");
        // Set returns the output that was active before, which is kept so that TearDown can put it
        // back.
        previous = wxMessageOutput::Set(new QuietOutput);
    }
    // Set hands back whatever is installed at this moment, so this frees the QuietOutput or the
    // object a test has put in its place. A test must therefore not delete its own output.
    void TearDown() override { delete wxMessageOutput::Set(previous); }

    // Parses "qvx_record" followed by the words.
    bool Parse(std::vector<std::string> words)
    {
        // The parser takes argv[0] as the program name and would skip the first real word without
        // this. The list was passed by value, so the caller's table stays as it is.
        words.insert(words.begin(), "qvx_record");
        line = std::make_unique<ArgvBuilder>(words);
        args = std::make_unique<Args>(line->argc(), line->argv());
        return args->ParseCommandLine();
    }

    wxMessageOutput* previous = nullptr;
    // Declared before args and so destroyed after it: the argv is still there while Args is torn
    // down.
    std::unique_ptr<ArgvBuilder> line;
    std::unique_ptr<Args> args;
};

TEST_F(ArgsTest, Defaults)
{
    ASSERT_TRUE(Parse({}));
    const Args& a = *args;
    EXPECT_FALSE(a.IsBackground());
    EXPECT_EQ(a.GetBitRate(), 115200);
    EXPECT_EQ(a.GetDataFormat(), "8N1");
    EXPECT_EQ(a.GetFrameBits(), 8);
    EXPECT_EQ(a.GetAuxIo(0), 0);
    EXPECT_EQ(a.GetAuxIo(1), 0);
    EXPECT_TRUE(a.IsRecordDataA());
    EXPECT_TRUE(a.IsRecordDataB());
    EXPECT_TRUE(a.IsMsbFirst());
    EXPECT_EQ(a.GetNice(), 1);
    EXPECT_EQ(a.GetOutputFile(), "");
    // Without -l the mask is 0. An empty list that is given explicitly yields 0x300 instead, so
    // the two cases can be told apart.
    EXPECT_EQ(a.GetSignalMask(), 0);
    EXPECT_EQ(a.GetSyncMode(), SyncAutonomous);
    EXPECT_EQ(a.GetTransmission(), TransmissionAsync);
    EXPECT_EQ(a.GetTransferDelay(), 1);
    EXPECT_EQ(a.GetTriggerSource(), 3);
    EXPECT_EQ(a.GetWiring(), 0);
    EXPECT_FALSE(a.IsDebug());
    EXPECT_FALSE(a.IsVerbose());
    EXPECT_FALSE(a.IsVersion());
}

TEST_F(ArgsTest, AcceptedValues)
{
    // One command line, a predicate over the resulting settings and the label printed on failure.
    struct Case {
        std::vector<std::string> words;
        std::function<bool(const Args&)> holds;
        const char* what;
    };
    // Several rows fix a precedence or a fallback. --baudrate beats -b even when it stands first,
    // so 300 wins over 19200. --nice=11 is accepted but becomes 0, not the nearest limit 10.
    // --frame-bits=99 passes without sync-ssi and leaves 8, although with sync-ssi a value above
    // 63 is refused.
    const Case cases[] = {
        {{"-b", "19200"}, [](const Args& a) { return a.GetBitRate() == 19200; }, "bit rate"},
        {{"--baudrate=300", "-b", "19200"}, [](const Args& a) { return a.GetBitRate() == 300; }, "baudrate wins"},
        {{"-b", "20000000"}, [](const Args& a) { return a.GetBitRate() == 20000000; }, "highest rate"},
        {{"--io1=12", "--io2=0"}, [](const Args& a) { return a.GetAuxIo(0) == 12 && a.GetAuxIo(1) == 0; }, "io"},
        {{"--nice=11"}, [](const Args& a) { return a.GetNice() == 0; }, "nice out of range is 0"},
        {{"--nice=10"}, [](const Args& a) { return a.GetNice() == 10; }, "nice"},
        {{"-p", "8N1x"}, [](const Args& a) { return a.GetDataFormat() == "8N1x"; }, "pattern anchored at start"},
        {{"-p", "7E2"}, [](const Args& a) { return a.GetDataFormat() == "7E2"; }, "protocol"},
        {{"--transmission=async"}, [](const Args& a) { return a.GetTransmission() == TransmissionAsync; }, "async"},
        {{"--transmission=Async"}, [](const Args& a) { return a.GetTransmission() == TransmissionAsync; }, "Async"},
        {{"--transmission=MANCHESTER-T1"},
         [](const Args& a) { return a.GetTransmission() == TransmissionManchesterT1; },
         "case-insensitive"},
        {{"--transmission=manchester-2"},
         [](const Args& a) { return a.GetTransmission() == TransmissionManchester2; },
         "manchester-2"},
        {{"--transmission=sync-ssi", "--frame-bits=63", "--clock-delay", "--doubled-frame"},
         [](const Args& a) {
             return a.GetTransmission() == TransmissionSsi && a.GetFrameBits() == 63 && a.IsClockDelay() &&
                 a.IsDoubledFrame();
         },
         "ssi"},
        {{"--frame-bits=99", "--clock-delay"},
         [](const Args& a) { return a.GetFrameBits() == 8 && !a.IsClockDelay(); },
         "ssi options need ssi"},
        {{"--bit-order=2"}, [](const Args& a) { return !a.IsMsbFirst(); }, "bit order 2 is MSB last"},
        {{"--bit-order=1"}, [](const Args& a) { return a.IsMsbFirst(); }, "bit order 1"},
        {{"--log-signals="}, [](const Args& a) { return a.GetSignalMask() == 0x300; }, "empty list"},
        {{"-l", "2,3"}, [](const Args& a) { return a.GetSignalMask() == 0x306; }, "list"},
        {{"--sync-mode=master"}, [](const Args& a) { return a.GetSyncMode() == SyncMaster; }, "master"},
        {{"--sync-mode=slave"}, [](const Args& a) { return a.GetSyncMode() == SyncSlave; }, "slave"},
        {{"--trigger-source=B"}, [](const Args& a) { return a.GetTriggerSource() == 2; }, "trigger"},
        {{"--disable-dataA"}, [](const Args& a) { return !a.IsRecordDataA() && a.IsRecordDataB(); }, "data A off"},
        {{"-t", "0"}, [](const Args& a) { return a.GetTransferDelay() == 0; }, "delay"},
        {{"-w", "3", "-L", "-i"},
         [](const Args& a) { return a.GetWiring() == 3 && a.IsLogicMode() && a.IsInitiate(); },
         "wiring"},
        {{"-o", "out.bin", "--output-buffering", "--paused"},
         [](const Args& a) { return a.GetOutputFile() == "out.bin" && a.IsOutputBuffering() && a.IsPaused(); },
         "output"},
        {{"-r", "quit", "-n", "QVX12345", "--show-analyzers", "--memory-test", "--background", "-c", "my.config", "-C"},
         [](const Args& a) {
             return a.GetRemoteCommand() == "quit" && a.GetSerialNumber() == "QVX12345" && a.IsShowAnalyzers() &&
                 a.IsMemoryTest() && a.IsBackground() && a.ConfigPath() == "my.config" && a.IsCreateConfigFile();
         },
         "texts and switches"},
        {{"-v", "-V"}, [](const Args& a) { return a.IsVerbose() && a.IsVersion(); }, "flags"},
    };
    for (const auto& c : cases) {
        // Ends the test at a refused line, because the predicate would otherwise judge settings
        // from a parse that failed.
        ASSERT_TRUE(Parse(c.words)) << c.what;
        EXPECT_TRUE(c.holds(*args)) << c.what;
    }
}

// Collects the parser's lines where a test reads them.
class CapturedOutput : public wxMessageOutput {
public:
    std::string text;

protected:
    // Appends, so that a message sent in several calls is still compared as a whole.
    void Output(const wxString& str) override { text += str.utf8_string(); }
};

// Every refusal; a number outside its option's range is named with the range.
TEST_F(ArgsTest, RefusedCommandLines)
{
    // An empty text means that the line is refused without anything reaching wxMessageOutput, as
    // for -h, a malformed -p or an unknown word. Case matters for 'Master', 'a' and '8n1', unlike
    // the values of --transmission. The numeric rows sit just outside the limits, such as 0 and
    // 20000001 for the bit rate.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-h"}, ""},
        {{"-b", "0"}, "'0' is outside 1...20000000, the range of option 'b'.\n"},
        {{"-b", "20000001"}, "'20000001' is outside 1...20000000, the range of option 'b'.\n"},
        {{"--baudrate=-1"}, "'-1' is outside 1...20000000, the range of option 'baudrate'.\n"},
        {{"--io1=13"}, "'13' is outside 0...12, the range of option 'io1'.\n"},
        {{"--io2=-1"}, "'-1' is outside 0...12, the range of option 'io2'.\n"},
        {{"--io2=13"}, "'13' is outside 0...12, the range of option 'io2'.\n"},
        {{"-p", "4N1"}, ""},
        {{"-p", "8n1"}, ""},
        {{"-p", "8N"}, ""},
        {{"--transmission=sync-ssi", "--frame-bits=64"}, "'64' is outside 5...63, the range of option 'frame-bits'.\n"},
        {{"--transmission=sync-ssi", "--frame-bits=4"}, "'4' is outside 5...63, the range of option 'frame-bits'.\n"},
        {{"--transmission=serial"}, ""},
        {{"--sync-mode=Master"}, ""},
        {{"--trigger-source=a"}, ""},
        {{"-t", "101"}, "'101' is outside 0...100, the range of option 't'.\n"},
        {{"-w", "4"}, "'4' is outside 0...3, the range of option 'w'.\n"},
        {{"-b", "fast"}, "'fast' is not a correct numeric value for option 'b'.\n"},
        {{"--debug"}, "Unknown long option 'debug'\n"}, // hidden without QVX_DEBUG_LEVEL
        {{"-f", "image.bin"}, "Unknown option 'f'\n"},
        {{"--no-such-option"}, "Unknown long option 'no-such-option'\n"},
    };
    // The plain pointer is for reading the text. The object belongs to the global slot and is
    // freed in TearDown.
    auto* captured = new CapturedOutput;
    // Frees the QuietOutput from SetUp. The member previous is not touched, so the original output
    // still comes back at the end.
    delete wxMessageOutput::Set(captured);
    // Here line is the expected text and hides the fixture's member of that name.
    for (const auto& [words, line] : cases) {
        // Output appends, so the text of the case before would otherwise be compared again.
        captured->text.clear();
        // The label reads words[0], so a row needs at least one word.
        EXPECT_FALSE(Parse(words)) << words[0];
        EXPECT_EQ(captured->text, line) << words[0];
    }
}

// Values that are not refused but not taken as written: one warning each,
// naming the option and what was taken; well-formed values give none.
TEST_F(ArgsTest, WarningsForValuesTakenOtherwise)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> warnings;
    };
    // 8N1x and 8E12 both pass the check of -p, which looks at the start of the text, and differ
    // when they are read: a trailing letter is dropped, but a further digit spoils the stop bits
    // and the whole format falls back to 8N1. The last row gives --nice before -l and expects the
    // warning for -l first, so the order is not that of the command line.
    const Case cases[] = {
        {{"-p", "8E1", "-l", "2,3", "--nice", "10", "--bit-order", "0", "-n", "QVX1"}, {}},
        {{"-p", "8N1x"}, {"-p 8N1x is read as 8N1"}},
        {{"-p", "8E12"}, {"-p 8E12 is read as 8N1"}},
        {{"-l", "abc"}, {"-l abc: \"abc\" names no line 1...8 (lines logged: none)"}},
        {{"-l", "0,9,3"}, {"-l 0,9,3: \"0\", \"9\" name no line 1...8 (lines logged: 3)"}},
        {{"--nice", "11"}, {"--nice 11 is outside 0...10: 0 is taken"}},
        {{"--frame-bits", "64"}, {"--frame-bits is only for --transmission=sync-ssi: ignored"}},
        {{"--bit-order", "5"}, {"--bit-order 5 is neither 1 nor 0: 0 (MSB last) is taken"}},
        {{"-n", ""}, {"-n with an empty serial number names no analyzer: the search takes any"}},
        {{"--nice", "-1", "-l", "9"},
         {"-l 9: \"9\" names no line 1...8 (lines logged: none)", "--nice -1 is outside 0...10: 0 is taken"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse(c.words)) << c.words[0];
        // Compares the full list, so a missing, additional or reordered warning fails the case.
        EXPECT_EQ(args->Warnings(), c.warnings) << c.words[0];
    }
    // The file's keys are reported the same way.
    ASSERT_TRUE(Parse({}));
    // The three keys go to the same Args, and their warnings add up in the order of the calls. The
    // texts start with KEY=value where those for options start with the option.
    args->ApplyConfigKey("LOGGING_SIGNALS", "1,x");
    args->ApplyConfigKey("DATAFORMAT", "7E1junk");
    args->ApplyConfigKey("WIRING", "7");
    EXPECT_EQ(args->Warnings(),
              (std::vector<std::string>{
                  "LOGGING_SIGNALS=1,x: \"x\" names no line 1...8 (lines logged: 1)",
                  "DATAFORMAT=7E1junk is read as 7E1",
                  "Ignoring WIRING=7 in the config file (valid are 0...3)",
              }));
    EXPECT_EQ(args->GetSignalMask(), 0x301);
    EXPECT_EQ(args->GetDataFormat(), "7E1junk") << "the value is kept as written";
}

TEST_F(ArgsTest, HiddenOptionsWithDebugLevel)
{
    // Has to be set before Parse, which creates the Args and reads the command line.
    setenv("QVX_DEBUG_LEVEL", "1", 1);
    ASSERT_TRUE(Parse({"--debug", "--discard-data", "-f", "image.bin"}));
    EXPECT_TRUE(args->IsDebug());
    EXPECT_TRUE(args->IsDiscardData());
    EXPECT_EQ(args->GetFirmwareFile(), "image.bin");
    const wxString usage = args->UsageText();
    // If --debug were missing, find would return npos, the largest value, and the comparison would
    // fail.
    EXPECT_LT(usage.find("--debug"), usage.find("--background")) << "hidden entries come first";

    // A level of 0 hides the options just as an unset variable does.
    setenv("QVX_DEBUG_LEVEL", "0", 1);
    EXPECT_FALSE(Parse({"--debug"}));
}

TEST_F(ArgsTest, UniqueFileReplacesTheOutputName)
{
    ASSERT_TRUE(Parse({"-o", "given.bin", "-u"}));
    EXPECT_TRUE(args->IsUniqueFile());
    // "YYYYMMDD-HHhMMmSSs.qvxlog"
    const std::string name = args->GetOutputFile().ToStdString();
    // A # stands for one decimal digit and any other character for itself, so the test does not
    // depend on the time it runs at.
    const std::string shape = "########-##h##m##s.qvxlog";
    // Checked before the loop, which uses the positions of shape to index name.
    ASSERT_EQ(name.size(), shape.size()) << name;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '#') {
            EXPECT_TRUE(name[i] >= '0' && name[i] <= '9') << name;
        } else {
            EXPECT_EQ(name[i], shape[i]) << name;
        }
    }
    // An OUTPUT key, applied later, replaces both.
    args->ApplyConfigKey("OUTPUT", "from-file.bin");
    EXPECT_EQ(args->GetOutputFile(), "from-file.bin");
    EXPECT_FALSE(args->IsUniqueFile());
}

// A row starts from the defaults, so a value that is not accepted shows up as the default:
// BITRATE=fast leaves 115200 and WIRING=4 leaves 0.
TEST_F(ArgsTest, ConfigKeys)
{
    struct Case {
        const char* key;
        const char* value;
        std::function<bool(const Args&)> holds;
    };
    const Case cases[] = {
        {"BITRATE", "9600", [](const Args& a) { return a.GetBitRate() == 9600; }},
        {"BAUDRATE", "300", [](const Args& a) { return a.GetBitRate() == 300; }},
        {"BITRATE", "0", [](const Args& a) { return a.GetBitRate() == 115200; }},
        {"BITRATE", "-9600", [](const Args& a) { return a.GetBitRate() == 115200; }},
        {"BITRATE", "fast", [](const Args& a) { return a.GetBitRate() == 115200; }},
        {"DATAFORMAT", "7E1", [](const Args& a) { return a.GetDataFormat() == "7E1"; }},
        {"DATAFORMAT", "8x1", [](const Args& a) { return a.GetDataFormat() == "8N1"; }},
        {"DATA_A", "no", [](const Args& a) { return !a.IsRecordDataA(); }},
        {"DATA_A", "YES ", [](const Args& a) { return !a.IsRecordDataA(); }},
        {"DATA_B", "No", [](const Args& a) { return !a.IsRecordDataB(); }},
        {"INITIATE_ALWAYS", "yes", [](const Args& a) { return a.IsInitiate(); }},
        {"AUXIO1", "12", [](const Args& a) { return a.GetAuxIo(0) == 12; }},
        {"AUXIO1", "13", [](const Args& a) { return a.GetAuxIo(0) == 0; }},
        {"AUXIO2", "14", [](const Args& a) { return a.GetAuxIo(1) == 0; }},
        {"AUXIO2", "5", [](const Args& a) { return a.GetAuxIo(1) == 5; }},
        {"LOGGING_SIGNALS", "", [](const Args& a) { return a.GetSignalMask() == 0x300; }},
        {"LOGGING_SIGNALS", "1,x,8,9", [](const Args& a) { return a.GetSignalMask() == 0x381; }},
        {"LOGIC_MODE", "YES", [](const Args& a) { return a.IsLogicMode(); }},
        {"SERIALNO", "QVX00042", [](const Args& a) { return a.GetSerialNumber() == "QVX00042"; }},
        {"TRANSFER_DELAY", "100", [](const Args& a) { return a.GetTransferDelay() == 100; }},
        {"TRANSFER_DELAY", "101", [](const Args& a) { return a.GetTransferDelay() == 1; }},
        {"VERBOSE", "yes", [](const Args& a) { return a.IsVerbose(); }},
        {"WIRING", "2", [](const Args& a) { return a.GetWiring() == 2; }},
        {"WIRING", "4", [](const Args& a) { return a.GetWiring() == 0; }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Parse({}));
        // True means that the key is known. It says nothing about the value, as the rows with an
        // unusable value return true as well.
        EXPECT_TRUE(args->ApplyConfigKey(c.key, c.value)) << c.key;
        EXPECT_TRUE(c.holds(*args)) << c.key << "=" << c.value;
    }
    ASSERT_TRUE(Parse({}));
    // An unknown key gives false. Names have to match exactly: 'BITRATE ' with its trailing blank
    // is unknown too, and its value has no effect.
    EXPECT_FALSE(args->ApplyConfigKey("PREFIX", "x"));
    EXPECT_FALSE(args->ApplyConfigKey("BITRATE ", "9600"));
    EXPECT_EQ(args->GetBitRate(), 115200);
}

// A YES/NO key takes anything but YES as NO, and says so unless it was NO.
TEST_F(ArgsTest, YesNoConfigKeysWarnOfAnyOtherValue)
{
    // Here on is the setting after the key was applied, and warned tells whether exactly one
    // warning is expected.
    struct Case {
        const char* key;
        const char* value;
        bool on;
        bool warned;
    };
    // DATA_A and DATA_B are on by default, so MAYBE and ON show that an unclear value really
    // switches off and does not just leave the default.
    const Case cases[] = {
        {"DATA_A", "YES", true, false},  {"DATA_A", "no", false, false},   {"DATA_A", "MAYBE", false, true},
        {"DATA_B", "ON", false, true},   {"INITIATE_ALWAYS", "", false, true}, {"LOGIC_MODE", "Yes", true, false},
        {"VERBOSE", "1", false, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse({}));
        ASSERT_TRUE(args->ApplyConfigKey(c.key, c.value));
        const std::string key = c.key;
        // The last branch stands for VERBOSE, so a row with a new key needs a branch of its own
        // here.
        const bool on = key == "DATA_A"            ? args->IsRecordDataA()
                        : key == "DATA_B"          ? args->IsRecordDataB()
                        : key == "INITIATE_ALWAYS" ? args->IsInitiate()
                        : key == "LOGIC_MODE"      ? args->IsLogicMode()
                                                   : args->IsVerbose();
        EXPECT_EQ(on, c.on) << key << "=" << c.value;
        // The value is put in as written, so an empty one gives 'INITIATE_ALWAYS= in the config
        // file is neither YES nor NO: NO is taken'.
        const std::vector<std::string> expected =
            c.warned ? std::vector<std::string>{key + "=" + c.value + " in the config file is neither YES nor NO: NO is taken"}
                     : std::vector<std::string>{};
        EXPECT_EQ(args->Warnings(), expected) << key << "=" << c.value;
    }
}

TEST_F(ArgsTest, NineBitsFollowTheParsedFormat)
{
    struct Case {
        std::vector<std::string> words;
        bool nine;
    };
    // Nine data bits count with any of the parities and stop bits listed, but not with sync-ssi,
    // where 9N1 has no effect on the answer.
    const Case cases[] = {
        {{"-p", "9N1"}, true},
        {{"-p", "9E1"}, true},
        {{"-p", "9O2"}, true},
        {{"-p", "8N1"}, false},
        {{"-p", "9N1", "--transmission=sync-ssi"}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Parse(c.words));
        // words[1] is the format text, as the rows begin with -p.
        EXPECT_EQ(args->IsNineBit(), c.nine) << c.words[1];
    }
}

TEST(ParseLogSignals, Table)
{
    struct Case {
        const char* text;
        int mask;
    };
    // The mask starts at 0x300 and line n adds bit n-1: '2,3' gives 0x300 | 0x002 | 0x004 = 0x306,
    // and all eight lines give 0x3FF. Numbers outside 1...8, empty entries and ' 2' with its blank
    // add nothing, and a repeated line counts once.
    const Case cases[] = {
        {"", 0x300}, {"2,3", 0x306}, {"1,2,3,4,5,6,7,8", 0x3FF}, {"0,9,-1", 0x300}, {"3,,3", 0x304}, {" 2", 0x300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLogSignals(c.text), c.mask) << c.text;
    }
}

TEST(SerialFormat, Table)
{
    struct Case {
        int rate;
        const char* text;
        int outRate, bits, parity, stops;
    };
    // Rate and text fall back separately. A rate of 0 or less becomes 19200 while 8E1 is kept, and
    // an unusable text becomes 8N1 while 9600 is kept. The fallback replaces the whole format, so
    // 8N3 does not keep its parts. Parity is coded N 0, O 1, E 2, M 3 and S 4.
    const Case cases[] = {
        {9600, "7E1", 9600, 7, 2, 1},  {19200, "8N1", 19200, 8, 0, 1}, {300, "5O2", 300, 5, 1, 2},
        {1, "9M1", 1, 9, 3, 1},        {1, "6S1", 1, 6, 4, 1},         {0, "8E1", 19200, 8, 2, 1},
        {-5, "8N1", 19200, 8, 0, 1},   {9600, "4N1", 9600, 8, 0, 1},   {9600, "8X1", 9600, 8, 0, 1},
        {9600, "8N3", 9600, 8, 0, 1},  {9600, "", 9600, 8, 0, 1},      {9600, "8N1x", 9600, 8, 0, 1},
        {9600, "10N1", 9600, 8, 0, 1},
    };
    for (const auto& c : cases) {
        const SerialFormat f(c.rate, c.text);
        EXPECT_EQ(f.bitRate, c.outRate) << c.text;
        EXPECT_EQ(f.dataBits, c.bits) << c.text;
        EXPECT_EQ(f.parity, c.parity) << c.text;
        EXPECT_EQ(f.stopBits, c.stops) << c.text;
        EXPECT_EQ(f.flags, 0);
    }
    // Either switch alone gives the same flag value 1.
    EXPECT_EQ(SerialFormat(9600, "8N1", true, false).flags, 1);
    EXPECT_EQ(SerialFormat(9600, "8N1", false, true).flags, 1);
}

} // namespace
