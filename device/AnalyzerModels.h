#pragma once

#include "device/Analyzer.h"
#include "device/FirmwareImages.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qvx::device {

// "QVX-RS232" and "QVX-B".
class QvxRS232 : public Analyzer {
public:
    using Analyzer::Analyzer;
    std::string BusName() const override { return "RS232"; }
    int ModelCode() const override { return 0; }
    std::string AuxIoCommand(int, int) const override { return {}; }
    std::string WiringCommand(int) const override { return {}; }
};

class QvxRS485 : public Analyzer {
public:
    using Analyzer::Analyzer;
    std::string BusName() const override { return "RS485"; }
    int ModelCode() const override { return 1; }
    std::string TerminationCommand(int termination, int inverting) const override;
};

// "QVX-RS232-PLUS": 10 ns ticks while the plus feature is on.
class QvxRS232c : public Analyzer {
public:
    using Analyzer::Analyzer;
    bool EnablePlusFeature(bool on) override;
    std::string BusName() const override { return "RS232"; }
    int ModelCode() const override { return 2; }
    int DecodeMeterValue(uint8_t b) override { return DecodePlusMeter(b); }
    std::string AuxIoCommand(int, int) const override { return {}; }
    std::string BitrateCommand(uint32_t bitRate) const override;
    std::string WiringCommand(int) const override { return {}; }
    std::string ModeWordCommand(bool logic, bool meterA, bool meterB, bool dataA, bool dataB) const override;
};

class QvxRS485c : public Analyzer {
public:
    using Analyzer::Analyzer;
    bool EnablePlusFeature(bool on) override;
    std::string BusName() const override { return "RS485"; }
    int ModelCode() const override { return 3; }
    int DecodeMeterValue(uint8_t b) override { return DecodePlusMeter(b); }
    std::string BitrateCommand(uint32_t bitRate) const override;
    std::string RelayCommand(int mask) const override;
    std::string TerminationCommand(int termination, int inverting) const override;
    std::string ModeWordCommand(bool logic, bool meterA, bool meterB, bool dataA, bool dataB) const override;
};

// An analyzer that is not connected (offline, or a device that failed to open):
// builds no commands; model code and bus name come from its description.
class QvxNull : public Analyzer {
public:
    using Analyzer::Analyzer;
    std::string BusName() const override;
    int ModelCode() const override;
    std::string AuxIoCommand(int, int) const override { return {}; }
    std::string BitrateCommand(uint32_t) const override { return {}; }
    std::string WiringCommand(int) const override { return {}; }
    std::string DataFormatCommand(int, int) const override { return {}; }
    std::string EventMaskCommand(int) const override { return {}; }
    std::string ModeWordCommand(bool, bool, bool, bool, bool) const override { return {}; }
};

// Nanoseconds per tick of every model while its plus feature is off.
constexpr uint64_t kStandardTickNs = 1000;

// One analyzer model as its FTDI description names it: what the finder, the
// recorder, the server and the simulator know of it. Model names are compared
// here and nowhere else.
struct AnalyzerModel {
    const char* name; // the FTDI description
    int code; // Analyzer::ModelCode
    uint64_t tickNs; // nanoseconds per tick with the plus feature on
    bool plus; // has the plus feature (high resolution)
    FirmwareImage (*firmware)(); // the built-in image its download sends
    std::unique_ptr<Analyzer> (*create)(FtdiPort* port, const DeviceDescriptor& device);

    uint64_t TickNs(bool plusOn) const { return plus && plusOn ? tickNs : kStandardTickNs; }
};

// Every model; the first row of each code is the model that the code names.
std::span<const AnalyzerModel> AnalyzerModelTable();
// The row of a description (whole text, case-sensitive); null for any other device.
const AnalyzerModel* FindAnalyzerModel(const std::string& description);
// The built-in image a download sends to a device of that description (the
// standard one for a device that is no analyzer model).
FirmwareImage BuiltInFirmwareFor(const std::string& description);

// Model code 0..3 to its name; "" for other codes.
std::string AnalyzerModelName(int modelCode);
// True for the two PLUS model names.
bool IsPlusDescription(const std::string& description);

} // namespace qvx::device
