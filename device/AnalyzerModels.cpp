/*
 * Holds the table of analyzer models and the command texts in which they differ from the base
 * class. A device's description is looked up in the table by exact name, and the entry supplies
 * the model code, the firmware image and the function that creates the object. The overrides build
 * texts or set the plus flag; sending stays with Analyzer.
 */
#include "device/AnalyzerModels.h"

namespace qvx::device {

namespace {

std::string TerminationText(int termination, int inverting, bool useTermination)
{
    static const char* const suffix[4] = {"7S", "8S", "9S", "AS"};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // Each line gets one digit, 2 for inverting plus 1 for termination. Termination 1 with
        // inverting 3 gives "37S28S09S0AS".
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
    // The rate goes out unscaled, as eight hex digits while it fits 28 bits: 115200 becomes
    // "0001c200V".
    return std::string("0").append(HexText(bitRate, 7)).append("V");
}

} // namespace

std::string QvxRS485::TerminationCommand(int termination, int inverting) const
{
    // This model leaves the termination argument out of its digits.
    return TerminationText(termination, inverting, false);
}

bool QvxRS232c::EnablePlusFeature(bool on)
{
    // Sends nothing; the flag takes effect with the next mode word.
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
        // Mask 5 gives "17S08S19S0AS".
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
    // substr throws when its start lies beyond the end, hence this test. "QVX-RS485-PLUS" gives
    // "RS485".
    if (d.size() < 4)
        return "RS232";
    return d.substr(4, 5);
}

int QvxNull::ModelCode() const
{
    const AnalyzerModel* model = FindAnalyzerModel(Device().description);
    return model ? model->code : 0;
}

namespace {

template <typename Model>
std::unique_ptr<Analyzer> Create(FtdiPort* port, const DeviceDescriptor& device)
{
    // Gives every model the same function signature, so the table can hold it.
    return std::make_unique<Model>(port, device);
}

// Order matters where a code repeats: AnalyzerModelName returns the first match, so code 0 yields
// "QVX-RS232".
const AnalyzerModel kModels[] = {
    {"QVX-RS232", 0, kStandardTickNs, false, StandardFirmwareImage, Create<QvxRS232>},
    {"QVX-RS485", 1, kStandardTickNs, false, StandardFirmwareImage, Create<QvxRS485>},
    {"QVX-RS232-PLUS", 2, 10, true, PlusFirmwareImage, Create<QvxRS232c>},
    {"QVX-RS485-PLUS", 3, 10, true, PlusFirmwareImage, Create<QvxRS485c>},
    {"QVX-B", 0, kStandardTickNs, false, StandardFirmwareImage, Create<QvxRS232>},
};

} // namespace

std::span<const AnalyzerModel> AnalyzerModelTable()
{
    return kModels;
}

const AnalyzerModel* FindAnalyzerModel(const std::string& description)
{
    for (const AnalyzerModel& m : kModels)
        if (description == m.name)
            return &m;
    return nullptr;
}

FirmwareImage BuiltInFirmwareFor(const std::string& description)
{
    const AnalyzerModel* model = FindAnalyzerModel(description);
    // An unknown description falls back to the standard image; the download refuses such a device
    // before it asks for one.
    return model ? model->firmware() : StandardFirmwareImage();
}

std::string AnalyzerModelName(int modelCode)
{
    for (const AnalyzerModel& m : kModels)
        if (m.code == modelCode)
            return m.name;
    return {};
}

bool IsPlusDescription(const std::string& description)
{
    const AnalyzerModel* model = FindAnalyzerModel(description);
    return model && model->plus;
}

} // namespace qvx::device
