#pragma once
// Record values of a record stream's header, for the trigger tool's tables.

#include "viewer/lua/RecordValueSource.h"

namespace qvx::common {
class RecordHeader;
}

namespace qvx::app {

// The values a record stream header gives the tables.
struct HeaderValues {
    std::int64_t bitRate = 115200;
    std::int64_t dataBits = 8;
    std::int64_t parity = 0;
    std::int64_t analyzer = 0;
    std::int64_t busWiring = 0;
    std::uint32_t startTime = 0; // seconds since 1970, unsigned: dates after 2038 stay right
};

// Copies the header's values when constructed (from a RecordHeader its numbers as
// unsigned 32-bit values, as the stream tools read them); a header has no signal
// names, so record.signalnames gives nil.
class HeaderValueSource final : public RecordValueSource {
public:
    explicit HeaderValueSource(const HeaderValues& values);
    explicit HeaderValueSource(const qvx::common::RecordHeader& header);

    std::optional<std::int64_t> BitRate() const override { return bitRate_; }
    std::optional<std::int64_t> DataBits() const override { return dataBits_; }
    std::optional<std::int64_t> Parity() const override { return parity_; }
    std::optional<std::int64_t> Analyzer() const override { return analyzer_; }
    std::optional<std::int64_t> BusWiring() const override { return busWiring_; }
    std::optional<std::int64_t> StartTime() const override { return startTime_; }
    bool SignalName(int, SignalNameText&) const override { return false; }

private:
    std::int64_t bitRate_;
    std::int64_t dataBits_;
    std::int64_t parity_;
    std::int64_t analyzer_;
    std::int64_t busWiring_;
    std::int64_t startTime_;
};

} // namespace qvx::app
