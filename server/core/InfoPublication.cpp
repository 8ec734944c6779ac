/*
 * Copies the analyzer settings into the shared LogInfo and derives a few values and texts from
 * them. UpdateInfoSettings publishes everything: signal names, wiring and then the transmission,
 * whose function also advances the settings counter. The remaining functions are independent
 * calculations that change no state.
 */
#include "server/core/InfoPublication.h"

#include "libqvxcommon/core/LogInfo.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SignalNamePublisher.h"

#include <algorithm>

namespace qvx::server {

using app::AnalyzerSettings;

void PublishWiring(const AnalyzerSettings& settings, common::LogInfo& info)
{
    // The settings hold a wiring per transmission, and only the one in use is published.
    info.SetBusWiring(settings.GetWiring(settings.Transmission()));
    info.SetAuxIo(0, settings.GetAuxiliaryIO(0));
    info.SetAuxIo(1, settings.GetAuxiliaryIO(1));
}

void PublishTransmission(const AnalyzerSettings& settings, common::LogInfo& info)
{
    const int transmission = settings.Transmission();
    switch (transmission) {
        case AnalyzerSettings::TransmissionSsi: {
            const auto& ssi = settings.GetSsi();
            info.SetConnection(transmission, ssi.bitrate, static_cast<std::uint8_t>(ssi.bits), 0);
            break;
        }
        case AnalyzerSettings::TransmissionManchester:
            // Manchester has no setting for the word length here, so 8 bits and parity 0 are
            // published as fixed values.
            info.SetConnection(transmission, settings.GetManchester().bitrate, 8, 0);
            break;
        // Any value other than the other two is published with the UART parameters; NominalBitRate
        // falls back in the same way.
        default: {
            const auto& uart = settings.GetUart();
            info.SetConnection(transmission, uart.bitrate, static_cast<std::uint8_t>(uart.dataBits),
                               static_cast<std::uint8_t>(uart.parity));
            break;
        }
    }
    // Counted after the connection values are set, so a new count does not precede them.
    info.IncrementSettingsCounter();
}

void UpdateInfoSettings(const AnalyzerSettings& settings, common::LogInfo& info)
{
    app::PublishSignalNames(settings, info);
    PublishWiring(settings, info);
    // Kept last so that the counter step inside it also follows the names and the wiring.
    PublishTransmission(settings, info);
}

int NominalBitRate(const AnalyzerSettings& settings)
{
    switch (settings.Transmission()) {
        case AnalyzerSettings::TransmissionSsi: return settings.GetSsi().bitrate;
        case AnalyzerSettings::TransmissionManchester: return settings.GetManchester().bitrate;
        default: return settings.GetUart().bitrate;
    }
}

std::uint32_t ReadAheadBytes(int kibibytes)
{
    const auto bytes = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(kibibytes, 0)) * 1024u, 65536u);
    // Rounds down to whole multiples of 510: 1 KiB gives 1024 and then 1020, 64 KiB gives 65536
    // and then 65280. Zero or a negative setting gives 0.
    return bytes / 510u * 510u;
}

std::string BarcodeSerial(const std::string& serial, int modelCode)
{
    static constexpr const char* kPrefix[] = {"001010", "001011", "001012", "001013"};
    // The model code indexes kPrefix, so a code outside 0 to 3 must leave here with the serial
    // unchanged.
    if (serial == kOfflineSerial || modelCode < 0 || modelCode > 3)
        return serial;
    std::string out;
    for (std::size_t i = 0; i < serial.size();) {
        // Every "QVX" is replaced, wherever it stands: "QVX12345" with code 2 becomes
        // "00101212345". Near the end compare sees fewer than three characters and simply does not
        // match.
        if (serial.compare(i, 3, "QVX") == 0) {
            out += kPrefix[modelCode];
            i += 3;
        } else {
            out += serial[i++];
        }
    }
    return out;
}

std::string WindowTitle(const std::string& model, const std::string& serial, const std::string& name,
                        const std::string& emptyName)
{
    return model + " S/N " + serial + " - " + (name.empty() ? emptyName : name);
}

} // namespace qvx::server
