/*
 * Settles which analyzer the server works with and, where it can, spares the user the boot dialog.
 * GuessOfflineModel turns a record file into an offline model name, and ChooseAnalyzer accepts
 * such a name or falls back on a device search. Both work through the caller's finder, and a
 * choice is handed over as the finder's selected device, so that must be read after the call.
 */
#include "server/core/AnalyzerChoice.h"

#include "device/AnalyzerFinder.h"
#include "device/AnalyzerModels.h"
#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <filesystem>

namespace qvx::server {

bool IsOfflineModelName(const std::string& text)
{
    // The match is exact and case-sensitive: "qvx-rs232" is not an offline model, and
    // ChooseAnalyzer would go on to search for a device.
    return text == "QVX-RS232" || text == "QVX-RS232-PLUS" || text == "QVX-RS485" || text == "QVX-RS485-PLUS";
}

std::string GuessOfflineModel(device::AnalyzerFinder& finder, const std::string& fileParameter,
                              const std::string& offlineModel)
{
    if (fileParameter.empty())
        return offlineModel;
    std::filesystem::path record(fileParameter);
    record.replace_extension(common::AppConstants::Instance().RecordExtension().utf8_string());
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as no record.
    if (!std::filesystem::is_regular_file(record, error))
        return offlineModel;
    std::int32_t code = 0;
    std::string model = common::ReadRecordAnalyzerType(record.string(), code) ? device::AnalyzerModelName(code) : "";
    // Catches both an unreadable header and a code for which the lookup gives an empty name.
    if (model.empty())
        model = "QVX-RS232";
    // The device search comes last, so it runs only when a record file is really there.
    if (finder.Search("") != 0)
        return offlineModel;
    return model;
}

AnalyzerChoiceOutcome ChooseAnalyzer(device::AnalyzerFinder& finder, const std::string& offlineModel,
                                     const std::string& serialNumber, bool forceFirmware)
{
    if (IsOfflineModelName(offlineModel)) {
        finder.SetSelectedDevice(device::DeviceDescriptor(offlineModel, kOfflineSerialNumber));
        return AnalyzerChoiceOutcome::Chosen;
    }
    // A device that is no analyzer (-n with another device's serial number)
    // is not sent the firmware query either: the boot dialog says what it is.
    if (finder.Search(serialNumber) == 1 && device::IsAnalyzerDescription(finder.SelectedDevice().description) &&
        !forceFirmware && finder.CheckFirmwareState())
        return AnalyzerChoiceOutcome::Chosen;
    // Reached for no match, several matches, a forced reload or a failed firmware check;
    // forceFirmware is tested first, so a forced reload skips that check.
    return AnalyzerChoiceOutcome::AskUser;
}

} // namespace qvx::server
