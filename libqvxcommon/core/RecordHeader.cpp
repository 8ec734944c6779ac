/*
 * Keeps the header of a record in memory and converts it to and from "key:value" lines in a
 * fixed-size, zero-padded block. A header starts from defaults or from a LogInfo, is adjusted
 * through the setters, and leaves through Text, which Write and WriteBlock share. Read goes the
 * other way and checks the version before it changes any field. Bitrate, data length and parity
 * exist both as header fields and inside the protocol records: Text writes the header fields, and
 * Read copies them into the records.
 */
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/ipc/SharedType.h"

#include "libqvxcommon/core/KeyValueText.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/NumberText.h"
#include "libqvxcommon/core/TextEncoding.h"

#include <sys/utsname.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace qvx::common {

namespace {

std::string OsDescription()
{
    // If uname fails, the plain system name stands in, so the "os" line always has a value.
    utsname name{};
    if (uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

// Header values never carry the characters that end a line or a region field,
// nor a zero byte, which ends the header text for every reader.
std::string Cleaned(std::string_view text, bool regionName)
{
    // Each character is replaced by one space, never removed, so the length in bytes stays the
    // same. Commas matter only in region names, because ParseRegion splits at the first one.
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0' || (regionName && c == ','))
            c = ' ';
    return out;
}

// What a setter takes: a text that Cleaned would leave as it is.
bool FitsHeaderValue(std::string_view text)
{
    // Setters refuse such a text, while the constructors, which return no result, pass theirs
    // through Cleaned.
    return !HasLineBreak(text) && text.find('\0') == std::string_view::npos;
}

// Cut to at most max bytes without splitting a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t max)
{
    if (text.size() <= max)
        return text;
    // Steps back while the first byte cut off is a continuation byte (10xxxxxx). With the bytes 61
    // C3 A9 and max 2, A9 would be cut from its lead byte, so end moves to 1 and only 61 remains.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::int32_t ToInt32(std::string_view value)
{
    // Keeps the low 32 bits instead of saturating, so a field written as unsigned comes back with
    // the same bits: "4294967295" gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseLeadingInt64(value)));
}

bool HasVersionPrefix(std::string_view version)
{
    // Accepts "2.0" up to "9.9" with anything after it; "1.5" and "10.1" are refused. The size
    // test must come first, as it guards the three index accesses.
    return version.size() >= 3 && version[0] >= '2' && version[0] <= '9' && version[1] == '.' && version[2] >= '0' &&
        version[2] <= '9';
}

// "name,start,end,state": the name holds no ",", the times are signed 64-bit
// decimals, the state one of 0, 1, 2 (what follows it is ignored).
bool ParseRegion(std::string_view value, Region& region)
{
    // For "Idle,100,200,2" the commas are at 4, 8 and 12, and the state is the character at 13.
    // The region is written only after all checks, so a malformed value leaves it as it was.
    const std::size_t c1 = value.find(',');
    if (c1 == std::string_view::npos)
        return false;
    const std::size_t c2 = value.find(',', c1 + 1);
    if (c2 == std::string_view::npos)
        return false;
    const std::size_t c3 = value.find(',', c2 + 1);
    if (c3 == std::string_view::npos || c3 + 1 >= value.size())
        return false;
    const std::string_view startText = value.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view endText = value.substr(c2 + 1, c3 - c2 - 1);
    const char state = value[c3 + 1];
    // A signed 64-bit decimal has at most 20 characters with its sign, so the length limit turns
    // away only values padded with zeros or other text.
    if (startText.size() > 21 || endText.size() > 21 || state < '0' || state > '2')
        return false;
    const auto start = ParseInt64(startText);
    const auto end = ParseInt64(endText);
    if (!start || !end)
        return false;
    // Length and characters are checked on the converted text, because that is what gets stored.
    const std::string name = ToUtf8Text(value.substr(0, c1));
    if (name.size() > WclString::MaxLength || !Region::IsStorableName(name))
        return false;
    region.SetName(name);
    region.Set(*start, *end, 1);
    // Mirrors the state Text writes: 0 is not defined, 1 is defined but hidden, and 2 keeps what
    // Set left.
    if (state == '0') {
        region.SetDefined(0);
        region.SetVisible(0);
    } else if (state == '1') {
        region.SetVisible(0);
    }
    return true;
}

} // namespace

bool PadHeaderText(std::string_view text, RecordHeaderBlock& block)
{
    if (text.size() >= RecordHeaderSize)
        return false;
    // Clearing the whole block first keeps the tail of a longer earlier text out of the padding
    // when a block is reused.
    block.fill('\0');
    std::memcpy(block.data(), text.data(), text.size());
    return true;
}

RecordHeader::RecordHeader() : RecordHeader("", 0, 115200, 8, 0, 1023, 0) {}

// Bitrate, datalen and parity go into the header fields only; the three protocol records start
// with their own defaults. The start time keeps its low 32 bits.
RecordHeader::RecordHeader(std::string version, std::int32_t analyzer, std::int32_t bitrate, std::int32_t datalen,
                           std::int32_t parity, std::int32_t eventmask, std::int64_t starttime)
    : analyzer_(analyzer), bitrate_(bitrate), datalen_(datalen), parity_(parity), eventmask_(eventmask),
      starttime_(static_cast<std::uint32_t>(starttime)), version_(Cleaned(version, false))
{
}

RecordHeader::RecordHeader(std::string version, const LogInfo& info)
    : RecordHeader(std::move(version), info.ModelCode(), info.GetBitrate(), info.GetDataBits(), info.GetParity(),
                   info.GetEventMask(), info.GetRecordStartTime())
{
    buswiring_ = info.GetBusWiring();
    transmission_ = info.GetTransmission();
    auxio_[0] = info.GetAuxIo(0);
    auxio_[1] = info.GetAuxIo(1);
    sn_ = Cleaned(ToUtf8Text(info.SerialNumberSlot().View()), false);
    const LineState initial = info.GetInitialLineState();
    lls_ = initial.logic;
    vls_ = initial.valid;
    // A raw byte copy, as in SetRegion, so Region must not gain members that own memory. Commas
    // and line breaks in a name are replaced later, when Text writes it.
    for (int i = 0; i < RegionCount; ++i)
        std::memcpy(static_cast<void*>(&regions_[i]), &info.Region(i), sizeof(qvx::common::Region));
}

std::string RecordHeader::Text(std::size_t maxRegionName) const
{
    KeyValueText kv("\n", ':');
    kv.Append("version:" + Cleaned(version_, false) + "\n");
    kv["analyzer"] = std::to_string(analyzer_);
    kv["auxio1"] = std::to_string(auxio_[0]);
    kv["auxio2"] = std::to_string(auxio_[1]);
    kv["bitrate"] = std::to_string(bitrate_);
    kv["buswiring"] = std::to_string(buswiring_);
    kv["datalen"] = std::to_string(datalen_);
    kv["eventmask"] = std::to_string(eventmask_);
    kv["fw"] = Cleaned(fw_, false);
    kv["highres"] = "1";
    kv["invertasync"] = uart_.invert ? "1" : "0";
    kv["lls"] = std::to_string(lls_);
    kv["manchestertype"] = std::to_string(manchester_.type);
    kv["msbfirst"] = manchester_.msbFirst ? "1" : "0";
    kv["os"] = Cleaned(OsDescription(), false);
    kv["parity"] = std::to_string(parity_);
    for (int i = 0; i < RegionCount; ++i) {
        const auto& r = regions_[i];
        // An undefined region is written as 0 even if it is marked visible.
        const int state = !r.IsDefined() ? 0 : (r.IsVisible() ? 2 : 1);
        // Gives lines such as "region0:Idle,100,200,2". Cleaned keeps the length, so the name
        // stays within maxRegionName bytes.
        kv["region" + std::to_string(i)] = Cleaned(CutUtf8(r.Name(), maxRegionName), true) + "," +
            std::to_string(r.Start()) + "," + std::to_string(r.End()) + "," + std::to_string(state);
    }
    kv["revertasync"] = uart_.revert ? "1" : "0";
    kv["sn"] = Cleaned(sn_, false);
    kv["ssiclockdelay"] = std::to_string(ssi_.delay);
    kv["ssidoubleframe"] = ssi_.doubleTransmission ? "1" : "0";
    kv["starttime"] = std::to_string(starttime_);
    kv["transmission"] = std::to_string(transmission_);
    kv["vls"] = std::to_string(vls_);
    std::string text = kv.ToText();
    // Added after ToText so that it is the last line. The path is written as it is, which is why
    // SetConfigFile has to refuse line breaks.
    if (hasConfigFile_)
        text += "configfile:" + configFile_ + "\n";
    return text;
}

bool RecordHeader::Write(std::string& out) const
{
    out = Text(WclString::MaxLength);
    return true;
}

bool RecordHeader::WriteBlock(RecordHeaderBlock& block) const
{
    bool namesShortened = false;
    return WriteBlock(block, namesShortened);
}

bool RecordHeader::WriteBlock(RecordHeaderBlock& block, bool& namesShortened) const
{
    // Only eight names close to their limit can push the text past the block.
    namesShortened = false;
    // Each round rebuilds the text with a name limit 16 bytes lower, and the last round has empty
    // names: a limit of 20 would go to 4, then 0. Names already below the limit stay whole. If
    // even empty names do not fit, the result is false, the block is untouched and namesShortened
    // is true.
    for (std::size_t maxName = WclString::MaxLength;; maxName = maxName > 16 ? maxName - 16 : 0) {
        if (PadHeaderText(Text(maxName), block))
            return true;
        namesShortened = true;
        if (maxName == 0)
            return false;
    }
}

bool RecordHeader::Read(const void* data, std::size_t length)
{
    if (data == nullptr)
        return false;
    const char* bytes = static_cast<const char*>(data);
    // The text ends at the first zero byte, where the padding starts; without one, the full length
    // is read.
    const std::string_view text(bytes, strnlen(bytes, length));
    KeyValueText kv("\n", ':');
    kv.Parse(text);
    // This test has to stay ahead of the assignments below, so that a refused header leaves the
    // object unchanged.
    if (!kv.Has("version") || !HasVersionPrefix(kv.Get("version")))
        return false;

    // Fields read without a Has test are overwritten by every Read. Those behind one keep their
    // value when the key is missing, so a reused object can still hold the serial number, firmware
    // or regions of the header read before.
    auto intValue = [&kv](const char* key) { return ToInt32(kv.Get(key)); };
    // A header without "bitrate" is read through the key "baudrate" instead.
    bitrate_ = kv.Has("bitrate") ? intValue("bitrate") : intValue("baudrate");
    parity_ = intValue("parity");
    datalen_ = intValue("datalen");
    // A header that has "buswiring" but no "analyzer" counts as model 1.
    analyzer_ = (!kv.Has("analyzer") && kv.Has("buswiring")) ? 1 : intValue("analyzer");
    buswiring_ = intValue("buswiring");
    transmission_ = intValue("transmission");
    auxio_[0] = intValue("auxio1");
    auxio_[1] = intValue("auxio2");
    // Older programs wrote the start time as a signed number; its bits are the same.
    starttime_ = static_cast<std::uint32_t>(ParseLeadingInt64(kv.Get("starttime")));
    eventmask_ = intValue("eventmask");
    highres_ = intValue("highres");
    version_ = kv.Get("version");
    if (kv.Has("sn"))
        sn_ = ToUtf8Text(kv.Get("sn"));
    if (kv.Has("fw"))
        fw_ = ToUtf8Text(kv.Get("fw"));
    // Both are replaced together, so a path from an earlier Read or SetConfigFile does not survive
    // a header without one.
    hasConfigFile_ = kv.Has("configfile");
    configFile_ = kv.Get("configfile");

    // The line states are single bytes, so only the low eight bits of the number are kept.
    if (kv.Has("lls"))
        lls_ = static_cast<std::uint8_t>(intValue("lls"));
    if (kv.Has("vls"))
        vls_ = static_cast<std::uint8_t>(intValue("vls"));
    // The text has one bitrate and one data length for all transmissions. They are copied into
    // each record that has such a field, whichever transmission is active; for SSI the data length
    // becomes bits.
    uart_.bitrate = bitrate_;
    uart_.dataBits = datalen_;
    uart_.parity = parity_;
    if (kv.Has("invertasync"))
        uart_.invert = intValue("invertasync") != 0;
    if (kv.Has("revertasync"))
        uart_.revert = intValue("revertasync") != 0;
    ssi_.bitrate = bitrate_;
    ssi_.bits = datalen_;
    if (kv.Has("ssiclockdelay"))
        ssi_.delay = intValue("ssiclockdelay");
    if (kv.Has("ssidoubleframe"))
        ssi_.doubleTransmission = intValue("ssidoubleframe") != 0;
    manchester_.bitrate = bitrate_;
    if (kv.Has("manchestertype"))
        manchester_.type = intValue("manchestertype");
    if (kv.Has("msbfirst"))
        manchester_.msbFirst = intValue("msbfirst") != 0;

    for (int i = 0; i < RegionCount; ++i) {
        const std::string key = "region" + std::to_string(i);
        // The result is not used: a malformed region keeps its previous content and does not make
        // the header fail.
        if (kv.Has(key))
            ParseRegion(kv.Get(key), regions_[i]);
    }
    return true;
}

bool RecordHeader::SetAuxIo(int i, std::int32_t mode)
{
    if (mode < 0 || mode > 14)
        return false;
    // The mask keeps any index inside the array: 2 means channel 0 and 3 means channel 1.
    auxio_[i & 1] = mode;
    return true;
}

bool RecordHeader::SetVersion(std::string_view v)
{
    // Only the characters are checked, not the prefix Read asks for. "1.0" can be set, but Read
    // refuses a block written with it.
    if (!FitsHeaderValue(v))
        return false;
    version_ = std::string(v);
    return true;
}

bool RecordHeader::SetSerialNumber(std::string_view v)
{
    if (!FitsHeaderValue(v))
        return false;
    sn_ = std::string(v);
    return true;
}

bool RecordHeader::SetFirmware(std::string_view v)
{
    if (!FitsHeaderValue(v))
        return false;
    fw_ = std::string(v);
    return true;
}

bool RecordHeader::SetConfigFile(std::string_view path)
{
    if (HasLineBreak(path))
        return false;
    configFile_ = std::string(path);
    // Set for an empty path as well, so the "configfile" line is then written with no value.
    hasConfigFile_ = true;
    return true;
}

bool RecordHeader::GetProtocolParams(int kind, UartParameters& out) const
{
    // The kind is compared with the type of the overload, not with transmission_, so a record can
    // be fetched while another transmission is active. On false, out is unchanged.
    if (kind != TransmissionUart)
        return false;
    out = uart_;
    return true;
}

bool RecordHeader::GetProtocolParams(int kind, SsiParameters& out) const
{
    if (kind != TransmissionSsi)
        return false;
    out = ssi_;
    return true;
}

bool RecordHeader::GetProtocolParams(int kind, ManchesterParameters& out) const
{
    if (kind != TransmissionManchester)
        return false;
    out = manchester_;
    return true;
}

bool RecordHeader::SetProtocolParams(int kind, const UartParameters* params)
{
    // Of this record only invert and revert reach the text. Bitrate, data bits and parity are
    // written from the header fields, which this call leaves alone, so a change to those needs
    // SetBitrate, SetDataLength and SetParity too.
    if (kind != TransmissionUart || params == nullptr)
        return false;
    uart_ = *params;
    return true;
}

bool RecordHeader::SetProtocolParams(int kind, const SsiParameters* params)
{
    // Only delay and doubleTransmission of this record are written to the text.
    if (kind != TransmissionSsi || params == nullptr)
        return false;
    ssi_ = *params;
    return true;
}

bool RecordHeader::SetProtocolParams(int kind, const ManchesterParameters* params)
{
    // Only type and msbFirst of this record are written to the text.
    if (kind != TransmissionManchester || params == nullptr)
        return false;
    manchester_ = *params;
    return true;
}

// Inside the class the name Region means this method, so the type needs its full name. Changes
// made through the reference do not go through the name check of SetRegion.
qvx::common::Region& RecordHeader::Region(int i)
{
    if (i < 0 || i >= RegionCount)
        throw std::out_of_range("RecordHeader: Region index out of range");
    return regions_[i];
}

const qvx::common::Region& RecordHeader::Region(int i) const
{
    if (i < 0 || i >= RegionCount)
        throw std::out_of_range("RecordHeader: Region index out of range");
    return regions_[i];
}

bool RecordHeader::SetRegion(int i, const qvx::common::Region& r)
{
    if (i < 0 || i >= RegionCount || !qvx::common::Region::IsStorableName(r.Name()))
        return false;
    // Copies the name, times and state in one go; the cast to void* marks the raw copy as
    // intended.
    std::memcpy(static_cast<void*>(&regions_[i]), &r, sizeof(qvx::common::Region));
    return true;
}

bool ReadRecordAnalyzerType(const std::string& path, std::int32_t& analyzer)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    RecordHeaderBlock block{};
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // A file shorter than one full block is refused, even if its header text would be complete.
    // The analyzer argument is set only on success.
    if (in.gcount() != static_cast<std::streamsize>(block.size()))
        return false;
    RecordHeader header;
    if (!header.Read(block.data(), block.size()))
        return false;
    analyzer = header.Analyzer();
    return true;
}

// Defined here because the header only declares SharedType and LogInfo. Either branch builds a
// complete header, which the new object then takes over; version is passed by copy.
RecordHeader::RecordHeader(std::string version, const qvx::ipc::SharedType<LogInfo>& holder)
    : RecordHeader(holder.Get() != nullptr ? RecordHeader(version, *holder.Get())
                                           : RecordHeader(version, 0, 115200, 8, 0, 1023, 0))
{
}

} // namespace qvx::common
