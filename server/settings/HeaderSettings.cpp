/*
 * Copies the line description from a record header into the analyzer settings and gathers the
 * values that were turned down. The transmission comes first, because validation may replace it
 * and the remaining line values fit just one kind of transmission. One of three helpers then moves
 * the parameters of that kind, followed by the wiring and the two auxiliary channels. A single
 * Refusals object passes through these steps, and its texts are traced and returned at the end.
 */
#include "server/settings/HeaderSettings.h"

#include "libqvxcommon/core/RecordHeader.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsTrace.h"

namespace qvx::app {

namespace {

class Refusals {
public:
    // Notes the value when the setter refused it.
    void Check(bool taken, const char* what, long value)
    {
        // A refused 7 for "bus wiring" is kept as the text "bus wiring 7"; a taken value leaves no
        // entry.
        if (!taken)
            texts_.push_back(std::string(what) + " " + std::to_string(value));
    }
    std::vector<std::string> Texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

void ReadUart(const common::UartParameters& uart, AnalyzerSettings& settings, Refusals& refusals)
{
    // SetParameters gets a whole structure, so the copy starts from the current values and changes
    // just the two flags. This must come before the setters below: the copy still holds the old
    // bit rate, data bits and parity and would put them back over the new ones.
    UartParameters kept = settings.GetUart();
    kept.invert = uart.invert;
    kept.revert = uart.revert;
    settings.SetParameters(AnalyzerSettings::TransmissionUart, &kept);
    refusals.Check(settings.SetUartBitRate(uart.bitrate), "bit rate", uart.bitrate);
    refusals.Check(settings.SetUartDataBits(uart.dataBits), "data bits", uart.dataBits);
    refusals.Check(settings.SetUartParity(uart.parity), "parity", uart.parity);
}

void ReadSsi(const common::SsiParameters& ssi, AnalyzerSettings& settings, Refusals& refusals)
{
    // As in ReadUart, the copy is written before the setters so that its old values cannot undo
    // theirs.
    SsiParameters kept = settings.GetSsi();
    kept.doubleTransmission = ssi.doubleTransmission;
    settings.SetParameters(AnalyzerSettings::TransmissionSsi, &kept);
    refusals.Check(settings.SetSsiBitRate(ssi.bitrate), "bit rate", ssi.bitrate);
    refusals.Check(settings.SetSsiBits(ssi.bits), "data bits", ssi.bits);
    refusals.Check(settings.SetSsiDelay(ssi.delay), "SSI clock delay", ssi.delay);
}

void ReadManchester(const common::ManchesterParameters& manchester, AnalyzerSettings& settings, Refusals& refusals)
{
    ManchesterParameters kept = settings.GetManchester();
    kept.msbFirst = manchester.msbFirst;
    settings.SetParameters(AnalyzerSettings::TransmissionManchester, &kept);
    refusals.Check(settings.SetManchesterBitRate(manchester.bitrate), "bit rate", manchester.bitrate);
    refusals.Check(settings.SetManchesterType(manchester.type), "Manchester type", manchester.type);
}

} // namespace

std::vector<std::string> ReadHeaderSettings(const common::RecordHeader& header, AnalyzerSettings& settings)
{
    Refusals refusals;
    const int wanted = header.Transmission();
    settings.SetTransmission(wanted);
    // Validation may replace the transmission just set, so it is read back afterwards and compared
    // with the wanted one.
    settings.Validate();
    const int transmission = settings.Transmission();
    // The signal mask is the setter's to mask, whatever the transmission.
    settings.SetSignalsEnabled(header.EventMask());
    if (transmission != wanted) {
        // Validation fell back; the line values belong to a transmission
        // this analyzer does not have, so the fallback keeps its own.
        refusals.Check(false, "transmission", wanted);
    } else {
        switch (transmission) {
            case AnalyzerSettings::TransmissionSsi: ReadSsi(header.Ssi(), settings, refusals); break;
            case AnalyzerSettings::TransmissionManchester:
                ReadManchester(header.Manchester(), settings, refusals);
                break;
            default: ReadUart(header.Uart(), settings, refusals); break;
        }
        // The wiring setter would mask a larger code into another wiring.
        const int wiring = header.BusWiring();
        if (wiring >= 0 && wiring <= 3)
            settings.SetWiring(transmission, wiring);
        else
            refusals.Check(false, "bus wiring", wiring);
        // The header holds the channels' codes as the analyzer gets them:
        // the synchronous ones from 10 on.
        for (int channel = 0; channel < 2; ++channel) {
            const int code = header.AuxIo(channel);
            // The channel is read back to judge the result: a code that the setter changed or
            // ignored differs from the header's and is noted.
            settings.SetAuxiliaryIO(channel, code);
            refusals.Check(settings.GetAuxiliaryIO(channel) == code, channel == 0 ? "auxiliary IO1" : "auxiliary IO2",
                           code);
        }
    }
    for (const std::string& text : refusals.Texts())
        SettingsTrace("Record header value refused: " + text + "; the setting keeps its value");
    return refusals.Texts();
}

} // namespace qvx::app
