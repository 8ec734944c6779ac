#pragma once

#include <cstdint>
#include <string>

namespace qvx::common {
class LogInfo;
}
namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::server {

// The views learn the line from the record information, not from the
// settings: these copy what they need and raise the settings counter.

// Bus wiring of the current transmission kind and the two auxiliary channels.
void PublishWiring(const app::AnalyzerSettings& settings, common::LogInfo& info);
// Transmission, bit rate, data bits and parity of the current transmission
// kind (SSI: its bits per frame; Manchester: 8 data bits), then the counter.
void PublishTransmission(const app::AnalyzerSettings& settings, common::LogInfo& info);
// Signal names and mask, wiring and transmission, as after the settings dialog.
void UpdateInfoSettings(const app::AnalyzerSettings& settings, common::LogInfo& info);

// The bit rate of the current transmission kind (the panel's nominal rate).
int NominalBitRate(const app::AnalyzerSettings& settings);

// The reader thread's read size: "Tuning.UsbReadAHeadSize" KiB, at most 64 KiB,
// in whole 510-byte USB packets' payloads.
std::uint32_t ReadAheadBytes(int kibibytes);

// The serial number for the barcode dialog: "QVX" becomes the model's six
// barcode digits; the offline analyzer's "QVX00000" stays as it is.
// The main window's title: model, " S/N ", serial, " - " and the name (`emptyName` when the name is empty).
std::string WindowTitle(const std::string& model, const std::string& serial, const std::string& name,
                        const std::string& emptyName);

std::string BarcodeSerial(const std::string& serial, int modelCode);
inline constexpr const char* kOfflineSerial = "QVX00000";

} // namespace qvx::server
