#pragma once

#include "libqvxcommon/core/ProtocolParameters.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvx::server {

// The exchange between a protocol scanner and the main window: requests go to
// the analyzer's bit-rate meter, results come back from the data pump. The
// kind is the scan event's identifier, the value its integer.
enum ScanRequestKind { kScanStartMeter = 0, kScanMeasureAtRate = 2, kScanStopMeter = 4 };
enum ScanResultKind { kScanBitRate = 1, kScanStatusWord = 3 };

// One row of a scanner's result grid; a warning row is drawn in dark red.
struct ScanRow {
    std::string label;
    std::string value;
    bool warning = false;
    friend bool operator==(const ScanRow&, const ScanRow&) = default;
};

// What a scanner dialog shows and decides, without a window: the running
// flag, the time-out gauge, the result rows, whether "Use scan" is on, and the
// parameter record it fills. The record starts as the transmission's current
// parameters, so only the measured fields change when the result is taken.
class ProtocolScanner {
public:
    using RequestSink = std::function<void(int kind, int value)>;
    static constexpr int kTickMilliseconds = 250;
    static constexpr int kGaugeStep = 5;
    static constexpr int kGaugeRange = 100;

    virtual ~ProtocolScanner() = default;

    void SetRequestSink(RequestSink sink) { sink_ = std::move(sink); }

    // Start: rows back to "<?>", gauge 0, running; "Use scan" goes off until
    // this run gives a usable result.
    void Start();
    // The user's Stop, a final result or the time-out.
    void Stop();
    // One tick of the time-out timer; true when the timer is to be started again.
    bool Tick();
    // A result from the pump; ignored while not running.
    void OnResult(int kind, int value);

    bool IsRunning() const { return running_; }
    int Gauge() const { return gauge_; }
    bool CanUseScan() const { return useScan_; }
    const std::vector<ScanRow>& Rows() const { return rows_; }
    // The help topic of every scanner, in the quotes the manual reader takes.
    static std::string HelpTopic() { return "\"Control Program - Protocol scan\""; }

    virtual int Transmission() const = 0;
    virtual void ClearResults() = 0;

protected:
    void Request(int kind, int value)
    {
        if (sink_)
            sink_(kind, value);
    }
    void SetRow(std::size_t row, const std::string& label, const std::string& value, bool warning = false);
    void SetRowCount(std::size_t count) { rows_.resize(count); }
    void SetUseScan(bool on) { useScan_ = on; }

    virtual void OnStart() {}
    virtual void OnStop() {}
    virtual void HandleResult(int kind, int value) = 0;

private:
    RequestSink sink_;
    std::vector<ScanRow> rows_;
    bool running_ = false;
    bool useScan_ = false;
    int gauge_ = 0;
};

// The asynchronous line: the bit rate, snapped to a standard rate, then the
// framing from the analyzer's status word, measured at that rate.
class AsyncScanner : public ProtocolScanner {
public:
    explicit AsyncScanner(const common::UartParameters& current = {});
    int Transmission() const override { return common::TransmissionUart; }
    void ClearResults() override;
    const common::UartParameters& Result() const { return result_; }

    // A measured rate within 3 % of a standard rate becomes that rate.
    static int SnapToStandardRate(int measured);
    struct Framing {
        std::string text;
        bool usable = false;
        int dataBits = 0; // 0: unchanged
        int parity = 0;
    };
    static Framing DecodeFraming(int statusWord);

protected:
    void OnStart() override;
    void OnStop() override;
    void HandleResult(int kind, int value) override;

private:
    common::UartParameters result_;
    int requests_ = 0;
};

// The SSI line: sixteen tagged nibbles make one 64-bit word with the clock
// period, clocks per frame, monoflop and repeat times and a warning byte.
class SsiScanner : public ProtocolScanner {
public:
    explicit SsiScanner(const common::SsiParameters& current = {});
    int Transmission() const override { return common::TransmissionSsi; }
    void ClearResults() override;
    const common::SsiParameters& Result() const { return result_; }

    // The bits per frame the transmission page takes.
    static constexpr int kMinBits = 5;
    static constexpr int kMaxBits = 63;

protected:
    void OnStart() override;
    void HandleResult(int kind, int value) override;

private:
    void Decode(std::uint64_t word);

    common::SsiParameters result_;
    int tagMask_ = 0;
    std::uint64_t accumulator_ = 0;
};

// The Manchester line: the first measured bit rate, as measured.
class ManchesterScanner : public ProtocolScanner {
public:
    explicit ManchesterScanner(const common::ManchesterParameters& current = {});
    int Transmission() const override { return common::TransmissionManchester; }
    void ClearResults() override;
    const common::ManchesterParameters& Result() const { return result_; }

protected:
    void OnStart() override;
    void OnStop() override;
    void HandleResult(int kind, int value) override;

private:
    common::ManchesterParameters result_;
};

// The inputs the meter measures during a scan: the "Connection.MeterSource"
// bits (1 data A, 2 data B), both inputs when the source is off, since a scan
// without a meter could never get a result.
struct MeterInputs {
    bool a = false;
    bool b = false;
};
MeterInputs ScanMeterInputs(int meterSource);

} // namespace qvx::server
