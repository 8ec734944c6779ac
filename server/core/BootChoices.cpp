/*
 * Builds the list of the boot dialog's port selector for three situations and translates a chosen
 * row back into a device. The layout carries the meaning: heading first, then analyzers, then
 * offline models. KindOf, AnalyzerIndex and OfflineDevice rely on that order and on the analyzer
 * count alone, so the builders must keep to it.
 */
#include "server/core/BootChoices.h"

#include "libqvxcommon/files/Catalogue.h"
#include "server/core/AnalyzerChoice.h"

#include <wx/string.h>

namespace qvx::server {

using qvx::common::Translated;

namespace {

const char* const kOfflineModels[] = {"QVX-RS232", "QVX-RS485", "QVX-RS232-PLUS", "QVX-RS485-PLUS"};
// OfflineDevice cuts an item at its first space, so the prefix must contain just the one at its
// end.
constexpr const char* kOfflinePrefix = "Offline ";

void AddAnalyzers(BootChoices& choices, const std::vector<device::DeviceDescriptor>& devices)
{
    // The rows keep the order of the device list, which lets AnalyzerIndex find the device by
    // subtracting 1.
    for (const device::DeviceDescriptor& device : devices)
        choices.items.push_back(device.description + " S/N:" + device.serialNumber);
    choices.analyzers = devices.size();
}

void AddOfflineModels(BootChoices& choices)
{
    for (const char* model : kOfflineModels)
        choices.items.push_back(std::string(kOfflinePrefix) + model);
}

} // namespace

BootChoices BootChoices::ForSearch(const std::vector<device::DeviceDescriptor>& devices)
{
    BootChoices choices;
    if (devices.empty()) {
        choices.items.push_back(Translated("No analyzer found, choose type for offline mode"));
        AddOfflineModels(choices);
        return choices;
    }
    choices.items.push_back(Translated("Select a connected analyzer"));
    AddAnalyzers(choices, devices);
    return choices;
}

BootChoices BootChoices::AfterFailedTransfer(const std::vector<device::DeviceDescriptor>& devices)
{
    BootChoices choices;
    choices.items.push_back(Translated("Select a connected analyzer or an offline model"));
    AddAnalyzers(choices, devices);
    AddOfflineModels(choices);
    return choices;
}

BootChoices BootChoices::AfterUnloadedFirmware()
{
    BootChoices choices;
    // The analyzer count stays 0, so KindOf reports every row after the heading as offline.
    choices.items.push_back(Translated("Firmware transfer error, choose offline mode"));
    AddOfflineModels(choices);
    return choices;
}

BootChoices::Kind BootChoices::KindOf(std::size_t index) const
{
    // An index past the end is treated like the heading, as something that cannot be chosen.
    if (index == 0 || index >= items.size())
        return Kind::Heading;
    // With two analyzers, rows 1 and 2 are analyzers and row 3 is the first offline model.
    return index <= analyzers ? Kind::Analyzer : Kind::Offline;
}

device::DeviceDescriptor BootChoices::OfflineDevice(std::size_t index) const
{
    // An index past the end throws std::out_of_range, so ask KindOf first.
    const std::string& item = items.at(index);
    const std::size_t space = item.find(' ');
    // "Offline QVX-RS485" has its space at position 7 and gives the model "QVX-RS485".
    return device::DeviceDescriptor(space == std::string::npos ? item : item.substr(space + 1), kOfflineSerialNumber);
}

} // namespace qvx::server
