#pragma once

#include "device/Analyzer.h"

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

// Model code 0..3 to its name; "" for other codes.
std::string AnalyzerModelName(int modelCode);
// True for the two PLUS model names.
bool IsPlusDescription(const std::string& description);

} // namespace qvx::device
