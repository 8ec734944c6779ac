// qvx_telegrams end to end: the shipped templates over a small Modbus exchange (the
// goldens), an export, and the errors of bad input.

#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "views/protocol/tests/ModbusFrame.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qvx::protocol::testing;

namespace {

const std::string kProgram = qvx::testsupport::ProgramFolder() + "/qvx_telegrams";

// A Modbus exchange at 9600 bit/s 8N1: requests on A, answers on B, a character every
// 1.1 ms, 20 ms between frames; the last answer has a bad CRC.
std::string ModbusRecord(const std::string& folder)
{
    // Frame appends the two CRC bytes, so both requests are 8 bytes long. The strings contain zero
    // bytes; the loop below goes by their length, so a zero does not end a frame. The false in the
    // last entry is what spoils its CRC.
    const std::vector<std::pair<char, std::string>> frames = {
        {'A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02})},
        {'B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00})},
        {'A', Frame({0x01, 0x06, 0x00, 0x10, 0x12, 0x34})},
        {'B', Frame({0x01, 0x86, 0x02}, false)},
    };
    std::vector<Byte> bytes;
    std::uint64_t t = 1000000;
    for (const auto& [input, frame] : frames) {
        // Times are in nanoseconds. The first frame's 8 characters start at 1.0 to 8.7 ms, t is
        // then 9.8 ms, and the pause added after the loop puts the next frame at 29.8 ms. From the
        // last character of a frame to the first of the next it is therefore 21.1 ms.
        for (char c : frame) {
            // char can be signed: without the cast, 0x86 from the exception answer would be the
            // value -122 here.
            bytes.push_back({input, t, static_cast<std::uint8_t>(c)});
            t += 1100000;
        }
        t += 20000000;
    }
    qvx::common::RecordHeader header;
    header.SetVersion("7.0.12");
    header.SetHighRes(1);
    header.SetBitrate(9600);
    header.SetDataLength(8);
    // A constant start time keeps the record's bytes the same from run to run, which the
    // comparison with goldens relies on.
    header.SetStartTime(1700000000);
    std::string text;
    header.Write(text);
    const std::string path = folder + "/modbus.qvxlog";
    // The stream is a temporary: the file is flushed and closed at the end of this statement,
    // before its path goes to a program that opens it. The header block has to come first, the
    // events follow it.
    std::ofstream(path, std::ios::binary)
        << qvx::testsupport::HeaderBlock(text) << qvx::testsupport::EventBytes(MakeEvents(bytes));
    return path;
}

std::string TemplatePath(const std::string& name)
{
    return qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView/" + name + ".qvxtml";
}

std::string Golden(const std::string& name)
{
    return qvx::common::ReadWholeFile(qvx::testsupport::SourceFolder() + "/views/protocol/tests/golden/" + name,
                                      1 << 20)
        .bytes;
}

// Runs the program as a separate process and compares its whole standard output with the golden,
// so a changed space or digit in the output format fails here too.
TEST(TelegramDriver, ShippedTemplatesGiveTheirGoldens)
{
    // The record stays in the test output folder, beside the goldens it makes.
    const std::string output = qvx::testsupport::TestOutputFolder() + "/protocol";
    // An existing folder is no error, and ModbusRecord overwrites the old record, so the test can
    // run again over its earlier output.
    std::filesystem::create_directories(output);
    const std::string record = ModbusRecord(output);
    // The CRC the template checks is the standard one.
    EXPECT_EQ(Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}).substr(6), "\xC5\xCD");
    for (const std::string name : {"ChangeDirWithSimpleHex", "ModbusRtu"}) {
        const auto r = qvx::testsupport::RunProgram(kProgram, {TemplatePath(name), record});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, Golden(name + ".txt")) << name << ":\n" << r.out;
    }
    // The filter reaches split and out.
    const auto r = qvx::testsupport::RunProgram(kProgram, {"-f", "Errors only", TemplatePath("ModbusRtu"), record});
    EXPECT_EQ(r.out, Golden("ModbusRtu-errors.txt")) << r.out;
}

// What the example record (the simulator's demo) shows: per round a parity error in
// an answer on B, an exception answer and a break on A.
const std::string kExample = qvx::testsupport::SourceDataFolder() + "/examples/ModbusDemo.qvxlog";

// Counts occurrences that do not overlap, because the search goes on behind each hit. The part
// must not be empty: the search would then stay at the same place and never end.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(TelegramDriver, TheNewTemplateSkeletonCutsAtEachChangeOfDirectionAndPause)
{
    const std::string skeleton = qvx::testsupport::SourceDataFolder() + "/Defaults/ProtocolView.qvxtml";
    const auto r = qvx::testsupport::RunProgram(kProgram, {skeleton, kExample});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // As many telegrams as the record has runs of one direction between pauses, each shown.
    EXPECT_EQ(CountOf(r.out, "\n#"), 526u);
    // rfind with position 0 can match at the very start of the text and nowhere else, so a result
    // of 0 means that the output begins with these lines.
    EXPECT_EQ(r.out.rfind("#1 A 2..38 t=0.00554687 n=8\n"
                          "  box \"Dir\" \"A\" fg=-1 bg=-1 w=0\n"
                          "  box \"Data\" \"01 03 00 00 00 0a c5 cd \" fg=-1 bg=-1 w=0\n",
                          0),
              0u)
        << r.out.substr(0, 400);
    EXPECT_EQ(CountOf(r.out, "box \"Data\""), 527u);
}

TEST(TelegramDriver, ModbusShowsLineErrorsAndErrorsOnlyKeepsOnlyThem)
{
    const std::string modbus = TemplatePath("ModbusRtu");
    const auto all = qvx::testsupport::RunProgram(kProgram, {modbus, kExample});
    ASSERT_EQ(all.status, 0) << all.err;
    // The 1 added stands for the first telegram, whose # has no line feed before it. The sum
    // equals the skeleton's 527: both templates cut this record into the same number of telegrams.
    EXPECT_EQ(CountOf(all.out, "\n#") + 1, 527u);
    EXPECT_EQ(CountOf(all.out, "box \"Line\" \"Break\""), 75u);
    EXPECT_EQ(CountOf(all.out, "box \"Line\" \"Parity at 5\""), 75u);
    EXPECT_EQ(CountOf(all.out, "\"Short\""), 0u) << "a break is no short frame";

    const auto errors = qvx::testsupport::RunProgram(kProgram, {"-f", "Errors only", modbus, kExample});
    // Without the filter argument this is the same call as above, so the counts can be compared:
    // what is 75 there must still be 75 here.
    ASSERT_EQ(errors.status, 0) << errors.err;
    // Breaks, parity errors and exception answers stay; of the good frames only the two
    // still open at the record's end (their next frame never came).
    EXPECT_EQ(CountOf(errors.out, "\n#") + 1, 227u);
    EXPECT_EQ(CountOf(errors.out, "box \"Line\" \"Break\""), 75u);
    EXPECT_EQ(CountOf(errors.out, "box \"Line\" \"Parity at 5\""), 75u);
    // In Modbus an exception answer repeats the request's function code with 0x80 added, so 84 is
    // the refusal of a function 04.
    EXPECT_EQ(CountOf(errors.out, "box \"Func\" \"84\""), 75u);
    EXPECT_EQ(CountOf(errors.out, "box \"Frame\" \"ok\""), 1u);
}

TEST(TelegramDriver, ExportsAsTheViewDoes)
{
    qvx::testsupport::TempFolder folder;
    const std::string record = ModbusRecord(folder.Path());
    const std::string csv = folder.Path() + "/out.csv";
    // With -o the result goes into a file, so the golden is compared with that file and not with
    // r.out. The column names given to -c must match the golden's header.
    const auto r =
        qvx::testsupport::RunProgram(kProgram,
                                     {"-e", "csv", "-o", csv, "-p", "3", "-c", "Number,Time(s),Addr,Func,CRC",
                                      "--incomplete", TemplatePath("ModbusRtu"), record});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qvx::common::ReadWholeFile(csv, 1 << 20).bytes, Golden("ModbusRtu.csv"));
}

TEST(TelegramDriver, TemplateDebugLinesGoToStandardError)
{
    qvx::testsupport::TempFolder folder;
    const std::string record = ModbusRecord(folder.Path());
    const std::string printing = folder.Path() + "/printing.qvxtml";
    // The byte 0x86 is the function code of the fourth frame, so the condition is met at least
    // once. It prints as decimal 134, and a tab separates the two arguments, as with Lua's own
    // print.
    std::ofstream(printing) << "function split(v) if v == 0x86 then debug.print('seen', v) end return UNCHANGED end";
    const auto r = qvx::testsupport::RunProgram(kProgram, {printing, record});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("seen\t134\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("seen"), std::string::npos) << r.out;
}

// Wrong arguments give status 2; a template or record that cannot be used gives status 1. Each
// case also looks for a part of the message, so that a failure for another reason does not pass.
TEST(TelegramDriver, BadInputGivesAnErrorAndAStatus)
{
    qvx::testsupport::TempFolder folder;
    const std::string record = ModbusRecord(folder.Path());
    const std::string broken = folder.Path() + "/broken.qvxtml";
    std::ofstream(broken) << "function split(";
    const std::string failing = folder.Path() + "/failing.qvxtml";
    // This template compiles, unlike the broken one, and fails when split is called. The two cases
    // thus tell a template error from a split error.
    std::ofstream(failing) << "function split() error('no') end";
    const std::string shortRecord = folder.Path() + "/short.qvxlog";
    std::ofstream(shortRecord) << "abc";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // In the cases of status 1 one of the two files is bad and the other one good, so the message
    // can come from that file alone. /dev/zero never reaches an end of file, so it has to be
    // refused before it is read.
    const Case cases[] = {
        {{TemplatePath("ModbusRtu")}, 2, "a template and a record file are needed"},
        {{"-m", "3", TemplatePath("ModbusRtu"), record}, 2, "-m takes 0, 1 or 2"},
        {{"-e", "pdf", "-o", "x", TemplatePath("ModbusRtu"), record}, 2, "-e takes"},
        {{folder.Path() + "/none.qvxtml", record}, 1, "No such file"},
        {{"/dev/zero", record}, 1, "is a device"},
        {{broken, record}, 1, "template error: template:1:"},
        {{failing, record}, 1, "split error: template:1: no"},
        {{TemplatePath("ModbusRtu"), shortRecord}, 1, "short.qvxlog"},
    };
    for (const Case& c : cases) {
        const auto r = qvx::testsupport::RunProgram(kProgram, c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
