#pragma once

#include "device/DeviceDescriptor.h"

#include <cstdint>
#include <string>

namespace qvx::common {
struct UartParameters;
struct SsiParameters;
struct ManchesterParameters;
} // namespace qvx::common

namespace qvx::device {

class FtdiPort;

// The analyzer's ASCII command protocol over an FtdiPort (not owned). Each model
// (AnalyzerModels.h) builds its own command texts; this class sends them.
class Analyzer {
public:
    Analyzer(FtdiPort* port, const DeviceDescriptor& device);
    // Sends the shutdown-mode command before it goes.
    virtual ~Analyzer();
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;
    static void DestroyAndDelete(Analyzer* analyzer) { delete analyzer; }

    // Model operations, in their slot order.
    virtual bool EnablePlusFeature(bool on);
    virtual std::string BusName() const;
    virtual int ModelCode() const;
    virtual int DecodeMeterValue(uint8_t b);
    virtual std::string AuxIoCommand(int io, int mode) const;
    virtual std::string BitrateCommand(uint32_t bitRate) const;
    virtual std::string WiringCommand(int wiring) const;
    virtual std::string RelayCommand(int mask) const;
    virtual std::string TerminationCommand(int termination, int inverting) const;
    virtual std::string DataFormatCommand(int dataBits, int parity) const;
    virtual std::string EventMaskCommand(int mask) const;
    virtual std::string ModeWordCommand(bool logic, bool meterA, bool meterB, bool dataA, bool dataB) const;
    virtual std::string RegisterValueCommand(int bank, uint32_t value) const;

    void SetVerbose(bool on) { verbose_ = on; }
    bool IsVerbose() const { return verbose_; }
    void SetDescription(const std::string& text) { description_ = text; }
    const std::string& Description() const { return description_; }
    const DeviceDescriptor& Device() const { return device_; }
    FtdiPort* Port() const { return port_; }
    bool IsPlus() const { return plus_; }

    bool SetLatencyTimer(int milliseconds);
    bool SetUsbTransferSize(int bytes);

    // Transport: false without a port or on a short write; an empty text is a success.
    bool SendCommand(std::string text);
    bool SendCommandText(const std::string& text);

    // The command log of the process (commands sent while the sender was verbose).
    static void AppendCommandLog(const std::string& text);
    static std::string TakeCommandLog();

    bool SendStart();
    bool SendStop();
    bool SendPause();
    bool SendMasterMode(bool master);
    bool SendEndDevice(bool endDevice);
    bool SendShutdownMode();
    bool SendFlash(bool on);
    bool SendFactoryCircuit();

    bool SendBitrate(uint32_t bitRate);
    bool SendAuxIo(int io, int mode);
    bool SendWiring(int wiring);
    bool SendRelay(int mask);
    bool SendTermination(int termination, int inverting);
    bool SendEventMask(int mask);
    bool SendModeWord(bool logic, bool meterA, bool meterB, bool dataA, bool dataB);
    bool SendStartTime(uint32_t value);

    // Transmission kinds: 0 asynchronous, 1 SSI, 2 Manchester (the record of that
    // kind is used); any other kind sends nothing and fails.
    bool SendTransmission(int kind, const common::UartParameters& uart, const common::SsiParameters& ssi,
                          const common::ManchesterParameters& manchester);
    bool SendTransmission(const common::UartParameters& p);
    bool SendTransmission(const common::SsiParameters& p);
    bool SendTransmission(const common::ManchesterParameters& p);
    // The same texts, for callers that combine them.
    std::string AsyncTransmissionText(uint32_t bitRate, int dataBits, int parity, bool invert, bool revert) const;
    std::string SsiTransmissionText(uint32_t bitRate, int bitsPerFrame, int clockDelay, bool doubleFrame) const;
    std::string ManchesterTransmissionText(uint32_t bitRate, bool msbFirst, int type) const;

    static std::string MeterStartCommand(bool sourceA, bool sourceB);
    static std::string MeterRestartCommand(bool sourceA, bool sourceB);
    bool SendMeterStart(bool sourceA, bool sourceB);
    bool SendMeterRestart(bool sourceA, bool sourceB);

    // Answers read straight from the port: only while no reader thread runs.
    bool QueryStatus(int& version, int& link);
    bool TestMemory();

    // Start-time nibbles (markers 252): true when the last nibble (tag 7) arrived.
    bool CollectNibble(uint8_t b);
    uint32_t CollectedValue() const { return startTime_; }

protected:
    int DecodeStandardMeter(uint8_t b);
    int DecodePlusMeter(uint8_t b);
    std::string StandardModeWord(bool logic, bool meterA, bool meterB, bool dataA, bool dataB, bool plusBit) const;
    void SetPlus(bool on) { plus_ = on; }

private:
    FtdiPort* port_;
    DeviceDescriptor device_;
    std::string description_;
    bool plus_ = false;
    bool verbose_ = false;
    // Meter accumulators and the start-time value belong to this analyzer.
    uint32_t meterCount1_ = 0;
    uint32_t meterCount2_ = 0;
    uint32_t plusMeterValue_ = 0;
    uint32_t startTime_ = 0;
};

// Formatting helper: value as lowercase hexadecimal, zero-padded to `width` digits.
std::string HexText(uint64_t value, int width);

} // namespace qvx::device
