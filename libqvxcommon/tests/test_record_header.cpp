/*
 * Checks the text header at the start of a record file, from single key:value lines up to a whole
 * file on disk. A header is filled through a constructor or setters, turned into sorted text by
 * Write or into a zero-padded 3072-byte block by WriteBlock, and taken in again by Read, so most
 * tests compare what comes back with what went in. Other tests feed hand-written text to Read for
 * older versions, foreign encodings and damaged region lines. The last ones put a block in front
 * of stored events and read both back in file order.
 */
#include "libqvxcommon/core/KeyValueText.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qvx::common;

namespace {

// Passes the bare text with its own length, so Read is also exercised on input that is neither
// padded nor 3072 bytes long. The result is Read's own verdict.
bool ReadText(RecordHeader& h, const std::string& text)
{
    return h.Read(text.data(), text.size());
}

// The process id keeps test programs that run at the same time out of each other's files. Within
// one process the names must differ, and the caller removes the file.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("qvx-h2-") + std::to_string(getpid()) + "-" + name))
        .string();
}

} // namespace

TEST(KeyValueText, ParsesLfAndCrlfLines)
{
    KeyValueText kv("\n", ':');
    // The text packs the edge cases: a value is split off at the first colon ("b:x:y" gives
    // "x:y"), an empty line is skipped, "c" without a colon is a key with an empty value, trailing
    // carriage returns are dropped even when doubled, the later "a" replaces the earlier one, and
    // the last line counts without a line feed.
    kv.Parse("a:1\r\nb:x:y\n\nc\nd:\r\na:2\r\r\nf:\r\r");
    EXPECT_EQ(kv.Get("a"), "2");
    EXPECT_EQ(kv.Get("b"), "x:y");
    EXPECT_TRUE(kv.Has("c"));
    EXPECT_EQ(kv.Get("c"), "");
    EXPECT_EQ(kv.Get("d"), "");
    EXPECT_EQ(kv.Get("f"), "");
    EXPECT_FALSE(kv.Has("e"));
    // The index operator inserts a missing key with an empty value, so the Has check before it
    // must come first: "e" exists from here on.
    EXPECT_EQ(kv["e"], "");
    EXPECT_TRUE(kv.Has("e"));

    KeyValueText other("\n", ':');
    other.Append("first\n");
    other["b"] = "2";
    other["a"] = "1";
    // Appended text comes first and the keys follow in sorted order, although "b" was set before
    // "a". The second call shows that producing the text does not change the object.
    EXPECT_EQ(other.ToText(), "first\na:1\nb:2\n");
    EXPECT_EQ(other.ToText(), "first\na:1\nb:2\n");
}

TEST(RecordHeader, WriteStartsWithVersionAndSortsKeys)
{
    RecordHeader h("7.0.12", 2, 9600, 7, 1, 1023, 1700000000);
    std::string text;
    ASSERT_TRUE(h.Write(text));
    // With start position 0, rfind can match at the very beginning alone, which makes this a
    // starts-with test.
    EXPECT_EQ(text.rfind("version:7.0.12\nanalyzer:2\nauxio1:0\nauxio2:0\nbitrate:9600\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nhighres:1\n"), std::string::npos);
    // A region that was not set is still written, with an empty name and three zeros.
    EXPECT_NE(text.find("\nregion0:,0,0,0\n"), std::string::npos);
    EXPECT_NE(text.find("\nstarttime:1700000000\n"), std::string::npos);
    const char* order[] = {
        "analyzer", "auxio1",      "auxio2", "bitrate",        "buswiring",      "datalen",   "eventmask",    "fw",
        "highres",  "invertasync", "lls",    "manchestertype", "msbfirst",       "os",        "parity",       "region0",
        "region7",  "revertasync", "sn",     "ssiclockdelay",  "ssidoubleframe", "starttime", "transmission", "vls"};
    // Zero is a valid start because the version line precedes the first key searched for. The line
    // feed before and the colon after a key keep short ones such as "sn" from matching inside
    // other words.
    std::size_t last = 0;
    for (const char* key : order) {
        const std::size_t at = text.find(std::string("\n") + key + ":");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

TEST(RecordHeader, RoundTrip)
{
    // 0x2FF does not fit into 8 bits and 4000000000 is above 2147483647, so a field that is too
    // narrow or signed on the way would show up below.
    RecordHeader h("7.0.12", 3, 250000, 9, 2, 0x2FF, 4000000000LL);
    h.SetBusWiring(19);
    h.SetTransmission(1);
    ASSERT_TRUE(h.SetAuxIo(0, 11));
    ASSERT_TRUE(h.SetAuxIo(1, 14));
    h.SetLls(0x5A);
    h.SetVls(0xA5);
    ASSERT_TRUE(h.SetSerialNumber("QVX-1234"));
    ASSERT_TRUE(h.SetFirmware("fw 3.1"));
    UartParameters uart;
    uart.invert = true;
    uart.revert = true;
    SsiParameters ssi;
    ssi.delay = 1;
    ssi.doubleTransmission = true;
    ManchesterParameters man;
    man.type = 3;
    man.msbFirst = false;
    ASSERT_TRUE(h.SetProtocolParams(0, &uart));
    ASSERT_TRUE(h.SetProtocolParams(1, &ssi));
    ASSERT_TRUE(h.SetProtocolParams(2, &man));
    Region r{};
    // The last argument is the visible flag, not the number in the text: 1 makes the region
    // defined and visible, 0 defined but hidden. In the text these states read 2 and 1, and 0
    // stands for an undefined region.
    r.Set(-5, 9000000000000LL, 1);
    ASSERT_TRUE(r.SetName("Start \xC3\xA4"));
    ASSERT_TRUE(h.SetRegion(0, r));
    r.Set(1, 2, 0);
    ASSERT_TRUE(h.SetRegion(7, r));

    RecordHeaderBlock block;
    ASSERT_TRUE(h.WriteBlock(block));
    EXPECT_EQ(block[RecordHeaderSize - 1], '\0');

    RecordHeader back;
    ASSERT_TRUE(back.Read(block.data(), block.size()));
    EXPECT_EQ(back.Version(), "7.0.12");
    EXPECT_EQ(back.Analyzer(), 3);
    EXPECT_EQ(back.Bitrate(), 250000);
    EXPECT_EQ(back.DataLength(), 9);
    EXPECT_EQ(back.Parity(), 2);
    EXPECT_EQ(back.EventMask(), 0x2FF);
    EXPECT_EQ(back.BusWiring(), 19);
    EXPECT_EQ(back.Transmission(), 1);
    EXPECT_EQ(back.AuxIo(0), 11);
    EXPECT_EQ(back.AuxIo(1), 14);
    EXPECT_EQ(back.StartTime(), 4000000000u);
    EXPECT_EQ(back.Lls(), 0x5A);
    EXPECT_EQ(back.Vls(), 0xA5);
    EXPECT_EQ(back.HighRes(), 1);
    EXPECT_EQ(back.SerialNumber(), "QVX-1234");
    EXPECT_EQ(back.Firmware(), "fw 3.1");
    EXPECT_TRUE(back.Uart().invert);
    EXPECT_TRUE(back.Uart().revert);
    EXPECT_EQ(back.Ssi().delay, 1);
    EXPECT_TRUE(back.Ssi().doubleTransmission);
    // Neither value was set in the SSI parameters above. They come from the header's common
    // bitrate and data length, so the protocol parameters cannot disagree with them after reading.
    EXPECT_EQ(back.Ssi().bitrate, 250000);
    EXPECT_EQ(back.Ssi().bits, 9);
    EXPECT_EQ(back.Manchester().type, 3);
    EXPECT_FALSE(back.Manchester().msbFirst);
    EXPECT_EQ(back.Region(0).Name(), "Start \xC3\xA4");
    EXPECT_EQ(back.Region(0).Start(), -5);
    EXPECT_EQ(back.Region(0).End(), 9000000000000LL);
    EXPECT_TRUE(back.Region(0).IsDefined());
    EXPECT_TRUE(back.Region(0).IsVisible());
    EXPECT_TRUE(back.Region(7).IsDefined());
    EXPECT_FALSE(back.Region(7).IsVisible());
    EXPECT_FALSE(back.Region(3).IsDefined());
}

TEST(RecordHeader, OlderHeaders)
{
    RecordHeader h;
    // The older key "baudrate" fills the same bitrate that the protocol parameters use. With no
    // analyzer key this header gives analyzer 1, whereas the 7.0.12 header below gives 0.
    ASSERT_TRUE(ReadText(h, "version:2.5\r\nbuswiring:2\r\nbaudrate:9600\r\nstarttime:-1\r\n"));
    EXPECT_EQ(h.Analyzer(), 1);
    EXPECT_EQ(h.BusWiring(), 2);
    EXPECT_EQ(h.Bitrate(), 9600);
    EXPECT_EQ(h.Ssi().bitrate, 9600);
    EXPECT_EQ(h.Manchester().bitrate, 9600);
    // The text "-1" is taken as 32 bits without sign, which is 4294967295.
    EXPECT_EQ(h.StartTime(), 4294967295u);
    EXPECT_EQ(h.HighRes(), 0);
    EXPECT_EQ(h.Version(), "2.5");

    RecordHeader none;
    ASSERT_TRUE(ReadText(none, "version:7.0.12\n"));
    EXPECT_EQ(none.Analyzer(), 0);
    EXPECT_EQ(none.Bitrate(), 0);

    // Serial texts of the Windows program that are not UTF-8 read as Windows-1252.
    RecordHeader latin;
    // Neither 0xFC nor 0xE4 forms valid UTF-8 here, so both texts are converted: 0xFC becomes the
    // two bytes C3 BC, and 0xE4 becomes C3 A4.
    ASSERT_TRUE(ReadText(latin, "version:6.1\nsn:M\xFC\nregion1:Z\xE4hler,1,2,2\n"));
    EXPECT_EQ(latin.SerialNumber(), "M\xC3\xBC");
    EXPECT_EQ(latin.Region(1).Name(), "Z\xC3\xA4hler");
}

TEST(RecordHeader, VersionCheck)
{
    struct Case {
        const char* version;
        bool accepted;
    };
    // A version needs a major and a minor number. The accepted cases reach from 2.5 to 9.9, while
    // 1.9 and 10.1 fall outside.
    const Case cases[] = {{"7.0.12", true}, {"2.5", true}, {"9.9", true},  {"10.1", false},
                          {"1.9", false},   {"7", false},  {"7.x", false}, {"", false}};
    for (const auto& c : cases) {
        // Analyzer 5 is the mark of an untouched header. The text carries analyzer:9, so a refused
        // version must leave 5 in place even though the rest of the text could be read.
        RecordHeader h("keep", 5, 1, 2, 3, 4, 6);
        EXPECT_EQ(ReadText(h, std::string("version:") + c.version + "\nanalyzer:9\n"), c.accepted) << c.version;
        EXPECT_EQ(h.Analyzer(), c.accepted ? 9 : 5) << c.version;
    }
    RecordHeader h;
    EXPECT_FALSE(ReadText(h, "analyzer:9\n"));
    EXPECT_FALSE(h.Read(nullptr, 10));
}

TEST(RecordHeader, RegionLines)
{
    struct Case {
        const char* value;
        bool set;
        std::string name;
        std::int64_t start, end;
        bool defined, visible;
    };
    // A value is name, start, end and a state from 0 to 2. A number beyond 64 bits, an empty or
    // non-numeric field, a missing field or state 3 leaves the region undefined. Text after the
    // state digit is tolerated, and a start later than the end is kept as it stands.
    const Case cases[] = {
        {",0,0,0", true, "", 0, 0, false, false},
        {"A,5,7,2", true, "A", 5, 7, true, true},
        {"B,5,7,1", true, "B", 5, 7, true, false},
        {"N,-5,-1,2", true, "N", -5, -1, true, true},
        {"T,1,2,2trailing", true, "T", 1, 2, true, true},
        {"big,99999999999999999999,1,2", false, "", 0, 0, false, false},
        {"big,9223372036854775807,1,2", true, "big", INT64_MAX, 1, true, true},
        {"x,1,2,3", false, "", 0, 0, false, false},
        {"x,1,,2", false, "", 0, 0, false, false},
        {"x,1,2", false, "", 0, 0, false, false},
        {"x,a,2,1", false, "", 0, 0, false, false},
    };
    for (const auto& c : cases) {
        RecordHeader h;
        // Read succeeds for the malformed values too: a bad region line costs that region, not the
        // header.
        ASSERT_TRUE(ReadText(h, std::string("version:7.0.12\nregion3:") + c.value + "\n")) << c.value;
        const Region& r = h.Region(3);
        EXPECT_EQ(r.Name(), c.name) << c.value;
        EXPECT_EQ(r.Start(), c.start) << c.value;
        EXPECT_EQ(r.End(), c.end) << c.value;
        EXPECT_EQ(r.IsDefined(), c.defined) << c.value;
        EXPECT_EQ(r.IsVisible(), c.visible) << c.value;
    }
    RecordHeader h;
    // A name of 255 bytes is one more than the 254 that SetName accepts in the padding test, so
    // the whole region is dropped instead of its name being cut.
    ASSERT_TRUE(ReadText(h, "version:7.0.12\nregion0:" + std::string(255, 'n') + ",1,2,2\n"));
    EXPECT_FALSE(h.Region(0).IsDefined());
}

TEST(RecordHeader, SettersRefuseWhatTheTextCannotCarry)
{
    RecordHeader h;
    Region r{};
    r.Set(1, 2, 1);
    // A region whose bytes hold a comma (it cannot come through SetName).
    std::memcpy(reinterpret_cast<char*>(&r) + 18, "a,b", 4);
    // The comma separates the fields of a region line. Written out, the name "a,b" would push "b"
    // into the place of the start time, so SetRegion refuses it.
    EXPECT_FALSE(h.SetRegion(2, r));
    EXPECT_FALSE(h.SetRegion(8, Region{}));
    EXPECT_FALSE(h.SetRegion(-1, Region{}));
    // Regions have the indexes 0 to 7. The setter reports a bad index by its result, but the
    // getter returns a region and has to throw.
    EXPECT_THROW(h.Region(8), std::out_of_range);
    using Setter = bool (RecordHeader::*)(std::string_view);
    using Getter = const std::string& (RecordHeader::*)() const;
    // Member pointers send the three text fields through the same checks. A new text field needs
    // just another row here.
    const struct {
        const char* field;
        Setter set;
        Getter get;
    } fields[] = {
        {"version", &RecordHeader::SetVersion, &RecordHeader::Version},
        {"sn", &RecordHeader::SetSerialNumber, &RecordHeader::SerialNumber},
        {"fw", &RecordHeader::SetFirmware, &RecordHeader::Firmware},
    };
    using namespace std::string_literals;
    for (const auto& f : fields) {
        ASSERT_TRUE((h.*f.set)("kept")) << f.field;
        // A zero byte would end the header text there: what follows it is lost.
        for (const std::string& bad : {"a\nb"s, "x\r"s, "a\0b"s, "\0"s}) {
            // The s suffix keeps the zero byte inside the string. As a plain literal "a\0b" would
            // arrive as "a" and be accepted, and the case would prove nothing.
            EXPECT_FALSE((h.*f.set)(bad)) << f.field;
            EXPECT_EQ((h.*f.get)(), "kept") << f.field;
        }
    }
    EXPECT_FALSE(h.SetAuxIo(0, 15));
    EXPECT_FALSE(h.SetAuxIo(1, -1));
    // Values run from 0 to 14. An index above 1 is not refused: 3 lands in the second slot, as the
    // next two checks show.
    EXPECT_TRUE(h.SetAuxIo(3, 14));
    EXPECT_EQ(h.AuxIo(1), 14);
    EXPECT_EQ(h.AuxIo(0), 0);

    UartParameters u;
    SsiParameters s;
    // The index must fit the type: 0 takes UART, 1 SSI and 2 Manchester parameters.
    EXPECT_FALSE(h.SetProtocolParams(1, &u));
    // The cast gives the null pointer the type that belongs to index 0, so the null itself is the
    // reason for the refusal.
    EXPECT_FALSE(h.SetProtocolParams(0, static_cast<const UartParameters*>(nullptr)));
    EXPECT_FALSE(h.GetProtocolParams(2, s));
    EXPECT_TRUE(h.GetProtocolParams(1, s));
    EXPECT_EQ(s, SsiParameters());
}

TEST(RecordHeader, TextNeverHoldsAZeroByte)
{
    using namespace std::string_literals;
    // A constructor has no result by which to refuse a bad version, so the text has to be checked.
    // Version is the first line: a zero byte in it would cut off all keys behind it, and starttime
    // and transmission, read back below, are among the last.
    RecordHeader h("7.0\0x"s, 0, 9600, 8, 0, 1023, 1700000000);
    h.SetTransmission(2);
    std::string text;
    ASSERT_TRUE(h.Write(text));
    EXPECT_EQ(text.find('\0'), std::string::npos);
    RecordHeaderBlock block;
    ASSERT_TRUE(h.WriteBlock(block));
    RecordHeader back;
    ASSERT_TRUE(back.Read(block.data(), block.size()));
    EXPECT_EQ(back.StartTime(), 1700000000u);
    EXPECT_EQ(back.Transmission(), 2);
}

TEST(RecordHeader, StartTimeIsWrittenUnsigned)
{
    // Beyond 2038 a signed text would read back the same bits; the text itself must be unsigned.
    RecordHeader h("7.0.12", 0, 9600, 8, 0, 1023, 4000000000LL);
    std::string text;
    ASSERT_TRUE(h.Write(text));
    EXPECT_NE(text.find("\nstarttime:4000000000\n"), std::string::npos) << text;
    h.SetStartTime(4294967295LL);
    ASSERT_TRUE(h.Write(text));
    EXPECT_NE(text.find("\nstarttime:4294967295\n"), std::string::npos) << text;
}

TEST(RecordHeader, FromRecordInformation)
{
    auto raw = std::make_unique<LogInfo>();
    LogInfo& info = *raw;
    info.Clear();
    info.SetModelCode(2);
    info.SetConnection(0, 19200, 7, 1);
    info.SetEventMask(255);
    info.SetBusWiring(3);
    info.SetAuxIo(0, 4);
    info.SetAuxIo(1, 5);
    info.SetRecordStartTime(3000000000u);
    info.SetSerialNumber("SN-9");
    info.Region(4).Set(10, 20, 1);
    ASSERT_TRUE(info.Region(4).SetName("R4"));

    RecordHeader h("7.0.12", info);
    // The model code arrives as the analyzer, and the three numbers after the first argument of
    // SetConnection as bitrate, data length and parity.
    EXPECT_EQ(h.Analyzer(), 2);
    EXPECT_EQ(h.Bitrate(), 19200);
    EXPECT_EQ(h.DataLength(), 7);
    EXPECT_EQ(h.Parity(), 1);
    EXPECT_EQ(h.EventMask(), 255);
    EXPECT_EQ(h.BusWiring(), 3);
    EXPECT_EQ(h.AuxIo(0), 4);
    EXPECT_EQ(h.AuxIo(1), 5);
    EXPECT_EQ(h.StartTime(), 3000000000u);
    EXPECT_EQ(h.SerialNumber(), "SN-9");
    // A header made from a LogInfo does not announce high resolution, unlike one made from single
    // values, which reads back as 1.
    EXPECT_EQ(h.HighRes(), 0);
    EXPECT_EQ(h.Region(4).Name(), "R4");
    EXPECT_TRUE(h.Region(4).ContainsVisible(15));
}

TEST(RecordHeader, PaddingKeepsTheLastByteZero)
{
    RecordHeaderBlock block;
    // The filler makes untouched bytes visible: after the refused 3072-byte text below, the block
    // must still begin with it.
    block.fill('x');
    EXPECT_TRUE(PadHeaderText(std::string(3071, 'a'), block));
    EXPECT_EQ(block[3070], 'a');
    EXPECT_EQ(block[3071], '\0');
    block.fill('x');
    EXPECT_FALSE(PadHeaderText(std::string(3072, 'a'), block));
    EXPECT_EQ(block[0], 'x');

    // Eight names at their limit do not fit as they are; the block still holds
    // every region, with shortened names.
    RecordHeader h("7.0.12", 0, 115200, 8, 0, 1023, 0);
    for (int i = 0; i < 8; ++i) {
        Region r{};
        // The extreme times give the longest numbers, 20 and 19 characters. A region line then
        // takes 306 bytes and eight of them 2448. With 516 for serial number and firmware, 107
        // bytes of the 3071 remain, too few for the other keys.
        r.Set(INT64_MIN + i, INT64_MAX - i, 1);
        ASSERT_TRUE(r.SetName(std::string(254, static_cast<char>('a' + i))));
        ASSERT_TRUE(h.SetRegion(i, r));
    }
    ASSERT_TRUE(h.SetSerialNumber(std::string(254, 's')));
    ASSERT_TRUE(h.SetFirmware(std::string(254, 'f')));
    std::string text;
    // Write delivers the full text whatever its length. Shortening happens in WriteBlock.
    h.Write(text);
    EXPECT_GT(text.size(), 3071u);
    bool shortened = false;
    ASSERT_TRUE(h.WriteBlock(block, shortened));
    EXPECT_TRUE(shortened) << "the writer learns that the names were cut";
    EXPECT_EQ(block[3071], '\0');
    RecordHeaderBlock plain;
    // The flag is still true from the call before, so WriteBlock has to clear it when nothing was
    // cut.
    ASSERT_TRUE(RecordHeader("7.0.12", 0, 115200, 8, 0, 1023, 0).WriteBlock(plain, shortened));
    EXPECT_FALSE(shortened);
    RecordHeader back;
    ASSERT_TRUE(back.Read(block.data(), block.size()));
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(back.Region(i).IsDefined()) << i;
        EXPECT_EQ(back.Region(i).Start(), INT64_MIN + i) << i;
        EXPECT_EQ(back.Region(i).End(), INT64_MAX - i) << i;
        EXPECT_FALSE(back.Region(i).Name().empty()) << i;
    }
}

TEST(RecordHeader, ReadRecordAnalyzerType)
{
    const std::string path = TempPath("type.qvxlog");
    RecordHeaderBlock block;
    ASSERT_TRUE(RecordHeader("7.0.12", 3, 115200, 8, 0, 1023, 0).WriteBlock(block));
    {
        std::ofstream out(path, std::ios::binary);
        out.write(block.data(), block.size());
    }
    std::int32_t analyzer = -1;
    EXPECT_TRUE(ReadRecordAnalyzerType(path, analyzer));
    EXPECT_EQ(analyzer, 3);

    // One byte less than a full header is refused, and the caller's variable keeps its -1. A
    // missing file, tried last, fails the same way.
    std::filesystem::resize_file(path, 3071);
    analyzer = -1;
    EXPECT_FALSE(ReadRecordAnalyzerType(path, analyzer));
    EXPECT_EQ(analyzer, -1);
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadRecordAnalyzerType(path, analyzer));
}

TEST(RecordHeader, RecordFileOfHeaderAndEvents)
{
    // The one file format: 3072 header bytes, then 24-byte events.
    const std::string path = TempPath("events.qvxlog");
    RecordHeader header("7.0.12", 0, 9600, 8, 0, 1023, 1700000000);
    RecordHeaderBlock block;
    ASSERT_TRUE(header.WriteBlock(block));
    std::vector<LogEvent> events(3);
    for (std::uint32_t i = 0; i < events.size(); ++i) {
        events[i].SetType(static_cast<std::uint8_t>(i % 2));
        events[i].SetTimestamp(1000 * i);
        events[i].SetData(static_cast<std::uint16_t>(0x41 + i));
        events[i].SetNumber(i);
    }
    {
        std::ofstream out(path, std::ios::binary);
        out.write(block.data(), block.size());
        for (const auto& e : events) {
            char raw[24];
            e.CopyTo(raw);
            out.write(raw, sizeof raw);
        }
    }
    // Three events make 3072 + 72 = 3144 bytes, so nothing may stand between or behind the parts.
    EXPECT_EQ(std::filesystem::file_size(path), RecordHeaderSize + 3 * 24);

    std::ifstream in(path, std::ios::binary);
    RecordHeaderBlock readBlock;
    in.read(readBlock.data(), readBlock.size());
    RecordHeader back;
    ASSERT_TRUE(back.Read(readBlock.data(), readBlock.size()));
    EXPECT_EQ(back.HighRes(), 1);
    // Reading the block left the stream at byte 3072, where the first event starts.
    for (const auto& expected : events) {
        char raw[24];
        ASSERT_TRUE(in.read(raw, sizeof raw));
        EXPECT_EQ(LogEvent::FromBytes(raw), expected);
    }
    std::filesystem::remove(path);

    // An older header (highres missing) announces microsecond events.
    RecordHeader older;
    ASSERT_TRUE(ReadText(older, "version:5.2\nbitrate:9600\n"));
    EXPECT_NE(older.HighRes(), 1);
    LogEvent old;
    old.SetTimestamp(7);
    LogEvent converted;
    converted.FromOldEvent(old);
    // Conversion multiplies the time by 1000: 7 microseconds become 7000 nanoseconds.
    EXPECT_EQ(converted.Timestamp(), 7000u);
}
