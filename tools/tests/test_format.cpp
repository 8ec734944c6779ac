// qvx_format through real pipes: the bytes of every format letter in both modes.
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

#include <clocale>

using namespace qvx::testsupport;

namespace {

template <typename T>
std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Start time 01:00:00 UTC on day 20000; an A character 'A' at 1.5 s with a framing
// error, then a line-state event.
const uint32_t kStart = 86400u * 20000 + 3600;
std::vector<LogEvent> FormatEvents()
{
    return {MakeEvent(0, 1500000000, 0x141, 0x7F, 0x00, 17, 1), MakeEvent(2, 2000123456, 0, 0x01, 0x03, 18)};
}

RunResult Format(const std::vector<std::string>& args, const std::vector<LogEvent>& events = FormatEvents(),
                 const std::map<std::string, std::string>& env = {})
{
    Sandbox sandbox;
    for (const auto& [name, value] : env)
        sandbox.SetEnv(name, value);
    return RunProgram(sandbox, "qvx_format", args, StandardHeader(kStart) + EventBytes(events));
}

struct LetterCase {
    const char* format;
    std::string first; // the row of the first event, without the line end
};

TEST(Format, LettersInTextAndBinaryMode)
{
    const LetterCase cases[] = {
        {"a", "\"321 0x141 'A' !Frame\""},
        {"A", "\"--Sig1,--Sig2,--Sig3,--Sig4,--Sig5,--Sig6,--Sig7,--Sig8\""},
        {"b", "141"},
        {"B", "321"},
        {"w", "141"},
        {"W", "321"},
        {"d", "2024-10-04 01:00:01"},
        {"D", "45569"},
        {"M", "3601500"},
        {"e", "F"},
        {"l", "7f"},
        {"L", "127"},
        {"v", "00"},
        {"V", "0"},
        {"o", "1.500000000s"},
        {"O", "1.500000000s"},
        {"P", "17"},
        {"s", "0141"},
        {"S", "1"},
        {"t", "A"},
        {"T", "1.500000000"},
        {"u", "500000"},
        {"x1", "0"},
        {"x8", "0"},
        {"i", "17\t1.500000000\tA\t\"321 0x141 'A' !Frame\""},
        {"[%d.%m.%Y %H:%M]", "04.10.2024 01:00"},
        {"#065#010", "A\n"},
        {"P,B", "17,321"},
        {"xy", ""},
        {"x", ""},
        {"Q", "Q"},
        {"%b", "\x41"},
        {"%B", "\x41"},
        {"%w", Bytes(uint16_t{0x141})},
        {"%W", Bytes(uint16_t{0x141})},
        {"%d", Bytes(uint32_t{1})},
        {"%D", Bytes(int32_t{45569})},
        {"%M", Bytes(int32_t{3601500})},
        {"%e", "1"},
        {"%l", "\x7f"},
        {"%L", "\x7f"},
        {"%v", std::string(1, '\0')},
        {"%o", Bytes(1.5)},
        {"%O", Bytes(1.5)},
        {"%P", Bytes(uint32_t{17})},
        {"%s", Bytes(uint16_t{0x7F00})},
        {"%S", "\x01"},
        {"%t", std::string(1, '\0')},
        {"%T", Bytes(1.5)},
        {"%u", Bytes(uint32_t{500000})},
        {"%x1", std::string(1, '\0')},
        {"%P@,", Bytes(uint32_t{17}) + ","},
    };
    for (const LetterCase& c : cases) {
        RunResult r = Format({"--disable-linefeed", "-F", c.format}, {FormatEvents()[0]});
        EXPECT_EQ(r.status, 0) << c.format << ": " << r.err;
        EXPECT_EQ(r.out, c.first) << c.format;
    }
}

TEST(Format, DefaultFormatRows)
{
    RunResult r = Format({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "17\t1.500000000\tA\t\"321 0x141 'A' !Frame\"\n"
              "18\t2.000123456\tL\t\"-Sig1 +Sig2\"\n");
}

// A marker (gap, processor, meter, record state) gets a row of its own: its
// number, time, type and bytes, no change text; it makes up no row of another
// event and moves no time column of the events after it.
TEST(Format, MarkerRowsAreTheirOwn)
{
    std::vector<LogEvent> events = {MakeEvent(253, 0, 3, 0, 0, 0)};
    events.push_back(MakeEvent(0, 1000, 'x', 0x01, 0x03, 1));
    for (uint32_t n = 2; n < 8; ++n)
        events.push_back(MakeEvent(6, 1000 + n, 0, 0, 0, n));
    events.push_back(MakeEvent(0, 5000, 'y', 0, 0, 8));
    RunResult r = Format({}, events);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "0\t0.000000000\t?\t\n1\t0.000001000\tA\t\"120 0x78 'x' \"\n";
    for (uint32_t n = 2; n < 8; ++n)
        expected += std::to_string(n) + "\t0.00000100" + std::to_string(n) + "\t?\t\n";
    expected += "8\t0.000005000\tA\t\"121 0x79 'y' \"\n";
    EXPECT_EQ(r.out, expected);

    // Time since the last event and since the last of the same type; the
    // marker's own bytes; binary columns at their widths (no line end there).
    r = Format({"-F", "P;o;O;B;l;v;t;%t"}, {events[1], MakeEvent(6, 3000, 0x105, 0x40, 0x41, 2), events.back()});
    EXPECT_EQ(r.out,
              std::string("1;0.000001000s;0.000001000s;120;01;03;A;") + '\0' +
                  "2;0.000002000s;0.000002000s;261;40;41;?;\x06" + "8;0.000004000s;0.000004000s;121;00;00;A;" + '\0');
}

// A 9-bit character whose low 8 bits are a control code is named, never
// written raw: a row never holds a NUL, LF or CR of the data.
TEST(Format, NineBitControlCodesAreNamed)
{
    RunResult r =
        Format({"-F", "a"},
               {MakeEvent(0, 1, 0x10A, 0, 0, 1), MakeEvent(1, 2, 0x100, 0, 0, 2), MakeEvent(0, 3, 0x10D, 0, 0, 3)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\"266 0x10A 'LF' \"\n\"256 0x100 'NUL' \"\n\"269 0x10D 'CR' \"\n");
}

// DEL and the C1 controls have no picture in any font: named, never raw; a
// Latin-1 letter stays itself, UTF-8 encoded.
TEST(Format, HighControlCodesAreNamed)
{
    RunResult r = Format({"-F", "a"}, {MakeEvent(0, 1, 0x85, 0, 0, 1), MakeEvent(1, 2, 0x7F, 0, 0, 2),
                                       MakeEvent(0, 3, 0x19B, 0, 0, 3), MakeEvent(0, 4, 0xC4, 0, 0, 4)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\"133 0x85 'NEL' \"\n\"127 0x7F 'DEL' \"\n\"411 0x19B 'CSI' \"\n\"196 0xC4 '\xC3\x84' \"\n");
}

TEST(Format, LineEndsMarkersAndEmptyFormat)
{
    std::vector<LogEvent> withMarker = FormatEvents();
    withMarker.push_back(MakeEvent(6, 3000000000, 1, 0, 0, 19));
    EXPECT_EQ(Format({"-F", "P,u"}, withMarker).out, "17,500000\n18,000123\n19,000000\n");
    EXPECT_EQ(Format({"-F", "P", "--disable-linefeed"}).out, "1718");
    EXPECT_EQ(Format({"-F", "%P"}).out, Bytes(uint32_t{17}) + Bytes(uint32_t{18}));
    EXPECT_EQ(Format({"-F", "%P@,"}).out, Bytes(uint32_t{17}) + ",\n" + Bytes(uint32_t{18}) + ",\n");
    EXPECT_EQ(Format({"-F", ""}).out, "\n\n");
    EXPECT_EQ(Format({"-F", "", "--disable-linefeed"}).out, "");
}

TEST(Format, SignalNames)
{
    EXPECT_EQ(Format({"-F", "a", "--signals-rs485"}).out.substr(23), "\"-CH1 +CH2\"\n");
    EXPECT_EQ(Format({"-F", "a", "-s", "TX,RX"}).out.substr(23), "\"-TX +RX\"\n");
    EXPECT_EQ(Format({"-F", "a", "-s", "TX,RX", "--signals-rs232-dte"}).out.substr(23), "\"-DCD +RxD\"\n");
}

TEST(Format, InvalidFormatsAreRefusedOnStandardError)
{
    for (const char* format : {"#65", "#256", "#", "[%Q]", "[%Y", "x0", "x9", "P[%]"}) {
        RunResult r = Format({"-F", format});
        EXPECT_EQ(r.status, 255) << format;
        EXPECT_EQ(r.out, "") << format;
        EXPECT_NE(r.err.find("Invalid format parameter"), std::string::npos) << format;
    }
}

TEST(Format, OutputFile)
{
    TempFolder folder("format-output");
    const std::string dir = folder.Path();
    RunResult r = Format({"-F", "P", "-o", dir + "/rows.txt", "-v"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir + "/rows.txt"), "17\n18\n");

    r = Format({"-o", dir + "/missing/rows.txt"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Cannot open/access output file"), std::string::npos);
}

TEST(Format, ConfigurationFormatWinsOverTheCommandLine)
{
    TempFolder folder("format-config");
    const std::string dir = folder.Path();
    WriteFile(dir + "/tools.config", "FORMAT=P;t\r\nDISABLE_LINEFEED=no\r\nVERBOSE=yes\r\n");
    RunResult r = Format({"-F", "T", "-c", dir + "/tools.config"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "17;A\n18;L\n");
    EXPECT_NE(r.err.find(dir + "/tools.config"), std::string::npos); // the verbose line
}

// Numbers never follow the locale; the German locale must exist for this to mean anything.
TEST(Format, NumbersIgnoreTheLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the German locale is missing: scripts/install-deps.sh generates it";
    std::setlocale(LC_ALL, "C");
    RunResult r = Format({"-F", "T o P D"}, {MakeEvent(0, 1234567890123, 0, 0, 0, 1234567)},
                         {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1234.567890123 1234.567890123s 1234567 45569\n");
}

} // namespace
