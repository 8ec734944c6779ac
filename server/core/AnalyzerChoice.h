#pragma once

#include <string>

namespace qvx::device {
class AnalyzerFinder;
}

namespace qvx::server {

// The four offline models the server can simulate.
bool IsOfflineModelName(const std::string& text);

// A file named at start-up whose record (the same name with "qvxlog") exists
// and no analyzer attached: the record's model becomes the offline model (a
// record whose header cannot be read counts as a QVX-RS232). Otherwise the
// given offline model stays.
std::string GuessOfflineModel(device::AnalyzerFinder& finder, const std::string& fileParameter,
                              const std::string& offlineModel);

enum class AnalyzerChoiceOutcome {
    Chosen, // the finder's selected device is the choice
    AskUser, // the boot dialog decides
};

// Without the boot dialog when an offline model is named (no search), or when
// the search finds exactly one analyzer whose firmware is loaded and no reload
// is asked for.
AnalyzerChoiceOutcome ChooseAnalyzer(device::AnalyzerFinder& finder, const std::string& offlineModel,
                                     const std::string& serialNumber, bool forceFirmware);

// The serial number of a simulated offline analyzer.
inline constexpr const char* kOfflineSerialNumber = "QVX00000";

} // namespace qvx::server
