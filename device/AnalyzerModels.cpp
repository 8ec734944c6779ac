#include "device/AnalyzerModels.h"

namespace qvx::device {

namespace {

std::string TerminationText(int termination, int inverting, bool useTermination)
{
    static const char* const suffix[4] = {"7S", "8S", "9S", "AS"};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        int digit = (inverting >> i) & 1 ? 2 : 0;
        if (useTermination && ((termination >> i) & 1))
            digit |= 1;
        text += static_cast<char>('0' + digit);
        text += suffix[i];
    }
    return text;
}

std::string DirectBitrate(uint32_t bitRate)
{
    return std::string("0").append(HexText(bitRate, 7)).append("V");
}

} // namespace

std::string QvxRS485::TerminationCommand(int termination, int inverting) const
{
    return TerminationText(termination, inverting, false);
}

bool QvxRS232c::EnablePlusFeature(bool on)
{
    SetPlus(on);
    return true;
}
std::string QvxRS232c::BitrateCommand(uint32_t bitRate) const
{
    return DirectBitrate(bitRate);
}
std::string QvxRS232c::ModeWordCommand(bool logic, bool meterA, bool meterB, bool dataA, bool dataB) const
{
    return StandardModeWord(logic, meterA, meterB, dataA, dataB, IsPlus());
}

bool QvxRS485c::EnablePlusFeature(bool on)
{
    SetPlus(on);
    return true;
}
std::string QvxRS485c::BitrateCommand(uint32_t bitRate) const
{
    return DirectBitrate(bitRate);
}
std::string QvxRS485c::RelayCommand(int mask) const
{
    static const char* const suffix[4] = {"7S", "8S", "9S", "AS"};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += (mask >> i) & 1 ? '1' : '0';
        text += suffix[i];
    }
    return text;
}
std::string QvxRS485c::TerminationCommand(int termination, int inverting) const
{
    return TerminationText(termination, inverting, true);
}
std::string QvxRS485c::ModeWordCommand(bool logic, bool meterA, bool meterB, bool dataA, bool dataB) const
{
    return StandardModeWord(logic, meterA, meterB, dataA, dataB, IsPlus());
}

std::string QvxNull::BusName() const
{
    const std::string& d = Device().description;
    if (d.size() < 4)
        return "RS232";
    return d.substr(4, 5);
}

int QvxNull::ModelCode() const
{
    const std::string& d = Device().description;
    if (d == "QVX-RS485-PLUS")
        return 3;
    if (d == "QVX-RS232-PLUS")
        return 2;
    if (d == "QVX-RS485")
        return 1;
    return 0;
}

std::string AnalyzerModelName(int modelCode)
{
    switch (modelCode) {
        case 0: return "QVX-RS232";
        case 1: return "QVX-RS485";
        case 2: return "QVX-RS232-PLUS";
        case 3: return "QVX-RS485-PLUS";
        default: return {};
    }
}

bool IsPlusDescription(const std::string& description)
{
    return description == "QVX-RS232-PLUS" || description == "QVX-RS485-PLUS";
}

} // namespace qvx::device
