#pragma once

#include "libqvxcommon/core/ProtocolParameters.h"
#include "libqvxcommon/core/Region.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qvx::ipc {
template <class T>
class SharedType;
} // namespace qvx::ipc

namespace qvx::common {

class LogInfo;

// Every record file and record stream starts with this many header bytes.
inline constexpr std::size_t RecordHeaderSize = 3072;
using RecordHeaderBlock = std::array<char, RecordHeaderSize>;

// The one padding rule of every writer: the text, then zero bytes up to 3072. The
// text may fill at most 3071 bytes, so the block always ends in a zero byte; a longer
// text is refused (false, block untouched) instead of running into the events.
bool PadHeaderText(std::string_view text, RecordHeaderBlock& block);

// The in-memory model of the record header and its "key:value" text.
class RecordHeader {
public:
    static constexpr int RegionCount = 8;

    // The reader's defaults: ("", 0, 115200, 8, 0, 1023, 0).
    RecordHeader();
    RecordHeader(std::string version, std::int32_t analyzer, std::int32_t bitrate, std::int32_t datalen,
                 std::int32_t parity, std::int32_t eventmask, std::int64_t starttime);
    // Filled from the record information block; the caller then sets the line
    // states and the parameter record of the active transmission.
    RecordHeader(std::string version, const LogInfo& info);
    // The same from the block a holder maps; the reader's defaults (with this
    // version) when it maps none.
    RecordHeader(std::string version, const qvx::ipc::SharedType<LogInfo>& holder);

    // The header text (not padded); always true.
    bool Write(std::string& out) const;
    // Write and pad into one block. Region names are shortened only when the text
    // would not fit otherwise; false when even that does not help.
    bool WriteBlock(RecordHeaderBlock& block) const;
    // The same, telling whether region names had to be shortened (the user is told).
    bool WriteBlock(RecordHeaderBlock& block, bool& namesShortened) const;
    // Parses a header block; false (and nothing changed) when its version is not
    // one this reader knows.
    bool Read(const void* data, std::size_t length);

    std::int32_t Analyzer() const { return analyzer_; }
    void SetAnalyzer(std::int32_t v) { analyzer_ = v; }
    std::int32_t Bitrate() const { return bitrate_; }
    void SetBitrate(std::int32_t v) { bitrate_ = v; }
    std::int32_t DataLength() const { return datalen_; }
    void SetDataLength(std::int32_t v) { datalen_ = v; }
    std::int32_t HighRes() const { return highres_; }
    void SetHighRes(std::int32_t v) { highres_ = v; }
    std::int32_t Parity() const { return parity_; }
    void SetParity(std::int32_t v) { parity_ = v; }
    std::int32_t EventMask() const { return eventmask_; }
    void SetEventMask(std::int32_t v) { eventmask_ = v; }
    std::int32_t BusWiring() const { return buswiring_; }
    void SetBusWiring(std::int32_t v) { buswiring_ = v; }
    std::int32_t Transmission() const { return transmission_; }
    void SetTransmission(std::int32_t v) { transmission_ = v; }
    // Channel i & 1; a mode outside 0..14 is refused (false, field unchanged).
    std::int32_t AuxIo(int i) const { return auxio_[i & 1]; }
    bool SetAuxIo(int i, std::int32_t mode);
    // Seconds since 1970, unsigned (good beyond 2038).
    std::uint32_t StartTime() const { return starttime_; }
    void SetStartTime(std::int64_t seconds) { starttime_ = static_cast<std::uint32_t>(seconds); }
    std::uint8_t Lls() const { return lls_; }
    void SetLls(std::uint8_t v) { lls_ = v; }
    std::uint8_t Vls() const { return vls_; }
    void SetVls(std::uint8_t v) { vls_ = v; }

    // Texts are UTF-8. A header value may not hold a line break or a zero byte:
    // such a text is refused (false, unchanged).
    const std::string& Version() const { return version_; }
    bool SetVersion(std::string_view v);
    const std::string& SerialNumber() const { return sn_; }
    bool SetSerialNumber(std::string_view v);
    const std::string& Firmware() const { return fw_; }
    bool SetFirmware(std::string_view v);
    // The tool-chain configuration file the recorder used ("configfile"). Only
    // a header that has one writes it, always as the text's last line, so the
    // tools down a pipe chain read the recorder's configuration.
    bool HasConfigFile() const { return hasConfigFile_; }
    const std::string& ConfigFile() const { return configFile_; }
    bool SetConfigFile(std::string_view path);

    const UartParameters& Uart() const { return uart_; }
    const SsiParameters& Ssi() const { return ssi_; }
    const ManchesterParameters& Manchester() const { return manchester_; }
    // Kind 0 UART, 1 SSI, 2 Manchester; false when the kind does not name the record's type.
    bool GetProtocolParams(int kind, UartParameters& out) const;
    bool GetProtocolParams(int kind, SsiParameters& out) const;
    bool GetProtocolParams(int kind, ManchesterParameters& out) const;
    bool SetProtocolParams(int kind, const UartParameters* params);
    bool SetProtocolParams(int kind, const SsiParameters* params);
    bool SetProtocolParams(int kind, const ManchesterParameters* params);

    // Region i in 0..7; another index throws std::out_of_range.
    qvx::common::Region& Region(int i);
    const qvx::common::Region& Region(int i) const;
    // False for an index outside 0..7 or a name that the header text cannot carry
    // ("," or a line break).
    bool SetRegion(int i, const qvx::common::Region& r);

private:
    std::string Text(std::size_t maxRegionName) const;

    std::int32_t analyzer_;
    std::int32_t bitrate_;
    std::int32_t datalen_;
    std::int32_t highres_ = 0;
    std::int32_t parity_;
    std::int32_t eventmask_;
    std::int32_t buswiring_ = 0;
    std::int32_t transmission_ = 0;
    std::int32_t auxio_[2] = {0, 0};
    std::uint32_t starttime_;
    std::uint8_t lls_ = 0;
    std::uint8_t vls_ = 0;
    std::string version_;
    std::string sn_;
    std::string fw_;
    bool hasConfigFile_ = false;
    std::string configFile_;
    UartParameters uart_;
    SsiParameters ssi_;
    ManchesterParameters manchester_;
    qvx::common::Region regions_[RegionCount] = {};
};

// Which analyzer model wrote a record file: true and the model code when the file
// starts with a full header block that RecordHeader::Read accepts.
bool ReadRecordAnalyzerType(const std::string& path, std::int32_t& analyzer);

} // namespace qvx::common
