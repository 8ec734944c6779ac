#pragma once
// Record values of a record stream's header, for the trigger tool's tables.

#include "viewer/lua/RecordValueSource.h"

namespace qvx::common {
class RecordHeader;
}

namespace qvx::app {

// Copies the header's values when constructed; a header has no signal names, so
// record.signalnames gives nil.
class HeaderValueSource final : public RecordValueSource {
public:
    explicit HeaderValueSource(const qvx::common::RecordHeader& header);

    std::optional<std::int64_t> BitRate() const override { return bitRate_; }
    std::optional<std::int64_t> DataBits() const override { return dataBits_; }
    std::optional<std::int64_t> Parity() const override { return parity_; }
    std::optional<std::int64_t> Analyzer() const override { return analyzer_; }
    std::optional<std::int64_t> BusWiring() const override { return busWiring_; }
    // The low 32 bits of the start time, sign-extended.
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

}  // namespace qvx::app
